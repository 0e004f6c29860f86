// tvdisplay_client: calls any operation of zep_tv_display by name with typed arguments, or
// listens for its display, picture-quality and DDC events.
//   tvdisplay_client list
//   tvdisplay_client OPERATION [ARG...]   ints, true/false, texts; records as v1,v2,...;
//                                         colour lists as r,g,b;r,g,b; callbacks as listener|null
//   tvdisplay_client listen [COUNT]       registers the listener COUNT times (default 1)
#include <android/binder_manager.h>
#include <android/binder_process.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <tvhost/control_args.h>
#include <ztv/describe.h>

using namespace ::aidl::com::zep::tv::display;
using ::aidl::com::zep::tv::pq::BnTvPqCallback;
using ::aidl::com::zep::tv::pq::TvPqCallbackParameter;
using ::ndk::ScopedAStatus;

namespace {

// Turns a command line into one binder call on the display service, or waits and prints the events
// it sends. The operation table gives each name a function that parses the texts by the method's
// parameter types, makes the call and prints the result. Binder threads are started before the
// service is looked up, so that callbacks can be served. Arguments that name a listener hand over
// one of two process-wide objects and set a flag, which makes main stay and serve callbacks after
// a successful call. Exit statuses are 0 for a completed call, 1 for a failed call or an absent
// service and 2 for wrong usage.
class Listener : public BnTvDisplayCB {
public:
    ScopedAStatus notify(int32_t windowID, int32_t eventType, int32_t param1, int32_t param2,
                         const std::string& message, bool* handled) override {
        printf("notify windowID=%d eventType=%d param1=%d param2=%d message=\"%s\"\n", windowID,
               eventType, param1, param2, message.c_str());
        // Output into a file or a pipe is buffered in blocks; without the flush a reader would not
        // see the event while the process goes on waiting.
        fflush(stdout);
        *handled = true;
        return ScopedAStatus::ok();
    }
};

// Serves picture-quality and DDC registrations alike, since both take the same callback type. A
// printed line does not tell which registration caused it.
class PqListener : public BnTvPqCallback {
public:
    ScopedAStatus onEvent(int32_t windowID, int32_t eventType, const TvPqCallbackParameter& param,
                          bool* handled) override {
        printf("onEvent windowID=%d eventType=%d param1=%d param2=%d param3=%d\n", windowID,
               eventType, param.param1, param.param2, param.param3);
        fflush(stdout);
        *handled = true;
        return ScopedAStatus::ok();
    }
};

// Creates the listener on first use and returns the same object from then on, so repeated
// registrations in this process hand the service one callback, not several.
std::shared_ptr<Listener> displayListener() {
    static std::shared_ptr<Listener> listener = ::ndk::SharedRefBase::make<Listener>();
    return listener;
}
std::shared_ptr<PqListener> pqListener() {
    static std::shared_ptr<PqListener> listener = ::ndk::SharedRefBase::make<PqListener>();
    return listener;
}
// Set while arguments are parsed and read by main after the call. Naming a listener in a removal
// sets it too, so such a command also stays running after success.
bool gServesCallbacks = false;

// Base 0 accepts "16", "0x10" and, as octal, "020" for the same value. The whole text must be used
// up, so "12x" and the empty text are refused. The value is cut to 32 bits without a range check:
// "0xffffffff" becomes -1.
bool parse(const std::string& text, int32_t* value) {
    char* end = nullptr;
    long long v = strtoll(text.c_str(), &end, 0);
    *value = static_cast<int32_t>(v);
    return !text.empty() && *end == '\0';
}
// Takes exactly these four spellings; on others it fails and leaves the value as it was.
bool parse(const std::string& text, bool* value) {
    if (text == "true" || text == "1") *value = true;
    else if (text == "false" || text == "0") *value = false;
    else return false;
    return true;
}
// Accepts every text, the empty one included. It exists so that parseAll can call parse for a
// string parameter as for the others.
bool parse(const std::string& text, std::string* value) {
    *value = text;
    return true;
}

// Fills a record field by field in the order of visitFields, choosing the parser by each field's
// type. Fewer values than fields are allowed and leave the rest at their initial values, while
// surplus values are refused: for a record of four fields "1,2" sets the first two, and five
// values fail.
template <typename P, std::enable_if_t<::ztv::IsParcelable<P>::value, int> = 0>
bool parse(const std::string& text, P* value) {
    std::vector<std::string> fields = tvhost::control::splitFields(text, ',');
    size_t i = 0;
    bool ok = true;
    value->visitFields([&](auto& field) {
        if (i < fields.size()) ok = parse(fields[i], &field) && ok;
        // Counts every field, also those without a value, so that at the end `i` is the record's
        // field count for the check against surplus values.
        ++i;
    });
    return ok && fields.size() <= i;
}

// Splits at ';' and parses each element by its own type, so "1,2,3;4,5,6" gives two records of
// three values. On a bad element the ones before it stay in the list, which does no harm because
// invoke then makes no call.
template <typename T>
bool parse(const std::string& text, std::vector<T>* list) {
    for (const std::string& element : tvhost::control::splitFields(text, ';')) {
        T value{};
        if (!parse(element, &value)) return false;
        list->push_back(value);
    }
    return true;
}

// The return value tells whether the word is known, `listener` whether it asks for one: "listener"
// gives true and true, "null" gives true and false, and other words fail.
bool parseCallback(const std::string& text, bool* listener) {
    *listener = text == "listener";
    return *listener || text == "null";
}
bool parse(const std::string& text, std::shared_ptr<ITvDisplayCB>* value) {
    bool listener;
    if (!parseCallback(text, &listener)) return false;
    // For "null" the pointer keeps its initial empty state, which invoke provides by
    // value-initialising its storage.
    if (listener) *value = displayListener();
    // The flag is only ever raised, so a "null" in a later argument does not cancel an earlier
    // listener.
    gServesCallbacks = gServesCallbacks || listener;
    return true;
}
// The counterpart for the other callback type. Overloading on the pointer type picks the matching
// listener object, so the same word works for both.
bool parse(const std::string& text, std::shared_ptr<::aidl::com::zep::tv::pq::ITvPqCallback>* value) {
    bool listener;
    if (!parseCallback(text, &listener)) return false;
    if (listener) *value = pqListener();
    gServesCallbacks = gServesCallbacks || listener;
    return true;
}

// Parses args[K] into slot K, from left to right, and stops at the first bad one. K covers the
// inputs only; the last slot belongs to the result. With no inputs the fold is true.
template <typename Values, size_t... K>
bool parseAll(const std::vector<std::string>& args, Values& values, std::index_sequence<K...>) {
    return (parse(args[K], &std::get<K>(values)) && ...);
}

// Passes the first slots as inputs and the address of the last one as the output pointer. The
// number of inputs is also the index of the result: for getWindowID, with one input, slot 0 is
// passed and slot 1 receives the answer.
template <typename Values, size_t... K, typename... P>
ScopedAStatus callWith(ITvDisplayManagerService& service, ScopedAStatus (ITvDisplayManagerService::*m)(P...),
                       Values& values, std::index_sequence<K...>) {
    return (service.*m)(std::get<K>(values)..., &std::get<sizeof...(K)>(values));
}

// Parses the arguments of `method`, calls it and prints its result; the exit status.
template <typename... P>
int invoke(ITvDisplayManagerService& service, ScopedAStatus (ITvDisplayManagerService::*method)(P...),
           const std::vector<std::string>& args) {
    // The method's parameter list ends with the result pointer, which the user does not type.
    // setWindowMute has five parameters and so expects four arguments. The count must match
    // exactly; there are no optional arguments.
    constexpr size_t kInputs = sizeof...(P) - 1;
    if (args.size() != kInputs) {
        fprintf(stderr, "tvdisplay_client: %zu argument(s) expected\n", kInputs);
        return 2;
    }
    // One slot for each parameter, the result's included. The braces zero the plain values, so
    // fields that a record text leaves out have a defined value.
    std::tuple<::ztv::Value<P>...> values{};
    if (!parseAll(args, values, std::make_index_sequence<kInputs>{})) {
        fprintf(stderr, "tvdisplay_client: bad argument\n");
        return 2;
    }
    ScopedAStatus status = callWith(service, method, values, std::make_index_sequence<kInputs>{});
    // Covers failures of the binder call itself. An operation that answers false or a negative
    // number still counts as a completed call: the answer is printed and the exit status is 0.
    if (!status.isOk()) {
        printf("status %d exception %d\n", status.getStatus(), status.getExceptionCode());
        return 1;
    }
    printf("%s\n", ::ztv::describe(std::get<kInputs>(values)).c_str());
    return 0;
}

// The std::function hides the differing method types, so that operations of every signature fit in
// one map.
struct Operation {
    std::function<int(ITvDisplayManagerService&, const std::vector<std::string>&)> invoke;
    const char* signature;
};

const std::map<std::string, Operation>& operations() {
// Variadic because a signature holds commas. `ZTV_STRING sig` puts the macro name before the row's
// parenthesised list, so (Int, Int) becomes the text "Int, Int", with the result type first.
#define ZTV_STRING(...) #__VA_ARGS__
// Makes one map entry from a row: the name as text, a lambda that lets invoke deduce the parameter
// types from the member pointer, and the signature text. Kind, library and method matter only to
// the server and are ignored here.
#define ZTV_CLIENT_OPERATION(name, sig, kind, library, method)                           \
    {#name,                                                                               \
     {[](ITvDisplayManagerService& s, const std::vector<std::string>& a) {                \
          return invoke(s, &ITvDisplayManagerService::name, a);                          \
      },                                                                                  \
      ZTV_STRING sig}},
    // Built on the first call and kept. Being a std::map it is sorted by name, so `list` prints in
    // that order and not in the order of the transaction codes.
    static const std::map<std::string, Operation> table = {
        ZTV_TV_DISPLAY_OPERATIONS(ZTV_CLIENT_OPERATION)};
#undef ZTV_CLIENT_OPERATION
#undef ZTV_STRING
    return table;
}

// Allows a service that is still starting about five seconds: 50 tries with 100 ms after each. A
// null result means that it did not appear in that time.
std::shared_ptr<ITvDisplayManagerService> connect() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        ::ndk::SpAIBinder binder(AServiceManager_checkService("zep_tv_display"));
        if (binder.get() != nullptr) return ITvDisplayManagerService::fromBinder(binder);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

// Returns the exit status for wrong usage so that callers can return its result directly.
int usage() {
    fprintf(stderr,
            "usage: tvdisplay_client list\n"
            "       tvdisplay_client OPERATION [ARG...]\n"
            "       tvdisplay_client listen [COUNT]\n");
    return 2;
}

// Each round registers the same two listener objects again, which shows how the service treats
// repeated registration. A count of 0 or less, which atoi also gives for a text that is no number,
// registers nothing but still waits.
int listen(ITvDisplayManagerService& service, int count) {
    for (int i = 0; i < count; ++i) {
        // The three results and the call statuses are not looked at. The DDC registration needs a
        // variable of its own because it answers with an int where the others answer with a bool.
        bool ignored = false;
        int32_t unused = 0;
        service.setCallback(displayListener(), &ignored);
        service.addCallback(pqListener(), &ignored);
        service.addDDCCallback(pqListener(), &unused);
    }
    // Printed after the registration calls have returned and flushed at once, so a script that
    // started this process can wait for the line before it triggers events.
    printf("listening\n");
    fflush(stdout);
    // Gives the main thread to the binder pool, which keeps the process alive to serve callbacks.
    ABinderProcess_joinThreadPool();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    // Handled before any binder setup, so the list can be printed when the service is not running.
    if (command == "list") {
        for (const auto& [name, operation] : operations()) printf("%s %s\n", name.c_str(), operation.signature);
        return 0;
    }
    // The limit is set before the pool starts. The pool must be running before the call because a
    // callback can arrive while the main thread is still waiting for its reply.
    ABinderProcess_setThreadPoolMaxThreadCount(1);
    ABinderProcess_startThreadPool();
    std::shared_ptr<ITvDisplayManagerService> service = connect();
    if (service == nullptr) {
        fprintf(stderr, "tvdisplay_client: zep_tv_display is not running\n");
        return 1;
    }
    if (command == "listen") return listen(*service, argc > 2 ? atoi(argv[2]) : 1);
    // The name is looked up after connecting, so an unknown operation gets the usage text only
    // while the service runs; otherwise the message is that the service is not running.
    auto it = operations().find(command);
    if (it == operations().end()) return usage();
    // argc is at least 2 here, so the range is valid, and it is empty for an operation without
    // arguments.
    int rc = it->second.invoke(*service, std::vector<std::string>(argv + 2, argv + argc));
    // A registered listener keeps serving its callbacks until the process is stopped; the result
    // is out before it does, also into a file or a pipe.
    if (rc == 0 && gServesCallbacks) {
        fflush(stdout);
        ABinderProcess_joinThreadPool();
    }
    return rc;
}
