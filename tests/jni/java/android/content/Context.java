package android.content;

import java.io.File;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;

/** Desktop stand-in for the phone's Context: its type, and the app's files folder. */
public abstract class Context {
    private static File filesDir;

    /** A temporary folder made on first use, the same for every context of this VM. */
    public File getFilesDir() {
        synchronized (Context.class) {
            if (filesDir == null) {
                try {
                    filesDir = Files.createTempDirectory("cushion-jni-files-").toFile();
                } catch (IOException e) {
                    throw new UncheckedIOException(e);
                }
            }
            return filesDir;
        }
    }
}
