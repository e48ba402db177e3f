package com.cushion.game;

/** A task of the game's native side, run once on the thread that runs it (the UI thread). */
final class NativeTask implements Runnable {
    private long task;

    NativeTask(long task) {
        this.task = task;
    }

    @Override
    public synchronized void run() {
        final long t = task;
        task = 0;
        if (t != 0) run(t);
    }

    /** Runs the native task and frees it. */
    private static native void run(long task);
}
