// Client lists: add, remove, death and fan-out.
#define LOG_TAG "ZepDisplayServer"

#include "callback_lists.h"

#include <log/log.h>

#include "TvDisplayManagerServer.h"
#include "constant_options.h"
#include "TvPqManager.h"

namespace ztv {

using ::aidl::com::zep::tv::display::ITvDisplayCB;
using ::aidl::com::zep::tv::pq::ITvPqCallback;
using ::aidl::com::zep::tv::pq::TvPqCallbackParameter;

namespace {
// Lists whose clients hold no option.
constexpr int kNoOption = -1;
}  // namespace

// The five list types: traits, type name, the name an add logs, whether adds and removals log the
// length, the death line, the option a death switches off, and the list inside the server.
#define ZTV_CALLBACK_LISTS(X)                                                                  \
    X(PqListTraits, pq_callback_list, "addCallback", false,                                    \
      "pq_callback_list client diead =%p\n", kNoOption, mPqCallbackList)                       \
    X(DisplayListTraits, display_callback_list, "setDisplayCallback", false,                   \
      "display_callback_list client diead =%p\n", kNoOption, mDisplayCallbackList)             \
    X(DdcListTraits, ddc_callback_list, "addCallback", false,                                  \
      "ddc_callback_list client diead =%p\n", kNoOption, mDdcCallbackList)                     \
    X(BacklightListTraits, backlight_constant_list, "addCallback", true,                       \
      "pq_callback_list client died =%p\n", kBacklightConstantOption, mBacklightConstantList)  \
    X(MuteListTraits, mute_constant_list, "addCallback", true,                                 \
      "pq_callback_list client died =%p\n", kMuteConstantOption, mMuteConstantList)

// Turns one row of the table into a traits struct. The member column becomes list(), which is how
// the static death handler, given nothing but a cookie, finds its list inside the server; it
// therefore needs g_display_server to be set.
#define ZTV_LIST_TRAITS(Traits, List, addName, logsLength, deathLine, option, member) \
    struct Traits {                                                                     \
        static constexpr const char* kTypeName = #List;                                 \
        static constexpr const char* kAddName = addName;                                \
        static constexpr bool kLogsLength = logsLength;                                 \
        static constexpr const char* kDeathLine = deathLine;                            \
        static constexpr int kOption = option;                                          \
        static List& list() { return g_display_server->member; }                        \
    };
// Completes the structs that the header merely declares. This must come before the instantiations
// at the end, whose member functions read these constants.
ZTV_CALLBACK_LISTS(ZTV_LIST_TRAITS)
#undef ZTV_LIST_TRAITS

namespace {
// Holds the mutex for a scope, so early returns release it too. The mutex has default attributes
// and must not be locked again by the same thread: code under a Lock calls the Locked helpers, not
// length() or snapshot().
class Lock {
public:
    explicit Lock(pthread_mutex_t* mutex) : mutex_(mutex) { pthread_mutex_lock(mutex_); }
    ~Lock() { pthread_mutex_unlock(mutex_); }

private:
    pthread_mutex_t* mutex_;
};

// A null callback gives an empty binder whose get() is null, so callers need no check of their
// own.
template <typename Callback>
::ndk::SpAIBinder binderOf(const std::shared_ptr<Callback>& callback) {
    return callback ? callback->asBinder() : ::ndk::SpAIBinder();
}

// The same client: the same local object, or proxies of the same binder.
template <typename Callback>
bool sameClient(const std::shared_ptr<Callback>& a, const std::shared_ptr<Callback>& b) {
    // Null matches nothing, not even another null.
    if (a == nullptr || b == nullptr) return false;
    if (a == b) return true;
    ::ndk::SpAIBinder binderA = a->asBinder();
    ::ndk::SpAIBinder binderB = b->asBinder();
    // Two proxy objects may wrap one binder, so the binder pointers decide. The null test keeps
    // two callbacks without a binder from counting as the same client.
    return binderA.get() != nullptr && binderA.get() == binderB.get();
}
}  // namespace

template <typename Callback, typename Traits>
CallbackList<Callback, Traits>::CallbackList() {
    pthread_mutex_init(&mMutex, nullptr);
    ALOGI("%s %d init", Traits::kTypeName, __LINE__);
    mCallbackList = nullptr;
    // One recipient serves all entries of the list; the cookie given at linking tells them apart.
    mRecipient = AIBinder_DeathRecipient_new(OnBinderDeath);
}

template <typename Callback, typename Traits>
CallbackList<Callback, Traits>::~CallbackList() {
    // The server lives until the process ends; what it still holds then is released cleanly.
    {
        // Passing a null previous removes the head each time until the list is empty. The scope
        // ends before the recipient is deleted, since unlinkLocked still uses it, and before the
        // mutex is destroyed, which must be unlocked by then.
        Lock lock(&mMutex);
        while (mCallbackList != nullptr) unlinkLocked(nullptr, mCallbackList);
    }
    AIBinder_DeathRecipient_delete(mRecipient);
    pthread_mutex_destroy(&mMutex);
}

// Walks the whole list; the caller must hold mMutex. Adds and removals use it to log the length
// while they already hold the lock.
template <typename Callback, typename Traits>
size_t CallbackList<Callback, Traits>::lengthLocked() const {
    size_t count = 0;
    for (Node* node = mCallbackList; node != nullptr; node = node->next) ++count;
    return count;
}

template <typename Callback, typename Traits>
size_t CallbackList<Callback, Traits>::length() {
    Lock lock(&mMutex);
    return lengthLocked();
}

template <typename Callback, typename Traits>
bool CallbackList<Callback, Traits>::addCallback(const std::shared_ptr<Callback>& remoteCallback) {
    if (remoteCallback == nullptr) {
        ALOGI("%s %d remoteCallback is null", Traits::kAddName, __LINE__);
        return false;
    }
    // Held across linking and insertion: a death reported on another thread in between waits in
    // removeFirst and then finds the entry listed.
    Lock lock(&mMutex);
    // The node must exist before linking because its address is the death cookie. A client added
    // twice thus gets two distinct cookies.
    Node* currCallback = new Node{remoteCallback, nullptr};
    ::ndk::SpAIBinder binder = binderOf(remoteCallback);
    if (Traits::kLogsLength) {
        ALOGI("%s %d asBinder=%d mRecipient=%d currCallback=%d\n", "addCallback", __LINE__,
              int(reinterpret_cast<uintptr_t>(binder.get())),
              int(reinterpret_cast<uintptr_t>(mRecipient)),
              int(reinterpret_cast<uintptr_t>(currCallback)));
    }
    (void)AIBinder_linkToDeath(binder.get(), mRecipient, currCallback);
    // Inserting at the head makes the order newest first: adding A and then B gives B, A.
    currCallback->next = mCallbackList;
    mCallbackList = currCallback;
    if (Traits::kLogsLength) {
        ALOGI("%s %d mCallbackList length is %d\n", "addCallback", __LINE__, int(lengthLocked()));
    }
    return true;
}

// Requires mMutex held and previous to be the node just before this one, or null for the head. In
// C, B, A, removing B with previous C makes C point to A. The death link is dropped while the node
// still holds the callback, because the binder is obtained from it.
template <typename Callback, typename Traits>
void CallbackList<Callback, Traits>::unlinkLocked(Node* previous, Node* node) {
    (previous ? previous->next : mCallbackList) = node->next;
    (void)AIBinder_unlinkToDeath(binderOf(node->callback).get(), mRecipient, node);
    node->callback.reset();
    delete node;
}

// Shared by client removal and death removal, which differ in the test alone. The lock covers
// search and unlinking, so the node found cannot be freed by another thread in between.
template <typename Callback, typename Traits>
template <typename Matches>
bool CallbackList<Callback, Traits>::removeFirst(Matches matches) {
    Lock lock(&mMutex);
    // An empty list answers at once, without the length line.
    if (mCallbackList == nullptr) return false;
    bool removed = false;
    Node* previous = nullptr;
    for (Node* node = mCallbackList; node != nullptr; previous = node, node = node->next) {
        if (matches(node)) {
            unlinkLocked(previous, node);
            removed = true;
            // Leaving at once is required: the node is freed, and the loop step would read its
            // next pointer.
            break;
        }
    }
    if (Traits::kLogsLength) {
        ALOGI("%s %d mCallbackList length is %d\n", "removeCallback", __LINE__, int(lengthLocked()));
    }
    return removed;
}

// Takes out one entry per call, so a client added twice must be removed twice.
template <typename Callback, typename Traits>
bool CallbackList<Callback, Traits>::removeCallback(const std::shared_ptr<Callback>& remoteCallback) {
    return removeFirst([&](Node* node) { return sameClient(node->callback, remoteCallback); });
}

// Compares node addresses rather than binders, so of two entries for one client it removes exactly
// the one whose link fired. Returns false if removeCallback got there first.
template <typename Callback, typename Traits>
bool CallbackList<Callback, Traits>::removeEntry(void* cookie) {
    // The cookie is only compared, never followed, until it is found in the list.
    return removeFirst([cookie](Node* node) { return node == cookie; });
}

template <typename Callback, typename Traits>
void CallbackList<Callback, Traits>::OnBinderDeath(void* cookie) {
    if (cookie != nullptr) {
        // removeEntry releases the list lock before returning, so setOption below runs without it.
        Traits::list().removeEntry(cookie);
        // True for the backlight and mute lists, whose options are 0 and 1; the other three carry
        // -1 and skip the call.
        if (Traits::kOption != kNoOption) {
            TvPqManager::GetInstance()->setOption(kConstantOptionGroup, Traits::kOption, "0");
        }
    }
    ALOGI(Traits::kDeathLine, cookie);
}

// The shared pointers copied here keep callbacks alive after their entries are removed. A client
// removed once the copy is taken can therefore still receive that event.
template <typename Callback, typename Traits>
std::vector<std::shared_ptr<Callback>> CallbackList<Callback, Traits>::snapshot() {
    Lock lock(&mMutex);
    std::vector<std::shared_ptr<Callback>> callbacks;
    for (Node* node = mCallbackList; node != nullptr; node = node->next) {
        callbacks.push_back(node->callback);
    }
    return callbacks;
}

bool executeDisplayCallback(display_callback_list& list, int32_t windowID, int32_t eventType,
                            int32_t param1, int32_t param2, const std::string& message) {
    ALOGI(" %s %d windowID=%d eventType=%d param1=%d", "executeDisplayCallback", __LINE__,
          windowID, eventType, param1);
    std::vector<std::shared_ptr<ITvDisplayCB>> callbacks = list.snapshot();
    if (callbacks.empty()) {
        ALOGI("mCallbackList is NULL!!! return");
        // Having no clients counts as success; the fan-out returns true on this path and after the
        // loop alike.
        return true;
    }
    for (const auto& callback : callbacks) {
        // The client's answer and the call status are both dropped, so one client cannot affect
        // what the next receives.
        bool handled = false;
        (void)callback->notify(windowID, eventType, param1, param2, message, &handled);
    }
    return true;
}

namespace {
// A template because the pq and ddc lists are distinct types, although both hold ITvPqCallback
// clients.
template <typename List>
bool fanOutPqEvent(List& list, int32_t windowID, int32_t eventType, int32_t param1) {
    ALOGI(" %s %d windowID=%d eventType=%d param1=%d", "executeCallback", __LINE__, windowID,
          eventType, param1);
    std::vector<std::shared_ptr<ITvPqCallback>> callbacks = list.snapshot();
    if (callbacks.empty()) {
        ALOGI("%s %d mCallbackList is null!!! return", "executeCallback", __LINE__);
        return true;
    }
    TvPqCallbackParameter parameter;
    parameter.param1 = param1;
    parameter.param2 = 0;
    parameter.param3 = 0;
    for (const auto& callback : callbacks) {
        bool handled = false;
        (void)callback->onEvent(windowID, eventType, parameter, &handled);
    }
    return true;
}
}  // namespace

bool executeCallback(pq_callback_list& list, int32_t windowID, int32_t eventType, int32_t param1) {
    return fanOutPqEvent(list, windowID, eventType, param1);
}

bool executeCallback(ddc_callback_list& list, int32_t windowID, int32_t eventType, int32_t param1) {
    return fanOutPqEvent(list, windowID, eventType, param1);
}

#define ZTV_INSTANTIATE(Traits, List, ...) template class CallbackList<List::Callback, Traits>;
// The member templates are defined in this source file, so other files can link against them only
// through these explicit instantiations. A new list type needs a row in the table.
ZTV_CALLBACK_LISTS(ZTV_INSTANTIATE)
#undef ZTV_INSTANTIATE

}  // namespace ztv
