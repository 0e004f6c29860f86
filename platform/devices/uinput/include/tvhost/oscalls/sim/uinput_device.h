// The simulated uinput node "/dev/uinput" with the legacy set-up: event types and key codes
// enabled by value (UI_SET_EVBIT, UI_SET_KEYBIT), one struct uinput_user_dev written, then
// UI_DEV_CREATE; after that every write is whole struct input_event records, decoded here.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <tvhost/oscalls/sim/simulated_node.h>

namespace tvhost::os::sim {

class UinputDevice : public SimulatedNode {
public:
    static constexpr const char* kPath = "/dev/uinput";

    struct Description {
        std::string name;
        uint16_t bustype = 0;
        uint16_t vendor = 0;
        uint16_t product = 0;
        uint16_t version = 0;
    };
    struct Event {
        int64_t seconds = 0;
        int64_t microseconds = 0;
        uint16_t type = 0;
        uint16_t code = 0;
        int32_t value = 0;
    };

    bool described() const;
    Description description() const;
    bool created() const;
    std::set<unsigned long> eventTypes() const;
    std::set<unsigned long> keys() const;
    std::vector<Event> events() const;

protected:
    bool takesPointer(unsigned long request) const override;
    int onIoctl(unsigned long request, unsigned long value, uint8_t* data, size_t size,
                int* error) override;
    ssize_t onWrite(const std::vector<uint8_t>& bytes, int* error) override;
    std::string describeState() const override;

private:
    bool mDescribed = false;
    bool mCreated = false;
    Description mDescription;
    std::set<unsigned long> mEventTypes;
    std::set<unsigned long> mKeys;
    std::vector<Event> mEvents;
};

}  // namespace tvhost::os::sim
