// screencontrolctl: calls the screen-control service the way its clients do and prints what
// comes back.
//   screencontrolctl [-i NAME] cap L T R B W H SOURCE   result=R size=N sum=S
//   screencontrolctl [-i NAME] samba L T R B W H        status=V info=a,b,c fds=N sum=S rows=R
//   screencontrolctl [-i NAME] chain                    the interface chain, then each hash
// Exits 2 with the usage on a bad request, 1 when the service is not there or does not answer.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <hidl/HidlSupport.h>

#include <vendor/zep/display/screencontrol/1.0/IZepScreenControl.h>

namespace {

using namespace ::vendor::zep::display::screencontrol::V1_0;
using ::android::sp;
using ::android::hardware::hidl_handle;
using ::android::hardware::hidl_memory;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;

// One budget for the whole conversation: main arms the alarm once, so the service lookup and the
// calls after it share these seconds.
constexpr unsigned kAnswerSeconds = 10;

int usage() {
    std::fprintf(stderr,
                 "usage: screencontrolctl [-i NAME] cap L T R B W H SOURCE\n"
                 "       screencontrolctl [-i NAME] samba L T R B W H\n"
                 "       screencontrolctl [-i NAME] chain\n");
    return 2;
}

// A whole decimal int32, or false.
bool parseInt32(const char* text, int32_t* out) {
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // end == text catches a word without digits, *end catches trailing characters such as "12x".
    // The range test is needed because long long is wider: 99999999999 parses well but is no
    // int32.
    if (errno != 0 || end == text || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

// Reads words[0] to words[5], so the caller must have checked the word count first. On false, the
// fields parsed before the bad word have already been written.
bool parseRegion(char** words, Rect* rect, BufferPixel* pixel) {
    return parseInt32(words[0], &rect->left) && parseInt32(words[1], &rect->top) &&
           parseInt32(words[2], &rect->right) && parseInt32(words[3], &rect->bottom) &&
           parseInt32(words[4], &pixel->width) && parseInt32(words[5], &pixel->height);
}

// Runs as the SIGALRM handler and may interrupt the program anywhere, even inside printf. It
// therefore keeps to write and _exit, which are async-signal-safe; _exit also leaves buffered
// stdout text unprinted.
void noAnswer(int) {
    static const char kText[] = "screencontrolctl: screencontrol_server did not answer\n";
    ssize_t ignored = write(STDERR_FILENO, kText, sizeof(kText) - 1);
    (void)ignored;
    _exit(1);
}

int failed(const Return<void>& ret) {
    std::fprintf(stderr, "screencontrolctl: the call failed: %s\n", ret.description().c_str());
    return 1;
}

// The byte sum of a descriptor's whole content, read from its start.
uint64_t byteSum(int fd) {
    uint64_t sum = 0;
    uint8_t buffer[65536];
    off_t offset = 0;
    for (;;) {
        // pread takes its own offset, so the sum starts at byte 0 wherever the descriptor's
        // position stands, and that position is left as it was. End of file and a read error both
        // end the loop.
        const ssize_t n = pread(fd, buffer, sizeof(buffer), offset);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) sum += buffer[i];
        offset += n;
    }
    return sum;
}

// An empty vector gives an empty string, which samba prints as "info=" with nothing after it.
std::string joined(const hidl_vec<uint32_t>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(values[i]);
    }
    return text;
}

// The exit code tells whether the call got through, not whether the request was accepted: a
// refused size prints its result number and still returns 0.
int capture(const sp<IZepScreenControl>& service, const Rect& rect, const BufferPixel& pixel,
            SourceType source) {
    Return<void> ret = service->getScreenCapData(rect, pixel, source, [](Result result, const hidl_memory& data) {
        // The reply owns the descriptors: map them while it lasts.
        ::android::hardware::MappedMemory mapped(data);
        uint64_t sum = 0;
        const auto* bytes = static_cast<const uint8_t*>(mapped.data());
        // An empty memory has no bytes to map, so a refused request prints sum=0.
        for (size_t i = 0; bytes != nullptr && i < mapped.size(); ++i) sum += bytes[i];
        std::printf("result=%" PRIu32 " size=%" PRIu64 " sum=%" PRIu64 "\n",
                    static_cast<uint32_t>(result), data.size(), sum);
    });
    return ret.isOk() ? 0 : failed(ret);
}

int samba(const sp<IZepScreenControl>& service, const Rect& rect, const BufferPixel& pixel) {
    Return<void> ret = service->getSambaTvCapData(
            rect, pixel,
            [](int32_t status, const hidl_vec<uint32_t>& info, const hidl_handle& frame,
               const hidl_vec<uint32_t>& rowSums) {
                // "none" stands for a null handle, which keeps it apart from a handle that carries
                // 0 descriptors.
                std::string fds = "none";
                uint64_t sum = 0;
                const native_handle_t* handle = frame.getNativeHandle();
                if (handle != nullptr) {
                    fds = std::to_string(handle->numFds);
                    // A native_handle_t stores its descriptors first in data and its plain
                    // integers after them, so the loop must stop at numFds.
                    for (int i = 0; i < handle->numFds; ++i) sum += byteSum(handle->data[i]);
                }
                std::printf("status=%" PRId32 " info=%s fds=%s sum=%" PRIu64 " rows=%zu\n", status,
                            joined(info).c_str(), fds.c_str(), sum, rowSums.size());
            });
    return ret.isOk() ? 0 : failed(ret);
}

int chain(const sp<IZepScreenControl>& service) {
    Return<void> ret = service->interfaceChain([](const hidl_vec<hidl_string>& descriptors) {
        for (const auto& descriptor : descriptors) std::printf("%s\n", descriptor.c_str());
    });
    if (!ret.isOk()) return failed(ret);
    ret = service->getHashChain([](const hidl_vec<::android::hidl::base::V1_0::IBase::Digest>& hashes) {
        for (const auto& hash : hashes) {
            // Two digits per byte keep leading zeros, so a 32-byte digest always prints as 64
            // characters.
            for (size_t i = 0; i < hash.size(); ++i) std::printf("%02x", hash[i]);
            std::printf("\n");
        }
    });
    return ret.isOk() ? 0 : failed(ret);
}

}  // namespace

