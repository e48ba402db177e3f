package org.libsdl.app;

import android.app.Activity;

/** Desktop stand-in for SDL's Android glue: only what the game's activity builds on. */
public class SDLActivity extends Activity {
    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }
}
