// JVM cases of the player library, one per run: java PlayerJniCases <case> <media...>. Exits 0
// when the case holds; otherwise prints what failed and exits 1.
package com.vantorix.test;

import android.view.Surface;
import com.vantorix.VYMediaPlayer;
import com.vantorix.VYTrackInfo;
import java.lang.ref.ReferenceQueue;
import java.lang.ref.WeakReference;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.function.BooleanSupplier;

public final class PlayerJniCases {
    static final int BUFFERING = 0, PREPARED = 1, PREPARE_FAILED = 2, PLAYING = 3, STALLED = 5,
                     END_OF_STREAM = 7, SURFACE_NEEDED = 1001;

    static String audio, audioVideo, longAudio, subtitles, plugin;

    static void check(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    // Polls a condition that no callback announces, until it holds or the time is up.
    static boolean waitUntil(BooleanSupplier condition, long timeoutMs) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(timeoutMs);
        while (!condition.getAsBoolean()) {
            if (System.nanoTime() >= deadline) return false;
            Thread.sleep(1);
        }
        return true;
    }

    static void checkEvent(VYMediaPlayer listener, int code, int argument) throws Exception {
        check(listener.awaitEvent(code, argument), "event (" + code + "," + argument + ") delivered");
    }

    static void nullUrlAndFirstIds() {
        VYMediaPlayer listener = new VYMediaPlayer();
        check(VYMediaPlayer.nativeInit() == 0, "nativeInit answers 0");
        check(VYMediaPlayer.nativeCreatePlayer(listener, null) == 0, "null url gives 0");
        int first = VYMediaPlayer.nativeCreatePlayer(listener, audio);
        check(first == 1, "first id is 1, got " + first);
        check(VYMediaPlayer.nativeDestroyPlayer(first), "destroy answers true");
        check(VYMediaPlayer.nativeCreatePlayer(listener, audio) == 2, "ids are not reused");
        check(VYMediaPlayer.nativeDestroyPlayer(2), "destroy answers true");
    }

    static void unknownIdAnswersNeutrally() {
        final int id = 77;
        check(!VYMediaPlayer.nativeFetch(id, false), "fetch");
        check(!VYMediaPlayer.nativeStart(id), "start");
        check(!VYMediaPlayer.nativeResume(id), "resume");
        check(!VYMediaPlayer.nativeStop(id), "stop");
        check(!VYMediaPlayer.nativePause(id), "pause");
        check(!VYMediaPlayer.nativeSeek(id, 10), "seek");
        check(VYMediaPlayer.nativeTotalAudios(id) == 0, "audios");
        check(VYMediaPlayer.nativeTotalVideos(id) == 0, "videos");
        check(VYMediaPlayer.nativeTotalSubtitles(id) == 0, "subtitles");
        VYTrackInfo[] tracks = VYMediaPlayer.nativeGetTracksInfo(id, 1, 4);
        check(tracks != null && tracks.length == 0, "tracks are an empty array");
        check(!VYMediaPlayer.nativeSetVolume(id, 50), "volume");
        check(VYMediaPlayer.nativeGetTime(id) == null, "time is null");
        check(!VYMediaPlayer.nativeUpdateKey(id, new byte[] {1}, new byte[] {2}), "key");
        VYMediaPlayer.nativeSetSurface(id, new Surface());
        VYMediaPlayer.nativeFinalizeSurface(id);
        VYMediaPlayer.nativeSetForceAspectRatio(id, true);
        VYMediaPlayer.nativeSetBufferDuration(id, 100);
        check(VYMediaPlayer.nativeDestroyPlayer(id), "destroy answers true");
    }

