package com.cushion.game;

/** The game's native side, as the activity sees it. */
public final class NativeBridge {
    private NativeBridge() {}

    /**
     * Delivers a host callback (for example "SdkCallVideoSuccess") to a scene object (for
     * example "Sdk"). Callable from any thread: the game runs it on its main thread in its next
     * frame. Names the game does not offer are logged and dropped.
     */
    public static native void sendMessage(String object, String method);
}
