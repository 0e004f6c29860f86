// The event side of tvhalAgent: the callback object the server calls, and the hand-over of its
// events to the one source-state observer.
#define LOG_TAG "tvhal_agent"

#include "tvhalAgent.h"

#include <log/log.h>

#include "agent_log.h"

using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;

// Server events enter at notifyCallback, are copied into standard vectors and pass through the
// agent's handleSourceStateChange to the observer last set. With no client or no observer an event
// is dropped, and the server still gets a normal return.
tvhalAgent::TvhalCallback::TvhalCallback(tvhalAgent* client) : mClient(client) {
    ALOGE("[%s:%d] consctruct, this:%p", "TvhalCallback", __LINE__, this);
}

tvhalAgent::TvhalCallback::~TvhalCallback() {
    ALOGE("[%s:%d] desctruct, this:%p", "~TvhalCallback", __LINE__, this);
}

Return<void> tvhalAgent::TvhalCallback::onHandleCallback() {
    return Void();
}

Return<void> tvhalAgent::TvhalCallback::notifyCallback(int32_t type, const hidl_vec<int32_t>& ints,
                                                       const hidl_vec<hidl_string>& strings) {
    // An event without integers is dropped here, even when it carries strings.
    if (ints.size() == 0) {
        ALOGE("[%s:%d] Has no data", "notifyCallback", __LINE__);
        return Void();
    }
    // The observer takes standard vectors, so the event is copied once here and then moved along.
    std::vector<int> values(ints.size());
    for (size_t i = 0; i < ints.size(); ++i) values[i] = ints[i];
    std::vector<std::string> texts(strings.size());
    for (size_t i = 0; i < strings.size(); ++i) texts[i] = strings[i];
    if (mClient != nullptr) mClient->handleSourceStateChange(type, std::move(values), std::move(texts));
    return Void();
}

void tvhalAgent::setSourceStateObserver(ISourceStateObserver* observer) {
    mObserver.store(observer);
    ALOGE("[%s:%d] consctruct, this:%p", "setSourceStateObserver", __LINE__, this);
}

void tvhalAgent::handleSourceStateChange(int type, std::vector<int> ints,
                                         std::vector<std::string> strings) {
    // Loaded once, so the null test and the call use the same pointer even if
    // setSourceStateObserver stores another in between.
    ISourceStateObserver* observer = mObserver.load();
    TVHAL_LOGD("handle notify ,boserver:%p", observer);
    if (observer != nullptr) observer->onStateChange(type, std::move(ints), std::move(strings));
}