    static void timeSeekAndEventArgument() throws Exception {
        VYMediaPlayer listener = new VYMediaPlayer();
        int id = VYMediaPlayer.nativeCreatePlayer(listener, longAudio);
        check(VYMediaPlayer.nativeGetTime(id) == null, "no time before prepare");
        check(VYMediaPlayer.nativeFetch(id, false), "fetch");
        checkEvent(listener, PREPARED, 100);
        check(listener.count(BUFFERING, 0) == 0, "the first (0,0) is muted");
        long[] time = VYMediaPlayer.nativeGetTime(id);
        check(time != null && time.length == 3, "time after prepare");
        check(time[0] == 0 && time[1] == 0 && Math.abs(time[2] - 6000) <= 100,
              "time {0, 0, ~6000}: " + Arrays.toString(time));
        check(VYMediaPlayer.nativeStart(id), "start");
        checkEvent(listener, PLAYING, 100);
        // Only the low 32 bits of the target count: 5000 ms, not past the end of the clip.
        check(VYMediaPlayer.nativeSeek(id, 4294967296L + 5000), "seek");
        checkEvent(listener, STALLED, 0);
        check(listener.await(() -> listener.count(PLAYING, 100) >= 2, 20000), "playing after seek");
        // The seek snaps to an Ogg page (100 ms each) and playback has run a little since.
        time = VYMediaPlayer.nativeGetTime(id);
        check(time != null && time[1] >= 4850 && time[1] <= 5500,
              "seek went to 5000 ms: " + Arrays.toString(time));
        check(VYMediaPlayer.nativeSetVolume(id, 150), "volume");
        checkEvent(listener, END_OF_STREAM, 0);
        synchronized (listener) {
            for (String thread : listener.deliveryThreads) {
                check(thread.equals("VYMediaPlayer"), "delivered on VYMediaPlayer, not " + thread);
            }
        }
        check(VYMediaPlayer.nativeDestroyPlayer(id), "destroy");
    }

    static void surfaceHandOffTracksAndKeys() throws Exception {
        VYMediaPlayer listener = new VYMediaPlayer();
        int id = VYMediaPlayer.nativeCreatePlayer(listener, audioVideo);
        check(VYMediaPlayer.nativeFetch(id, false), "fetch");
        checkEvent(listener, SURFACE_NEEDED, 0);
        check(listener.count(PREPARED, 100) == 0, "preroll waits for the surface");
        check(!VYMediaPlayer.nativeStart(id), "no start without a surface");
        VYMediaPlayer.nativeSetSurface(id, null);
        Surface surface = new Surface();
        VYMediaPlayer.nativeSetSurface(id, surface);
        checkEvent(listener, PREPARED, 100);
        VYMediaPlayer.nativeSetSurface(id, surface);  // same surface again: exposes only
        check(VYMediaPlayer.nativeTotalVideos(id) == 1, "one video stream");
        check(VYMediaPlayer.nativeTotalAudios(id) == 1, "one audio stream");
        VYTrackInfo[] tracks = VYMediaPlayer.nativeGetTracksInfo(id, 1, 4);
        check(tracks.length == 1 && tracks[0].type == 1 && tracks[0].index == 1
                  && tracks[0].name.isEmpty(), "one audio track");
        check(VYMediaPlayer.nativeGetTracksInfo(id, 0, 0).length == 0, "max 0 gives none");
        check(VYMediaPlayer.nativeGetTracksInfo(id, 0, -1).length == 1
                  && VYMediaPlayer.nativeGetTracksInfo(id, 1, -1).length == 1,
              "max -1 gives every track");
        check(VYMediaPlayer.nativeUpdateKey(id, new byte[] {1, 2}, new byte[] {3}), "key update");
        check(!VYMediaPlayer.nativeUpdateKey(id, new byte[] {1, 2}, null), "null key refused");

        Probe.load(plugin);
        byte[] init = {0, 1, 2, (byte) 0xff};
        byte[] kid = {9, 9};
        check(Probe.postKeyRequest(init, "cenc", kid), "key request posted");
        check(Probe.postKeyRequest(init, null, kid), "key request without type posted");
        check(listener.await(() -> listener.keyRequests.size() == 2, 20000), "key requests delivered");
        synchronized (listener) {
            VYMediaPlayer.KeyRequest first = listener.keyRequests.get(0);
            check(Arrays.equals(first.initData, init) && Arrays.equals(first.keyId, kid)
                      && first.initDataType.equals("cenc"), "key request bytes");
            check(listener.keyRequests.get(1).initDataType.equals(""), "absent type gives \"\"");
        }
        check(VYMediaPlayer.nativeStart(id), "start with a surface");
        checkEvent(listener, PLAYING, 100);
        VYMediaPlayer.nativeFinalizeSurface(id);
        check(VYMediaPlayer.nativeDestroyPlayer(id), "destroy");
    }

