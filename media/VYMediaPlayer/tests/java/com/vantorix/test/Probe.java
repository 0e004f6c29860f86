// Reaches the test plug-in already loaded by GStreamer: posts bus messages from its audio sink.
package com.vantorix.test;

public final class Probe {
    private Probe() {}

    static void load(String pluginPath) {
        System.load(pluginPath);
    }

    // A "KeyRequest" element message; a null part is left out of the message.
    static native boolean postKeyRequest(byte[] initData, String initType, byte[] keyId);
}
