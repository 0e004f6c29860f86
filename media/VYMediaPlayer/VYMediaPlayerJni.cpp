// JNI face of the player library: load and unload, the natives of com.vantorix.VYMediaPlayer,
// and the player callbacks that queue events, content-key requests and cues for Java.
#include <jni.h>

#include <list>

#include "ExtraEventDataBase.h"
#include "PlayerEventPool.h"
#include "VYGstPlayer.h"
#include "VYLog.h"

namespace {

// Passes calls from Java to native players found by integer id, and carries what the players raise
// back to a Java listener. Loading creates the one event pool and looks up the track class;
// creating a player pins its class and listener with global references and hands the player three
// callbacks. Those callbacks call no Java: they push an event, or a heap payload with the function
// that can deliver it, into the pool. Destroying a player puts its deletion and the release of its
// references between the pool's two discard calls.
JavaVM* javaVM = nullptr;
// Exists from load to unload and serves every player. The player callbacks rely on that and use it
// without a null check.
PlayerEventPool* eventPool = nullptr;
// A global reference, because the local one from FindClass ends with the load call while track
// queries need the class later. It also keeps the class loaded, without which the constructor id
// below would lose its meaning.
jclass trackInfoClass = nullptr;
jmethodID trackInfoCtor = nullptr;

// Looks the player up; an unknown id logs `message` with the id and returns `fallback`.
#define VY_PLAYER_OR_RETURN(id, fallback, message)   \
    VYGstPlayer* player = VYGstPlayer::GetPlayer(id); \
    if (player == nullptr) {                          \
        VYLOG(message, id);                           \
        return fallback;                              \
    }

// Copies a key request into Java objects and passes them to the listener. All three objects are
// allocated before the call; if one fails, those already made are released and the request is
// dropped, so the listener never gets a partial one. The payload is only read here, not deleted.
void onPlayerDRMCallbackCall(JNIEnv* env, VYGstPlayer* player, ExtraEventDataBase* payload) {
    // The unchecked cast holds because onPlayerDRM alone queues this function, and it pairs it
    // with a VYDRMData.
    auto* data = static_cast<VYDRMData*>(payload);
    jbyteArray keyId = env->NewByteArray(static_cast<jsize>(data->keyIdSize));
    if (keyId == nullptr) {
        VYLOG("keyId array allocate failed");
        return;
    }
    jbyteArray initData = env->NewByteArray(static_cast<jsize>(data->initDataSize));
    if (initData == nullptr) {
        VYLOG("initData array allocate failed");
        env->DeleteLocalRef(keyId);
        return;
    }
    // A missing type becomes an empty string, so the listener never has to handle null here.
    jstring initDataType = env->NewStringUTF(data->initType != nullptr ? data->initType : "");
    if (initDataType == nullptr) {
        VYLOG("initDataType allocate failed");
        env->DeleteLocalRef(keyId);
        env->DeleteLocalRef(initData);
        return;
    }
    env->SetByteArrayRegion(keyId, 0, static_cast<jsize>(data->keyIdSize),
                            reinterpret_cast<const jbyte*>(data->keyId));
    env->SetByteArrayRegion(initData, 0, static_cast<jsize>(data->initDataSize),
                            reinterpret_cast<const jbyte*>(data->initData));
    // The order follows the looked-up signature ([BLjava/lang/String;[B)V: init data, type, key
    // id. Both arrays have the same Java type, so swapping them would raise no error and only mix
    // up their meaning.
    env->CallVoidMethod(player->listener, player->onDrmMethod, initData, initDataType, keyId);
    // Local references otherwise last until native code returns to Java or the thread detaches.
    // Releasing them here keeps a long run of deliveries from piling them up.
    env->DeleteLocalRef(keyId);
    env->DeleteLocalRef(initData);
    env->DeleteLocalRef(initDataType);
}

// Delivers one finished cue. The text is the only object to allocate, so a failure has nothing to
// undo; the payload type is fixed by onPlayerSubtitle in the same way as for key requests.
void onPlayerSubtitleCallbackCall(JNIEnv* env, VYGstPlayer* player, ExtraEventDataBase* payload) {
    auto* cue = static_cast<VYSubtitle*>(payload);
    jstring text = env->NewStringUTF(cue->text.c_str());
    if (text == nullptr) {
        VYLOG("subtitle allocate failed");
        return;
    }
    // After the text come five ints and a long, as in (Ljava/lang/String;IIIIIJ)V. `fourth` goes
    // before `size`, although the struct declares them the other way round. The casts matter
    // because a variadic call reads each argument with the width the signature names; a box byte
    // of 200 arrives as 200, not as a negative number.
    env->CallVoidMethod(player->listener, player->onSubtitleMethod, text,
                        static_cast<jint>(cue->box.position), static_cast<jint>(cue->box.line),
                        static_cast<jint>(cue->box.fourth), static_cast<jint>(cue->box.size),
                        static_cast<jint>(cue->alignment), static_cast<jlong>(cue->duration));
    env->DeleteLocalRef(text);
}

// Needs no payload object, as the code and a single byte say everything. The listener's signature
// (IS)V takes a short, which holds the full 0 to 255 range.
void onPlayerEvent(VYGstPlayer* player, int32_t code, uint8_t argument) {
    eventPool->pushEvent(player, code, argument);
}

// Builds the payload on the raising thread and hands it to the pool without keeping a pointer to
// it. No JNI environment is needed at this point: the delivery function receives one as an
// argument.
void onPlayerDRM(VYGstPlayer* player, const uint8_t* initData, uint32_t initDataSize,
                 const char* initType, const uint8_t* keyId, uint32_t keyIdSize) {
    eventPool->pushCallback(player, onPlayerDRMCallbackCall,
                            new VYDRMData(initData, initDataSize, initType, keyId, keyIdSize));
}

// The VYSubtitle constructor does the parsing when `parse` is set, so it happens on the raising
// thread before queueing. The delivery function then finds text, box and alignment in their final
// form.
void onPlayerSubtitle(VYGstPlayer* player, const char* text, uint32_t size,
                      const sSubtitleBox* box, eSubtitleAlignment alignment, int64_t durationMs,
                      bool parse) {
    eventPool->pushCallback(player, onPlayerSubtitleCallbackCall,
                            new VYSubtitle(text, size, box, alignment, durationMs, parse));
}

void setAndroidJavaVM(JavaVM* vm) {
    javaVM = vm;
    // The app does not bring GStreamer up on this platform; the players need it.
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    JNIEnv* env = nullptr;
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // Created before the class lookup, because the lookup can return early and the player
    // callbacks still need the pool then.
    eventPool = new PlayerEventPool(vm);
    // During library load, FindClass searches with the class loader that is loading the library,
    // so it can see application classes. A thread attached from native code would search the
    // system loader instead.
    jclass cls = env->FindClass("com/vantorix/VYTrackInfo");
    if (cls == nullptr) {
        // Track queries then answer null; everything else works without the class.
        env->ExceptionClear();
        VYLOG("Class com/vantorix/VYTrackInfo not found");
        return;
    }
    trackInfoClass = static_cast<jclass>(env->NewGlobalRef(cls));
    env->DeleteLocalRef(cls);
    // The two ints and the string are the track's type, index and name, in the order
    // nativeGetTracksInfo passes them.
    trackInfoCtor = env->GetMethodID(trackInfoClass, "<init>", "(IILjava/lang/String;)V");
    if (trackInfoCtor == nullptr) {
        // A failed lookup leaves a Java exception pending. It is cleared so that a missing
        // constructor only disables track queries instead of surfacing in the code that loads the
        // library.
        env->ExceptionClear();
        VYLOG("Constructor of com/vantorix/VYTrackInfo not found");
    }
}

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    setAndroidJavaVM(vm);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNI_OnUnload(JavaVM* vm, void*) {
    delete eventPool;
    eventPool = nullptr;
    JNIEnv* env = nullptr;
    // GetEnv does not attach the thread, so the global reference is deleted only if the unloading
    // thread already has an environment. The pointers are reset in either case.
    if (trackInfoClass != nullptr &&
        vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) {
        env->DeleteGlobalRef(trackInfoClass);
    }
    trackInfoClass = nullptr;
    trackInfoCtor = nullptr;
    javaVM = nullptr;
}

// Loading has already done the setup, so this changes nothing and answers 0.
JNIEXPORT jint JNICALL Java_com_vantorix_VYMediaPlayer_nativeInit(JNIEnv*, jclass) {
    return 0;
}

// Makes a player and answers its id, by which the other natives find it again. Each path that
// makes no player answers 0, and those that had already created global references release them
// first.
JNIEXPORT jint JNICALL Java_com_vantorix_VYMediaPlayer_nativeCreatePlayer(JNIEnv* env, jclass cls,
                                                                          jobject listener,
                                                                          jstring url) {
    if (url == nullptr) {
        VYLOG("URL is null!");
        return 0;
    }
    // Deliveries call back on the listener: without one, or without the callbacks, there is
    // no player to make.
    if (listener == nullptr) {
        VYLOG("Listener is null!");
        return 0;
    }
    // The player outlives this call, and local references do not. These two belong to it until
    // nativeDestroyPlayer releases them.
    auto playerClass = static_cast<jclass>(env->NewGlobalRef(cls));
    jobject playerListener = env->NewGlobalRef(listener);
    // The callbacks are looked up as instance methods of the class that declares the natives, so
    // the listener has to be an instance of that class or of a subclass.
    jmethodID onEvent = env->GetMethodID(playerClass, "onPlayerEvent", "(IS)V");
    jmethodID onDrm = env->GetMethodID(playerClass, "onPlayerDRM", "([BLjava/lang/String;[B)V");
    jmethodID onSubtitle =
        env->GetMethodID(playerClass, "onPlayerSubtitle", "(Ljava/lang/String;IIIIIJ)V");
    // One missing callback is enough to give up. Clearing the exception lets the Java caller see
    // the plain 0 rather than a thrown error.
    if (onEvent == nullptr || onDrm == nullptr || onSubtitle == nullptr) {
        env->ExceptionClear();
        VYLOG("Player callbacks not found");
        env->DeleteGlobalRef(playerListener);
        env->DeleteGlobalRef(playerClass);
        return 0;
    }
    const char* chars = env->GetStringUTFChars(url, nullptr);
    // A null here comes with an OutOfMemoryError pending, which is left in place for the Java
    // caller.
    if (chars == nullptr) {
        env->DeleteGlobalRef(playerListener);
        env->DeleteGlobalRef(playerClass);
        return 0;
    }
    auto* player = new VYGstPlayer(playerClass, playerListener, onEvent, onDrm, onSubtitle,
                                   onPlayerEvent, onPlayerDRM, onPlayerSubtitle, chars);
    // From here on the URL characters are invalid, so the pointer given to the constructor is good
    // only while the constructor runs.
    env->ReleaseStringUTFChars(url, chars);
    return player->id;
}

JNIEXPORT jboolean JNICALL Java_com_vantorix_VYMediaPlayer_nativeDestroyPlayer(JNIEnv* env, jclass,
                                                                               jint id) {
    VYGstPlayer* player = VYGstPlayer::GetPlayer(id);
    // An unknown id counts as already destroyed and answers true, without a log line.
    if (player == nullptr) return JNI_TRUE;
    // Nothing of this player may be delivered once its references are gone: drop what is
    // queued and what its unload raises, and let a delivery in progress finish first.
    eventPool->beginDiscard(player);
    // Read before the delete, because the fields vanish with the player while the references still
    // have to be released.
    jobject listener = player->listener;
    jclass playerClass = player->playerClass;
    // Kept as a number because a pointer value must not be used after its object is deleted;
    // endDiscard needs only the identity.
    const auto address = reinterpret_cast<uintptr_t>(player);
    delete player;
    env->DeleteGlobalRef(listener);
    env->DeleteGlobalRef(playerClass);
    // Discarding stays on until the player and its references are gone. It has to end then, since
    // a later player may be allocated at the same address.
    eventPool->endDiscard(address);
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_vantorix_VYMediaPlayer_nativeSetSurface(JNIEnv* env, jclass,
                                                                        jint id, jobject surface) {
    // The empty second argument turns the macro's return into a plain `return;` for this void
    // native. The macro also declares `player` for the line after it.
    VY_PLAYER_OR_RETURN(id, , "Trying to set a surface to a player that not exists (id = %d)!");
    player->setSurface(env, surface);
}

JNIEXPORT void JNICALL Java_com_vantorix_VYMediaPlayer_nativeFinalizeSurface(JNIEnv*, jclass,
                                                                             jint id) {
    VY_PLAYER_OR_RETURN(id, , "Trying to finalize surface to a player that not exists (id = %d)!");
    player->finalizeSurface();
}

JNIEXPORT void JNICALL Java_com_vantorix_VYMediaPlayer_nativeSetForceAspectRatio(JNIEnv*, jclass,
                                                                                 jint id,
                                                                                 jboolean force) {
    VY_PLAYER_OR_RETURN(id, , "Trying to set a property to a player that not exists (id = %d)!");
    player->setForceAspectRatio(force == JNI_TRUE);
}

JNIEXPORT jboolean JNICALL Java_com_vantorix_VYMediaPlayer_nativeFetch(JNIEnv*, jclass, jint id,
                                                                       jboolean download) {
    // An unknown id gives the same false as a refusal by the player; only the log line tells the
    // two apart.
    VY_PLAYER_OR_RETURN(id, JNI_FALSE, "Trying to fetch a player that not exists (id = %d)!");
    return player->fetch(download == JNI_TRUE) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vantorix_VYMediaPlayer_nativeStart(JNIEnv*, jclass, jint id) {
    VY_PLAYER_OR_RETURN(id, JNI_FALSE, "Trying to start a player that not exists (id = %d)!");
    return player->start() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vantorix_VYMediaPlayer_nativeResume(JNIEnv*, jclass, jint id) {
    VY_PLAYER_OR_RETURN(id, JNI_FALSE, "Trying to resume a player that not exists (id = %d)!");
    return player->resume() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vantorix_VYMediaPlayer_nativeStop(JNIEnv*, jclass, jint id) {
    VY_PLAYER_OR_RETURN(id, JNI_FALSE, "Trying to stop a player that not exists (id = %d)!");
    return player->stop() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vantorix_VYMediaPlayer_nativePause(JNIEnv*, jclass, jint id) {
    VY_PLAYER_OR_RETURN(id, JNI_FALSE, "Trying to pause a player that not exists (id = %d)!");
    return player->pause() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vantorix_VYMediaPlayer_nativeSeek(JNIEnv*, jclass, jint id,
                                                                      jlong ms) {
    // For example, 5000 goes on as 5000, 4294972296 (2^32 + 5000) also becomes 5000, and -1 stays
    // -1.
    VY_PLAYER_OR_RETURN(id, JNI_FALSE, "Trying to seek a player that not exists (id = %d)!");
    // The player's targets are 32-bit milliseconds: the low half of the long.
    return player->seek(static_cast<int32_t>(static_cast<uint32_t>(ms))) ? JNI_TRUE : JNI_FALSE;
}

// A result of 0 stands both for an unknown player and for one without audio tracks.
JNIEXPORT jint JNICALL Java_com_vantorix_VYMediaPlayer_nativeTotalAudios(JNIEnv*, jclass, jint id) {
    VY_PLAYER_OR_RETURN(id, 0, "Trying to get totalAudios to a player that not exists (id = %d)!");
    return player->audioCount;
}

JNIEXPORT jint JNICALL Java_com_vantorix_VYMediaPlayer_nativeTotalVideos(JNIEnv*, jclass, jint id) {
    VY_PLAYER_OR_RETURN(id, 0, "Trying to get totalVideos to a player that not exists (id = %d)!");
    return player->videoCount;
}

JNIEXPORT jint JNICALL Java_com_vantorix_VYMediaPlayer_nativeTotalSubtitles(JNIEnv*, jclass,
                                                                            jint id) {
    VY_PLAYER_OR_RETURN(id, 0,
                        "Trying to get totalSubtitles to a player that not exists (id = %d)!");
    return player->textCount;
}

// Answers null when the track class or its constructor was not found on load, or when the array
// cannot be allocated. An unknown id leaves the list empty and so gives an array of length 0.
JNIEXPORT jobjectArray JNICALL Java_com_vantorix_VYMediaPlayer_nativeGetTracksInfo(JNIEnv* env,
                                                                                   jclass, jint id,
                                                                                   jint type,
                                                                                   jint max) {
    if (trackInfoClass == nullptr || trackInfoCtor == nullptr) return nullptr;
    std::list<sMediaTrackInfo> tracks;
    VYGstPlayer* player = VYGstPlayer::GetPlayer(id);
    if (player == nullptr) {
        VYLOG("Trying to get tracksInfo to a player that not exists (id = %d)!", id);
    } else {
        // max goes on unsigned: -1 asks for every track.
        player->getTracksInfo(static_cast<eMediaType>(type), tracks, static_cast<unsigned>(max));
    }
    jobjectArray array =
        env->NewObjectArray(static_cast<jsize>(tracks.size()), trackInfoClass, nullptr);
    if (array == nullptr) return nullptr;
    jsize slot = 0;
    for (const sMediaTrackInfo& track : tracks) {
        // NewStringUTF reads up to a zero byte, so the 32-byte name must be terminated within its
        // array.
        jstring name = env->NewStringUTF(track.name);
        jobject info = env->NewObject(trackInfoClass, trackInfoCtor, static_cast<jint>(track.type),
                                      static_cast<jint>(track.index), name);
        env->SetObjectArrayElement(array, slot++, info);
        // The array keeps the object alive, and the object its name if it stores it. Releasing
        // both in each round keeps the number of local references constant, however many tracks
        // there are.
        env->DeleteLocalRef(info);
        env->DeleteLocalRef(name);
    }
    return array;
}

JNIEXPORT jboolean JNICALL Java_com_vantorix_VYMediaPlayer_nativeSetVolume(JNIEnv*, jclass, jint id,
                                                                           jint volume) {
    VY_PLAYER_OR_RETURN(id, JNI_FALSE, "Trying to set volume to a player that not exists (id = %d)!");
    return player->setVolume(volume) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vantorix_VYMediaPlayer_nativeSetBufferDuration(JNIEnv*, jclass,
                                                                               jint id, jlong ms) {
    VY_PLAYER_OR_RETURN(id, ,
                        "Trying to set buffer duration to a player that not exists (id = %d)!");
    // Narrowed as in nativeSeek: the low 32 bits, read as a signed number.
    player->setBufferDuration(static_cast<int32_t>(static_cast<uint32_t>(ms)));
}

JNIEXPORT jlongArray JNICALL Java_com_vantorix_VYMediaPlayer_nativeGetTime(JNIEnv* env, jclass,
                                                                           jint id) {
    VY_PLAYER_OR_RETURN(id, nullptr, "Trying to get time of a player that not exists (id = %d)!");
    sMediaTimeRef time{};
    if (!player->getTime(time)) {
        VYLOG("Failed to get player time (id = %d)!", id);
        return nullptr;
    }
    jlongArray array = env->NewLongArray(3);
    if (array == nullptr) {
        VYLOG("Failed to allocate array");
        return nullptr;
    }
    // The order is begin, now, end. Widening the unsigned fields to 64 bits keeps large values
    // positive: 3000000000 arrives unchanged, where a jint would turn negative.
    const jlong values[3] = {static_cast<jlong>(time.begin), static_cast<jlong>(time.now),
                             static_cast<jlong>(time.end)};
    env->SetLongArrayRegion(array, 0, 3, values);
    return array;
}

JNIEXPORT jboolean JNICALL Java_com_vantorix_VYMediaPlayer_nativeUpdateKey(JNIEnv* env, jclass,
                                                                           jint id,
                                                                           jbyteArray keyId,
                                                                           jbyteArray key) {
    VY_PLAYER_OR_RETURN(id, JNI_FALSE, "Trying to update key to a player that not exists (id = %d)!");
    // A null array goes on as a null pointer with size 0, so the player decides what a missing key
    // or key id means.
    jbyte* keyIdBytes = keyId != nullptr ? env->GetByteArrayElements(keyId, nullptr) : nullptr;
    jbyte* keyBytes = key != nullptr ? env->GetByteArrayElements(key, nullptr) : nullptr;
    const jsize keyIdSize = keyId != nullptr ? env->GetArrayLength(keyId) : 0;
    const jsize keySize = key != nullptr ? env->GetArrayLength(key) : 0;
    const bool updated = player->updateKey(reinterpret_cast<const uint8_t*>(keyIdBytes),
                                           static_cast<uint32_t>(keyIdSize),
                                           reinterpret_cast<const uint8_t*>(keyBytes),
                                           static_cast<uint32_t>(keySize));
    // Released only after updateKey returns, as the player reads these buffers during the call.
    // Mode 0 also frees them; the null checks skip arrays that gave no buffer.
    if (keyIdBytes != nullptr) env->ReleaseByteArrayElements(keyId, keyIdBytes, 0);
    if (keyBytes != nullptr) env->ReleaseByteArrayElements(key, keyBytes, 0);
    return updated ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