    static void callbackExceptionIsCleared() throws Exception {
        VYMediaPlayer listener = new VYMediaPlayer();
        listener.throwOnNextEvent = true;
        int id = VYMediaPlayer.nativeCreatePlayer(listener, audio);
        check(VYMediaPlayer.nativeFetch(id, false), "fetch");
        checkEvent(listener, PREPARED, 100);  // this delivery throws
        check(VYMediaPlayer.nativeStart(id), "start");
        checkEvent(listener, PLAYING, 100);
        checkEvent(listener, END_OF_STREAM, 0);
        check(VYMediaPlayer.nativeDestroyPlayer(id), "destroy");
    }

    static void destroyDiscardsThePlayersItems() throws Exception {
        List<VYMediaPlayer> destroyed = new ArrayList<>();
        // Destroyed at different moments of their preparing.
        for (int i = 0; i < 10; i++) {
            VYMediaPlayer listener = new VYMediaPlayer();
            int id = VYMediaPlayer.nativeCreatePlayer(listener, i % 2 == 0 ? audio : audioVideo);
            check(VYMediaPlayer.nativeFetch(id, false), "fetch");
            if (i % 3 == 0) listener.await(() -> !listener.events.isEmpty(), 20000);
            check(VYMediaPlayer.nativeDestroyPlayer(id), "destroy");
            listener.closed = true;
            destroyed.add(listener);
        }

        // Destroyed with an event of its own surely queued: the delivery thread is kept in
        // another player's callback meanwhile.
        VYMediaPlayer blocker = new VYMediaPlayer();
        CountDownLatch open = new CountDownLatch(1);
        blocker.gate = open;
        int blockerId = VYMediaPlayer.nativeCreatePlayer(blocker, audio);
        check(VYMediaPlayer.nativeFetch(blockerId, false), "fetch");
        check(blocker.held.await(20, TimeUnit.SECONDS), "delivery thread held");
        VYMediaPlayer queued = new VYMediaPlayer();
        int queuedId = VYMediaPlayer.nativeCreatePlayer(queued, audio);
        check(VYMediaPlayer.nativeFetch(queuedId, false), "fetch");
        // Prepared is set as its event is raised, on the context thread the destroy waits for.
        check(waitUntil(() -> VYMediaPlayer.nativeGetTime(queuedId) != null, 20000), "prepared");
        check(VYMediaPlayer.nativeDestroyPlayer(queuedId), "destroy");
        queued.closed = true;
        destroyed.add(queued);
        open.countDown();

        // Another player still gets its events through the same pool, and the pool delivers in
        // order: whatever of the destroyed players was still queued would have come first.
        VYMediaPlayer listener = new VYMediaPlayer();
        int id = VYMediaPlayer.nativeCreatePlayer(listener, audio);
        check(VYMediaPlayer.nativeFetch(id, false), "fetch");
        checkEvent(listener, PREPARED, 100);
        for (VYMediaPlayer player : destroyed) {
            check(!player.deliveredAfterClose, "nothing delivered after destroy");
        }
        check(queued.count(PREPARED, 100) == 0, "the queued event was discarded");
        check(VYMediaPlayer.nativeDestroyPlayer(blockerId), "destroy");
        check(VYMediaPlayer.nativeDestroyPlayer(id), "destroy");
    }

    static Thread deliveryThread() {
        return Thread.getAllStackTraces().keySet().stream()
            .filter(t -> t.getName().equals("VYMediaPlayer")).findFirst().orElse(null);
    }

