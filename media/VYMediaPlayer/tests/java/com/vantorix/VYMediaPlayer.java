// The app's player class as the tests use it: the natives of the library and its three
// callbacks, which record what arrives for the test to wait on.
package com.vantorix;

import android.view.Surface;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.function.BooleanSupplier;

public class VYMediaPlayer {
    static {
        System.loadLibrary("VYMediaPlayer");
    }

    public static native int nativeInit();
    public static native int nativeCreatePlayer(Object listener, String url);
    public static native boolean nativeDestroyPlayer(int id);
    public static native void nativeSetSurface(int id, Surface surface);
    public static native void nativeFinalizeSurface(int id);
    public static native void nativeSetForceAspectRatio(int id, boolean force);
    public static native boolean nativeFetch(int id, boolean download);
    public static native boolean nativeStart(int id);
    public static native boolean nativeResume(int id);
    public static native boolean nativeStop(int id);
    public static native boolean nativePause(int id);
    public static native boolean nativeSeek(int id, long ms);
    public static native int nativeTotalAudios(int id);
    public static native int nativeTotalVideos(int id);
    public static native int nativeTotalSubtitles(int id);
    public static native VYTrackInfo[] nativeGetTracksInfo(int id, int type, int max);
    public static native boolean nativeSetVolume(int id, int volume);
    public static native void nativeSetBufferDuration(int id, long ms);
    public static native long[] nativeGetTime(int id);
    public static native boolean nativeUpdateKey(int id, byte[] keyId, byte[] key);

    public static final class Cue {
        public final String text;
        public final int position, line, fourth, size, alignment;
        public final long duration;

        Cue(String text, int position, int line, int fourth, int size, int alignment, long duration) {
            this.text = text;
            this.position = position;
            this.line = line;
            this.fourth = fourth;
            this.size = size;
            this.alignment = alignment;
            this.duration = duration;
        }
    }

    public static final class KeyRequest {
        public final byte[] initData;
        public final String initDataType;
        public final byte[] keyId;

        KeyRequest(byte[] initData, String initDataType, byte[] keyId) {
            this.initData = initData;
            this.initDataType = initDataType;
            this.keyId = keyId;
        }
    }

    public final List<int[]> events = new ArrayList<>();
    public final List<Cue> cues = new ArrayList<>();
    public final List<KeyRequest> keyRequests = new ArrayList<>();
    public final List<String> deliveryThreads = new ArrayList<>();
    // Set by a test to make the next event callback throw.
    public volatile boolean throwOnNextEvent;
    public volatile boolean closed;
    public volatile boolean deliveredAfterClose;
    // Set by a test to keep the delivery thread in this listener's next event callback until the
    // gate opens; `held` opens once it is there.
    public volatile CountDownLatch gate;
    public final CountDownLatch held = new CountDownLatch(1);

    private synchronized void record(String thread) {
        deliveryThreads.add(thread);
        if (closed) deliveredAfterClose = true;
        notifyAll();
    }

    public void onPlayerEvent(int code, short argument) {
        synchronized (this) {
            events.add(new int[] {code, argument});
        }
        record(Thread.currentThread().getName());
        CountDownLatch waitFor = gate;
        if (waitFor != null) {
            gate = null;
            held.countDown();
            try {
                waitFor.await(30, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
        if (throwOnNextEvent) {
            throwOnNextEvent = false;
            throw new IllegalStateException("thrown by the test listener");
        }
    }

    public void onPlayerDRM(byte[] initData, String initDataType, byte[] keyId) {
        synchronized (this) {
            keyRequests.add(new KeyRequest(initData, initDataType, keyId));
        }
        record(Thread.currentThread().getName());
    }

    public void onPlayerSubtitle(String text, int position, int line, int fourth, int size,
                                 int alignment, long duration) {
        synchronized (this) {
            cues.add(new Cue(text, position, line, fourth, size, alignment, duration));
        }
        record(Thread.currentThread().getName());
    }

    public synchronized int count(int code, int argument) {
        int n = 0;
        for (int[] event : events) {
            if (event[0] == code && event[1] == argument) n++;
        }
        return n;
    }

    public synchronized boolean await(BooleanSupplier condition, long timeoutMs)
            throws InterruptedException {
        long deadline = System.currentTimeMillis() + timeoutMs;
        while (!condition.getAsBoolean()) {
            long left = deadline - System.currentTimeMillis();
            if (left <= 0) return false;
            wait(left);
        }
        return true;
    }

    public boolean awaitEvent(int code, int argument) throws InterruptedException {
        return await(() -> count(code, argument) > 0, 20000);
    }
}
