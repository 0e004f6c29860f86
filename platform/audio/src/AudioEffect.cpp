// Effect instances on the audio server, seen from their creator.
#define LOG_TAG "AudioEffect"

#include <media/AudioEffect.h>

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include <log/log.h>
#include <media/AudioSystem.h>
#include <media/IAudioFlinger.h>

#include "callback_thread.h"
#include "framework_internal.h"

namespace android {

namespace audio_framework {

// Creates an effect on the audio server and controls it by id from the creating process.
// AudioEffect::set sends the request together with an EffectClient, through which the server
// reports events; the client posts them to the callback thread, where they reach the owning
// AudioEffect and then the user's callback. The control methods work only after set has made an
// effect. An instance stays bound to the server that made it, so once that server dies its calls
// fail and a new instance is needed.
status_t EffectClient::onEffectEvent(int32_t event, int32_t value) {
    // The posted task holds a strong reference, so the client outlives the task even if its owner
    // has gone by then.
    sp<EffectClient> self = this;
    postCallback([self, event, value] { self->deliver(event, value); });
    return OK;
}

// Turns the loss of the server into an ordinary EVENT_ERROR, so the owner hears of it on the same
// path as of events the server sends.
void EffectClient::serverDied() {
    sp<EffectClient> self = this;
    postCallback([self] { self->deliver(AudioEffect::EVENT_ERROR, DEAD_OBJECT); });
}

// Cuts the link to the owner. As deliver holds the same mutex while it calls the owner, this
// returns only when no delivery is running, and later deliveries find no owner and do nothing.
void EffectClient::detach() {
    std::lock_guard<std::mutex> lock(mMutex);
    mOwner = nullptr;
}

void EffectClient::deliver(int32_t event, int32_t value) {
    // Held through the user's callback, so the owner can't be destroyed halfway through it. For
    // the same reason a callback must not destroy its own effect: detach would wait for this lock.
    std::lock_guard<std::mutex> lock(mMutex);
    if (mOwner == nullptr) return;
    if (event == AudioEffect::EVENT_ERROR) {
        // The callback gets a pointer to a local, a status_t for errors and a bool for any other
        // event, so it must read the value before it returns.
        status_t status = value;
        mOwner->deliver(event, &status);
    } else {
        bool flag = value != 0;
        mOwner->deliver(event, &flag);
    }
}

}  // namespace audio_framework

namespace {

size_t blockSize(const effect_param_t* param) {
    return effect_param_total_size(param->psize, param->vsize);
}

}  // namespace

AudioEffect::AudioEffect(const content::AttributionSourceState& attributionSource)
    : mAttribution(attributionSource) {}

AudioEffect::~AudioEffect() {
    // No client means that set never made an effect, so there is nothing to release.
    if (mClient == nullptr) return;
    // Detached first, so no callback can reach this object while the rest of it is torn down.
    mClient->detach();
    audio_framework::unregisterEffect(mClient);
    sp<IAudioFlinger> flinger = instanceFlinger();
    // The id belongs to the server that made it; instanceFlinger gives null when that one is dead,
    // and then nothing is sent.
    if (flinger != nullptr) flinger->releaseEffect(mId);
}

status_t AudioEffect::set(const effect_uuid_t* type, const effect_uuid_t* uuid, int32_t priority,
                          legacy_callback_t cbf, void* user, audio_session_t sessionId,
                          audio_io_handle_t io, const AudioDeviceTypeAddr& device, bool probe) {
    // An instance holds one effect for life. A second call is refused without touching mStatus, so
    // the first effect keeps its state.
    if (mId != 0) return INVALID_OPERATION;
    // A null pointer and EFFECT_UUID_NULL both count as not given. One of type and uuid is enough,
    // but not neither.
    const bool noType = type == nullptr || *type == *EFFECT_UUID_NULL;
    const bool noUuid = uuid == nullptr || *uuid == *EFFECT_UUID_NULL;
    if (noType && noUuid) {
        mStatus = BAD_VALUE;
        return mStatus;
    }
    sp<IAudioFlinger> flinger = AudioSystem::get_audio_flinger();
    if (flinger == nullptr) {
        mStatus = NO_INIT;
        return DEAD_OBJECT;
    }
    EffectCreateRequest request;
    // Clears the whole struct, so a type or uuid that was not given goes out as zeros and no stray
    // stack bytes are sent.
    std::memset(&request, 0, sizeof request);
    if (!noType) request.type = *type;
    if (!noUuid) request.uuid = *uuid;
    request.priority = priority;
    request.session = sessionId;
    request.io = io;
    request.deviceType = device.mType;
    // Cuts an address that is too long to the field's size, with the terminating zero kept.
    snprintf(request.deviceAddress, sizeof request.deviceAddress, "%s", device.mAddress.c_str());
    request.probe = probe ? 1 : 0;
    request.uid = mAttribution.uid;
    request.pid = mAttribution.pid;
    String8 package(mAttribution.packageName.value_or("").c_str());

    auto client = sp<audio_framework::EffectClient>::make(this);
    int32_t id = 0;
    bool enabled = false;
    int32_t initStatus = OK;
    status_t status =
            flinger->createEffect(request, package, IInterface::asBinder(client), &id, &enabled, &initStatus);
    // A failed call leaves mId at 0, so set may be tried again on the same instance.
    if (status != OK) {
        client->detach();
        mStatus = status;
        return status;
    }
    mCallback = cbf;
    mUser = user;
    mPriority = priority;
    mId = id;
    mEnabled = enabled;
    mClient = client;
    // The binder used for creation is kept, rather than fetched per call, so that the id is never
    // sent to a later server.
    mFlinger = IInterface::asBinder(flinger);
    audio_framework::registerEffect(client, IInterface::asBinder(flinger));
    // The call itself succeeded, but the effect may still have failed to initialise: set returns
    // OK and initCheck gives the server's verdict.
    mStatus = initStatus;
    return OK;
}

status_t AudioEffect::set(const char* typeStr, const char* uuidStr, int32_t priority,
                          legacy_callback_t cbf, void* user, audio_session_t sessionId,
                          audio_io_handle_t io, const AudioDeviceTypeAddr& device, bool probe) {
    effect_uuid_t type = *EFFECT_UUID_NULL;
    effect_uuid_t uuid = *EFFECT_UUID_NULL;
    // The text is parsed before the other overload checks for an existing effect, so malformed
    // text gives BAD_VALUE even then, but mStatus of an effect already made is left alone.
    if ((typeStr != nullptr && stringToGuid(typeStr, &type) != OK) ||
        (uuidStr != nullptr && stringToGuid(uuidStr, &uuid) != OK)) {
        if (mId == 0) mStatus = BAD_VALUE;
        return BAD_VALUE;
    }
    return set(typeStr != nullptr ? &type : nullptr, uuidStr != nullptr ? &uuid : nullptr, priority,
               cbf, user, sessionId, io, device, probe);
}

status_t AudioEffect::initCheck() const {
    return mStatus;
}

int32_t AudioEffect::id() const {
    return mId;
}

int32_t AudioEffect::priority() const {
    return mPriority;
}

status_t AudioEffect::setEnabled(bool enabled) {
    sp<IAudioFlinger> flinger = instanceFlinger();
    // With no usable server, a bad mStatus gives INVALID_OPERATION, while an effect that was fine
    // until its server died gives DEAD_OBJECT.
    if (flinger == nullptr) return mStatus != OK ? INVALID_OPERATION : DEAD_OBJECT;
    status_t status = flinger->setEffectEnabled(mId, enabled);
    // The cached state follows only a change the server accepted; getEnabled reads this copy
    // without a call.
    if (status == OK) mEnabled = enabled;
    return status;
}

bool AudioEffect::getEnabled() const {
    return mEnabled;
}

// Sends the header, parameter and value as one block, whose length comes from psize and vsize, so
// the caller must have both set to match the memory behind param. The effect's own status is
// stored in the block and returned; when the call fails, the block is unchanged.
status_t AudioEffect::setParameter(effect_param_t* param) {
    if (param == nullptr) return BAD_VALUE;
    sp<IAudioFlinger> flinger = instanceFlinger();
    if (flinger == nullptr) return mStatus != OK ? INVALID_OPERATION : DEAD_OBJECT;
    const auto* bytes = reinterpret_cast<const uint8_t*>(param);
    std::vector<uint8_t> block(bytes, bytes + blockSize(param));
    int32_t effectStatus = 0;
    status_t status = flinger->setEffectParameter(mId, block, &effectStatus);
    if (status != OK) return status;
    param->status = effectStatus;
    return effectStatus;
}

status_t AudioEffect::getParameter(effect_param_t* param) {
    if (param == nullptr) return BAD_VALUE;
    sp<IAudioFlinger> flinger = instanceFlinger();
    if (flinger == nullptr) return mStatus != OK ? INVALID_OPERATION : DEAD_OBJECT;
    // On entry vsize is the room for the value. It is read now because the answer's size
    // overwrites it below.
    const uint32_t capacity = param->vsize;
    const auto* bytes = reinterpret_cast<const uint8_t*>(param);
    std::vector<uint8_t> block(bytes, bytes + blockSize(param));
    std::vector<uint8_t> answer;
    status_t status = flinger->getEffectParameter(mId, block, &answer);
    if (status != OK) return status;
    effect_param_t header;
    if (answer.size() < sizeof header) return BAD_VALUE;
    std::memcpy(&header, answer.data(), sizeof header);
    const uint32_t offset = effect_param_value_offset(param->psize);
    const size_t valueStart = sizeof header + offset;
    const uint32_t answered = answer.size() >= valueStart
                                      ? static_cast<uint32_t>(answer.size() - valueStart)
                                      : 0;
    param->status = header.status;
    // The call worked but the effect refused: OK is returned, the reason is in param->status, and
    // vsize and the value stay as they were.
    if (header.status != 0) return OK;
    // Bounded by the size the answer claims, the bytes it really holds and the caller's room: a
    // claimed 8 with 12 present and room for 4 keeps 4.
    const uint32_t kept = std::min(std::min(header.vsize, answered), capacity);
    param->vsize = kept;
    if (kept > 0) std::memcpy(param->data + offset, answer.data() + valueStart, kept);
    return OK;
}

void AudioEffect::deliver(int32_t event, void* info) {
    // Updated before the callback runs, so getEnabled called from inside it gives the new state.
    if (event == EVENT_ENABLE_STATUS_CHANGED) mEnabled = *static_cast<bool*>(info);
    if (mCallback != nullptr) mCallback(event, mUser, info);
}

// Gives the server that made this effect while it lives, else null. It does not reconnect, since a
// new server would not know the id.
sp<IAudioFlinger> AudioEffect::instanceFlinger() const {
    if (mId == 0) return nullptr;
    if (mFlinger == nullptr || !mFlinger->isBinderAlive()) return nullptr;
    return interface_cast<IAudioFlinger>(mFlinger);
}

status_t AudioEffect::stringToGuid(const char* str, effect_uuid_t* guid) {
    if (str == nullptr || guid == nullptr) return BAD_VALUE;
    unsigned int fields[10];
    int consumed = 0;
    int matched = sscanf(str, "%08x-%04x-%04x-%04x-%02x%02x%02x%02x%02x%02x%n", &fields[0], &fields[1],
                         &fields[2], &fields[3], &fields[4], &fields[5], &fields[6], &fields[7],
                         &fields[8], &fields[9], &consumed);
    // All ten fields must have full width: 8+4+4+4+12 digits and 4 dashes make 36. A shorter field
    // gives a smaller count, and text after the last digit fails the final test.
    if (matched != 10 || consumed != 36 || str[consumed] != '\0') return BAD_VALUE;
    guid->timeLow = fields[0];
    guid->timeMid = static_cast<uint16_t>(fields[1]);
    guid->timeHiAndVersion = static_cast<uint16_t>(fields[2]);
    guid->clockSeq = static_cast<uint16_t>(fields[3]);
    for (int i = 0; i < 6; ++i) guid->node[i] = static_cast<uint8_t>(fields[4 + i]);
    return OK;
}

status_t AudioEffect::guidToString(const effect_uuid_t* guid, char* str, size_t maxLen) {
    // 36 characters and the terminating zero.
    if (guid == nullptr || str == nullptr || maxLen < 37) return BAD_VALUE;
    snprintf(str, maxLen, "%08x-%04x-%04x-%04x-%02x%02x%02x%02x%02x%02x", guid->timeLow,
             guid->timeMid, guid->timeHiAndVersion, guid->clockSeq, guid->node[0], guid->node[1],
             guid->node[2], guid->node[3], guid->node[4], guid->node[5]);
    return OK;
}

}  // namespace android