    // Defines the player class in a loader of its own (the other classes come from the
    // application's loader), so that dropping the loader unloads the library.
    static WeakReference<ClassLoader> playInOwnLoader(ReferenceQueue<ClassLoader> queue)
            throws Exception {
        URL jar = PlayerJniCases.class.getProtectionDomain().getCodeSource().getLocation();
        ClassLoader application = PlayerJniCases.class.getClassLoader();
        URLClassLoader loader = new URLClassLoader(new URL[] {jar}, application) {
            @Override
            protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
                synchronized (getClassLoadingLock(name)) {
                    if (!name.equals("com.vantorix.VYMediaPlayer")
                            && !name.startsWith("com.vantorix.VYMediaPlayer$")) {
                        return super.loadClass(name, resolve);
                    }
                    Class<?> own = findLoadedClass(name);
                    return own != null ? own : findClass(name);
                }
            }
        };
        Class<?> playerClass = loader.loadClass("com.vantorix.VYMediaPlayer");
        Object listener = playerClass.getConstructor().newInstance();
        Method create = playerClass.getMethod("nativeCreatePlayer", Object.class, String.class);
        Method fetch = playerClass.getMethod("nativeFetch", int.class, boolean.class);
        Method destroy = playerClass.getMethod("nativeDestroyPlayer", int.class);
        Method awaitEvent = playerClass.getMethod("awaitEvent", int.class, int.class);
        int id = (Integer) create.invoke(null, listener, audio);
        check((Boolean) fetch.invoke(null, id, false), "fetch");
        check((Boolean) awaitEvent.invoke(listener, PREPARED, 100), "prepared");
        destroy.invoke(null, id);
        WeakReference<ClassLoader> reference = new WeakReference<>(loader, queue);
        loader.close();
        return reference;
    }

    static void unloadEndsTheDeliveryThread() throws Exception {
        ReferenceQueue<ClassLoader> queue = new ReferenceQueue<>();
        WeakReference<ClassLoader> loader = playInOwnLoader(queue);
        Thread delivery = deliveryThread();
        check(delivery != null, "delivery thread runs");
        long deadline = System.currentTimeMillis() + 30000;
        while (loader.get() != null && System.currentTimeMillis() < deadline) {
            System.gc();
            queue.remove(100);
        }
        check(loader.get() == null, "player classes unloaded");
        delivery.join(30000);
        check(!delivery.isAlive(), "delivery thread ended");
    }

    static void subtitleReachesTheListener() throws Exception {
        VYMediaPlayer listener = new VYMediaPlayer();
        int id = VYMediaPlayer.nativeCreatePlayer(listener, subtitles);
        check(VYMediaPlayer.nativeFetch(id, false), "fetch");
        checkEvent(listener, PREPARED, 100);
        check(VYMediaPlayer.nativeTotalSubtitles(id) == 1, "one subtitle stream");
        check(VYMediaPlayer.nativeStart(id), "start");
        check(listener.await(() -> listener.cues.size() >= 2, 20000), "two cues delivered");
        synchronized (listener) {
            VYMediaPlayer.Cue first = listener.cues.get(0);
            check(first.text.equals("Hello from TTML"), "first cue text: '" + first.text + "'");
            check(first.duration == 1500, "first cue lasts 1500 ms: " + first.duration);
            check(first.fourth == 100 && first.size == 100, "box defaults");
            VYMediaPlayer.Cue second = listener.cues.get(1);
            check(second.text.equals("Second line"), "second cue text: '" + second.text + "'");
            check(second.duration == 1000, "second cue lasts 1000 ms: " + second.duration);
            check(first.line == 80 && first.position == 0 && first.alignment == 2,
                  "first cue placed by its region: line " + first.line + " position "
                      + first.position + " align " + first.alignment);
            check(second.line == 0 && second.alignment == 1, "second cue has no region");
        }
        check(VYMediaPlayer.nativeDestroyPlayer(id), "destroy");
    }

    public static void main(String[] args) {
        try {
            audio = args[1];
            audioVideo = args[2];
            longAudio = args[3];
            subtitles = args[4];
            plugin = args[5];
            switch (args[0]) {
                case "null_url_and_first_ids": nullUrlAndFirstIds(); break;
                case "unknown_id": unknownIdAnswersNeutrally(); break;
                case "time_seek_and_event_argument": timeSeekAndEventArgument(); break;
                case "surface_tracks_and_keys": surfaceHandOffTracksAndKeys(); break;
                case "callback_exception": callbackExceptionIsCleared(); break;
                case "destroy_discards": destroyDiscardsThePlayersItems(); break;
                case "unload_ends_thread": unloadEndsTheDeliveryThread(); break;
                case "subtitle_from_ttml": subtitleReachesTheListener(); break;
                default: throw new AssertionError("no case " + args[0]);
            }
        } catch (Throwable failure) {
            failure.printStackTrace();
            System.exit(1);
        }
        System.out.println("case passed");
        System.exit(0);
    }
}
