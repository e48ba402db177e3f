package com.cushion.game;

import android.util.Base64;
import android.util.Log;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.security.GeneralSecurityException;
import java.security.KeyStore;
import java.security.cert.Certificate;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * The certificate authorities the phone trusts, as one PEM file for the game's native TLS
 * library, which finds none by itself: its default folder does not exist on the phone, and the
 * system's folder names its files by a hash that library no longer looks up. Only the system's
 * authorities are written, those an app trusts unless it asks for more; ones a user installed
 * are left out. The file is rewritten only when the store's authorities differ from what it
 * holds, so a system update reaches it at the next start and an unchanged store costs no write.
 */
final class TrustedCertificates {
    /** The phone's key store of trusted authorities. */
    static final String STORE = "AndroidCAStore";
    /** The file's name in the app's files folder. */
    static final String FILE = "trusted-certificates.pem";

    private static final String TAG = "cushion-host";
    private static final String SYSTEM = "system:";
    private static final int LINE = 64;

    private TrustedCertificates() {}

    /** Exports the phone's store to `file`: its path, or "" (logged) when that fails. */
    static String exportSystemStore(File file) {
        final KeyStore store;
        try {
            store = KeyStore.getInstance(STORE);
            store.load(null, null);
        } catch (GeneralSecurityException | IOException e) {
            Log.w(TAG, "no trusted certificates: " + e);
            return "";
        }
        return export(store, file);
    }

    /**
     * Writes the system authorities of `store` to `file` unless it holds them already: its
     * path, or "" (logged) when the store has none or the file cannot be written.
     */
    static String export(KeyStore store, File file) {
        try {
            final byte[] pem = pemOf(store);
            if (pem.length == 0) {
                Log.w(TAG, "no trusted certificates: the store holds no system authority");
                return "";
            }
            if (!Arrays.equals(pem, contentOf(file))) replace(file, pem);
            return file.getPath();
        } catch (GeneralSecurityException | IOException e) {
            Log.w(TAG, "trusted certificates not written to " + file + ": " + e);
            return "";
        }
    }

    /** The system authorities in alias order, so that an unchanged store gives the same text. */
    private static byte[] pemOf(KeyStore store) throws GeneralSecurityException {
        final List<String> aliases = Collections.list(store.aliases());
        Collections.sort(aliases);
        final StringBuilder pem = new StringBuilder();
        for (String alias : aliases) {
            if (!alias.startsWith(SYSTEM)) continue;
            final Certificate certificate = store.getCertificate(alias);
            if (certificate == null) continue;
            final String base64 = Base64.encodeToString(certificate.getEncoded(), Base64.NO_WRAP);
            pem.append("-----BEGIN CERTIFICATE-----\n");
            for (int at = 0; at < base64.length(); at += LINE)
                pem.append(base64, at, Math.min(at + LINE, base64.length())).append('\n');
            pem.append("-----END CERTIFICATE-----\n");
        }
        return pem.toString().getBytes(StandardCharsets.US_ASCII);
    }

    /** What `file` holds; empty when it does not exist. */
    private static byte[] contentOf(File file) throws IOException {
        if (!file.isFile()) return new byte[0];
        final ByteArrayOutputStream content = new ByteArrayOutputStream();
        try (InputStream in = new FileInputStream(file)) {
            final byte[] buffer = new byte[8192];
            for (int n; (n = in.read(buffer)) > 0; ) content.write(buffer, 0, n);
        }
        return content.toByteArray();
    }

    /** Writes beside `file` and renames, so the native side never reads half a file. */
    private static void replace(File file, byte[] content) throws IOException {
        final File written = new File(file.getPath() + ".new");
        try (OutputStream out = new FileOutputStream(written)) {
            out.write(content);
        }
        if (!written.renameTo(file)) {
            written.delete();
            throw new IOException("cannot rename " + written + " to " + file);
        }
    }
}
