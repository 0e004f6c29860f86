// The simulated uinput node: its set-up requests and the decoding of what is written to it.
#include <tvhost/oscalls/sim/uinput_device.h>

#include <errno.h>
#include <linux/uinput.h>

#include <cstdio>
#include <cstring>

namespace tvhost::os::sim {

// Keeps the state of one simulated uinput device and moves it from set-up to created and back.
// Bits are enabled and a description is written first; creation then requires that description,
// and from there on writes are decoded into events. Whether the device is created decides how a
// write is understood and whether bits may still be set. The public getters return copies taken
// under the mutex, so a test can read them while another thread drives the node.
bool UinputDevice::described() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mDescribed;
}

UinputDevice::Description UinputDevice::description() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mDescription;
}

bool UinputDevice::created() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCreated;
}

std::set<unsigned long> UinputDevice::eventTypes() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEventTypes;
}

std::set<unsigned long> UinputDevice::keys() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mKeys;
}

std::vector<UinputDevice::Event> UinputDevice::events() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEvents;
}

// Decides whether an argument is a plain number or an address to copy from; requests not listed
// are left to the base class.
bool UinputDevice::takesPointer(unsigned long request) const {
    // The set-up requests take their bit number as the argument itself.
    if (request == UI_SET_EVBIT || request == UI_SET_KEYBIT || request == UI_DEV_CREATE ||
        request == UI_DEV_DESTROY) {
        return false;
    }
    return SimulatedNode::takesPointer(request);
}

int UinputDevice::onIoctl(unsigned long request, unsigned long value, uint8_t* data, size_t size,
                          int* error) {
    *error = EINVAL;
    switch (request) {
        case UI_SET_EVBIT:
            // Bits can be set only before creation, and EV_CNT itself is already out of range.
            // Setting a bit twice succeeds and changes nothing.
            if (mCreated || value >= EV_CNT) return -1;
            mEventTypes.insert(value);
            return 0;
        case UI_SET_KEYBIT:
            if (mCreated || value >= KEY_CNT) return -1;
            mKeys.insert(value);
            return 0;
        case UI_DEV_CREATE:
            // Creation needs a description and cannot be repeated without a destroy in between.
            if (mCreated || !mDescribed) return -1;
            mCreated = true;
            return 0;
        case UI_DEV_DESTROY:
            if (!mCreated) return -1;
            // Only the created state ends. Description, bits and events stay, so the device can be
            // created again without a new description.
            mCreated = false;
            return 0;
        default:
            return -1;
    }
}

ssize_t UinputDevice::onWrite(const std::vector<uint8_t>& bytes, int* error) {
    *error = EINVAL;
    if (!mCreated) {
        // Before creation a write is the device's description, whole.
        if (bytes.size() != sizeof(uinput_user_dev)) return -1;
        uinput_user_dev device;
        std::memcpy(&device, bytes.data(), sizeof device);
        // A name that fills the whole field has no terminator; strnlen stops at the field's end.
        mDescription.name.assign(device.name, strnlen(device.name, sizeof device.name));
        mDescription.bustype = device.id.bustype;
        mDescription.vendor = device.id.vendor;
        mDescription.product = device.id.product;
        mDescription.version = device.id.version;
        // A further description before creation simply replaces this one.
        mDescribed = true;
        return static_cast<ssize_t>(bytes.size());
    }
    // Checked before decoding, so a write with a partial record adds no events at all. With
    // 24-byte records, 48 bytes give two events and 40 are refused.
    if (bytes.empty() || bytes.size() % sizeof(input_event) != 0) return -1;
    for (size_t at = 0; at < bytes.size(); at += sizeof(input_event)) {
        input_event record;
        // Copied out because the byte vector promises no alignment for the struct.
        std::memcpy(&record, bytes.data() + at, sizeof record);
        Event event;
        event.seconds = record.input_event_sec;
        event.microseconds = record.input_event_usec;
        event.type = record.type;
        event.code = record.code;
        event.value = record.value;
        mEvents.push_back(event);
    }
    return static_cast<ssize_t>(bytes.size());
}

std::string UinputDevice::describeState() const {
    char line[160];
    std::string text;
    if (mDescribed) {
        // The longest line fits: an 80-byte name, four five-digit numbers and the fixed words come
        // to 153 characters of the 160.
        snprintf(line, sizeof line, "device \"%s\" bus=%u vendor=%u product=%u version=%u %s\n",
                 mDescription.name.c_str(), mDescription.bustype, mDescription.vendor,
                 mDescription.product, mDescription.version, mCreated ? "created" : "not created");
        text += line;
    }
    // Written even when both sets are empty, so the text always has this line.
    snprintf(line, sizeof line, "event types %zu, keys %zu\n", mEventTypes.size(), mKeys.size());
    text += line;
    for (const Event& event : mEvents) {
        snprintf(line, sizeof line, "event %lld.%06lld type=%u code=%u value=%d\n",
                 static_cast<long long>(event.seconds), static_cast<long long>(event.microseconds),
                 event.type, event.code, event.value);
        text += line;
    }
    return text;
}

}  // namespace tvhost::os::sim
