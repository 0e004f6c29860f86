// Playback tracks on the audio server. The stand-in server plays nothing; it keeps what was set.
#define LOG_TAG "AudioTrack"

#include <media/AudioTrack.h>

#include <cstring>

#include <log/log.h>
#include <media/AudioSystem.h>
#include <media/IAudioFlinger.h>

namespace android {

namespace {

// Makes a playback track on the audio server and controls it by id. set checks the arguments,
// packs them into one request and keeps the id with the binder of the server that answered. The
// other calls go to that same server, so when it dies they fail or do nothing, and playback needs
// a new AudioTrack.
bool knownFormat(audio_format_t format) {
    return format == AUDIO_FORMAT_PCM_16_BIT || format == AUDIO_FORMAT_PCM_8_BIT ||
           format == AUDIO_FORMAT_PCM_32_BIT || format == AUDIO_FORMAT_PCM_FLOAT;
}

}  // namespace

AudioTrack::AudioTrack() = default;

// Releases the track only on the live server that made it; a track that was never set has none.
AudioTrack::~AudioTrack() {
    sp<IAudioFlinger> flinger = instanceFlinger();
    if (flinger != nullptr) flinger->releaseTrack(mId);
}

// Doesn't reconnect: another server would not know this id.
sp<IAudioFlinger> AudioTrack::instanceFlinger() const {
    if (mId == 0 || mFlinger == nullptr || !mFlinger->isBinderAlive()) return nullptr;
    return interface_cast<IAudioFlinger>(mFlinger);
}

status_t AudioTrack::set(audio_stream_type_t streamType, uint32_t sampleRate, audio_format_t format,
                         audio_channel_mask_t channelMask, size_t frameCount,
                         audio_output_flags_t flags, legacy_callback_t cbf, void*,
                         int32_t notificationFrames, const sp<IMemory>& sharedBuffer,
                         bool threadCanCallJava, audio_session_t sessionId,
                         transfer_type transferType, const audio_offload_info_t* offloadInfo,
                         const content::AttributionSourceState& attributionSource,
                         const audio_attributes_t* pAttributes, bool doNotReconnect,
                         float maxRequiredSpeed, audio_port_handle_t selectedDeviceId) {
    // A track is set once. The refusal leaves mStatus alone, so initCheck still describes the
    // first one.
    if (mId != 0) {
        ALOGE("set() called twice on the same track");
        return INVALID_OPERATION;
    }
    // Shared buffers are not supported, and only the four PCM formats of knownFormat are. All this
    // is checked before the server is contacted.
    if (sharedBuffer != nullptr || sampleRate == 0 || !knownFormat(format) || channelMask == 0 ||
        streamType < AUDIO_STREAM_DEFAULT || streamType > AUDIO_STREAM_ACCESSIBILITY) {
        mStatus = BAD_VALUE;
        return mStatus;
    }
    sp<IAudioFlinger> flinger = AudioSystem::get_audio_flinger();
    if (flinger == nullptr) {
        mStatus = NO_INIT;
        return mStatus;
    }
    TrackCreateRequest request;
    // Zeroes the optional parts: without pAttributes, hasAttributes stays 0 and the attributes
    // stay cleared.
    std::memset(&request, 0, sizeof request);
    // The default stream is resolved here, so the server is sent AUDIO_STREAM_MUSIC instead.
    request.stream = streamType == AUDIO_STREAM_DEFAULT ? AUDIO_STREAM_MUSIC : streamType;
    request.sampleRate = sampleRate;
    request.format = format;
    request.channelMask = channelMask;
    request.frameCount = frameCount;
    request.flags = flags;
    // Only the presence of a callback is sent; the function itself stays in this process and isn't
    // stored.
    request.hasCallback = cbf != nullptr ? 1 : 0;
    request.notificationFrames = notificationFrames;
    request.threadCanCallJava = threadCanCallJava ? 1 : 0;
    request.session = sessionId;
    request.transferType = transferType;
    request.hasOffloadInfo = offloadInfo != nullptr ? 1 : 0;
    request.uid = attributionSource.uid;
    request.pid = attributionSource.pid;
    if (pAttributes != nullptr) {
        request.hasAttributes = 1;
        request.attributes = *pAttributes;
    }
    request.doNotReconnect = doNotReconnect ? 1 : 0;
    request.maxRequiredSpeed = maxRequiredSpeed;
    request.selectedDeviceId = selectedDeviceId;
    int32_t id = 0;
    int32_t initStatus = OK;
    status_t status = flinger->createTrack(request, &id, &initStatus);
    // mId stays 0 on failure, so set can be tried again.
    if (status != OK) {
        mStatus = status;
        return status;
    }
    mId = id;
    mFlinger = IInterface::asBinder(flinger);
    // OK from set means that the server answered; whether the track is usable is what initCheck
    // tells.
    mStatus = initStatus;
    return OK;
}

status_t AudioTrack::initCheck() const {
    return mStatus;
}

status_t AudioTrack::setVolume(float left, float right) {
    // The range is checked first, so a bad volume gives BAD_VALUE even before set.
    if (left < 0.0f || left > 1.0f || right < 0.0f || right > 1.0f) return BAD_VALUE;
    if (mId == 0) return INVALID_OPERATION;
    sp<IAudioFlinger> flinger = instanceFlinger();
    if (flinger == nullptr) return DEAD_OBJECT;
    return flinger->setTrackVolume(mId, left, right);
}

status_t AudioTrack::start() {
    // Tells a track never made, INVALID_OPERATION, from one whose server has died, DEAD_OBJECT.
    if (mId == 0) return INVALID_OPERATION;
    sp<IAudioFlinger> flinger = instanceFlinger();
    if (flinger == nullptr) return DEAD_OBJECT;
    return flinger->startTrack(mId);
}

// With no track or a dead server there is nothing to stop, so it returns silently.
void AudioTrack::stop() {
    sp<IAudioFlinger> flinger = instanceFlinger();
    if (flinger != nullptr) flinger->stopTrack(mId);
}

}  // namespace android
