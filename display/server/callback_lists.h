// The server's client lists: entries of client callbacks linked to their client's death, and the
// fan-out of events to them. Five list types share one shape and differ by their traits.
#pragma once

#include <android/binder_ibinder.h>
#include <pthread.h>

#include <memory>
#include <string>
#include <vector>

#include <aidl/com/zep/tv/display/ITvDisplayCB.h>
#include <aidl/com/zep/tv/pq/ITvPqCallback.h>

namespace ztv {

template <typename Callback>
struct callback_node {
    std::shared_ptr<Callback> callback;
    callback_node* next;
};

// Traits of a list type: its name, the name its add logs, whether it logs its length, the line
// its death handler logs, the list object inside the server, and what a client's death switches
// off besides the removal.
template <typename CallbackT, typename Traits>
class CallbackList {
public:
    using Callback = CallbackT;
    using Node = callback_node<Callback>;

    CallbackList();
    ~CallbackList();
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    // Adds an entry at the head (a client added twice has two entries); false for null.
    bool addCallback(const std::shared_ptr<Callback>& remoteCallback);
    // Removes the newest entry of the client whose binder `remoteCallback` refers to.
    bool removeCallback(const std::shared_ptr<Callback>& remoteCallback);
    // Death path: removes the entry that was linked with `cookie`, if it is still listed.
    bool removeEntry(void* cookie);
    static void OnBinderDeath(void* cookie);

    // The callbacks listed now, newest first. Fan-outs call them without holding the lock, so a
    // client may add or remove from inside its callback.
    std::vector<std::shared_ptr<Callback>> snapshot();
    size_t length();

    Node* mCallbackList = nullptr;
    pthread_mutex_t mMutex;
    AIBinder_DeathRecipient* mRecipient;

private:
    size_t lengthLocked() const;
    void unlinkLocked(Node* previous, Node* node);
    // Removes the newest entry `matches` accepts.
    template <typename Matches>
    bool removeFirst(Matches matches);
};

struct PqListTraits;
struct DisplayListTraits;
struct DdcListTraits;
struct BacklightListTraits;
struct MuteListTraits;

using pq_callback_list = CallbackList<::aidl::com::zep::tv::pq::ITvPqCallback, PqListTraits>;
using display_callback_list =
    CallbackList<::aidl::com::zep::tv::display::ITvDisplayCB, DisplayListTraits>;
using ddc_callback_list = CallbackList<::aidl::com::zep::tv::pq::ITvPqCallback, DdcListTraits>;
using backlight_constant_list =
    CallbackList<::aidl::com::zep::tv::pq::ITvPqCallback, BacklightListTraits>;
using mute_constant_list = CallbackList<::aidl::com::zep::tv::pq::ITvPqCallback, MuteListTraits>;

// Fan-outs, in list order, each call waited for: notify on every display client, and onEvent
// with {param1, 0, 0} on every pq or ddc client. A failing client does not stop the fan-out.
bool executeDisplayCallback(display_callback_list& list, int32_t windowID, int32_t eventType,
                            int32_t param1, int32_t param2, const std::string& message);
bool executeCallback(pq_callback_list& list, int32_t windowID, int32_t eventType, int32_t param1);
bool executeCallback(ddc_callback_list& list, int32_t windowID, int32_t eventType, int32_t param1);

}  // namespace ztv