int main(int argc, char** argv) {
    std::string instance = "default";
    int at = 1;
    if (at < argc && std::strcmp(argv[at], "-i") == 0) {
        if (at + 1 >= argc || argv[at + 1][0] == '\0') return usage();
        instance = argv[at + 1];
        at += 2;
    }
    if (at >= argc) return usage();
    const std::string command = argv[at];
    // Counts the words after the command. For "-i second cap" and seven arguments, argc is 11 and
    // at is 3, which leaves 7.
    const int words = argc - at - 1;
    char** args = argv + at + 1;
    Rect rect{};
    BufferPixel pixel{};
    int32_t source = 0;
    if (command == "cap") {
        // The count is tested first so that parseRegion and args[6] stay inside argv. The source
        // is checked just for being an int32; whether it is a known one is left to the service.
        if (words != 7 || !parseRegion(args, &rect, &pixel) || !parseInt32(args[6], &source)) return usage();
    } else if (command == "samba") {
        if (words != 6 || !parseRegion(args, &rect, &pixel)) return usage();
    } else if (command != "chain" || words != 0) {
        return usage();
    }

    // Whatever the service does, the tool ends within a bound.
    signal(SIGALRM, noAnswer);
    // The handler must be in place before the alarm starts, since the default action of SIGALRM
    // ends the process without the message.
    alarm(kAnswerSeconds);
    // tryGetService returns null when nothing is registered, where getService would wait for a
    // server to appear.
    sp<IZepScreenControl> service = IZepScreenControl::tryGetService(instance);
    if (service == nullptr) {
        std::fprintf(stderr, "screencontrol_server is not running\n");
        return 1;
    }
    if (command == "cap") return capture(service, rect, pixel, static_cast<SourceType>(source));
    if (command == "samba") return samba(service, rect, pixel);
    return chain(service);
}
