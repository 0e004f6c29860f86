// The simulated camera: the link, the answers and the control requests.
#include "camera_sim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tvhost::zcamera {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Runs one listening socket and at most one link on a poll loop, while control requests act on the
// same object under mMutex. Bytes from the link gather in mPending, are cut into command frames,
// journaled, then answered from a scripted queue or from the remembered state. Control requests
// send on the link directly, but leave closing and stopping to the loop: they set a flag and write
// to the wake pipe. listen() has to succeed before serve() is entered.
constexpr char kUsage[] =
        "usage: zcamera_sim REQUEST\n"
        "  ai FILE | protobuf FILE | frame PARAM FILE...   send one message (one block per file)\n"
        "  reply CMD TEXT | silent CMD                     the next answer to CMD\n"
        "  raw HEX...                                      send bytes, one write per word\n"
        "  close | journal [--hex] | connections | stop\n";

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The line after its first `count` words, as it came.
std::string restAfterWords(const std::string& line, int count) {
    // `at` stands just past the words skipped so far. A line that ends with or before the last
    // counted word gives an empty string. For "reply 14 {"a":  1}" and count 2 the result is {"a":
    // 1}, with its inner spaces kept, which joining the split words would lose.
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        at = line.find_first_not_of(' ', at);
        at = line.find(' ', at);
        if (at == std::string::npos) return "";
    }
    at = line.find_first_not_of(' ', at);
    return at == std::string::npos ? "" : line.substr(at);
}

// Base 0 takes decimal, 0x hex and leading-zero octal, so "0x10" gives 16 and "010" gives 8.
// *value is written even when the result is false.
bool parseInt(const std::string& text, long low, long high, long* value) {
    char* end = nullptr;
    errno = 0;
    *value = strtol(text.c_str(), &end, 0);
    // Empty text needs its own test because strtol leaves `end` on the terminator there, just as
    // after a full parse. errno catches values that do not fit a long.
    return !text.empty() && *end == '\0' && errno == 0 && *value >= low && *value <= high;
}

bool readFile(const std::string& path, Bytes* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // send may take part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
        // turns a write to a closed peer into an error return instead of a SIGPIPE that would end
        // the process.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

CameraSim::CameraSim() {
    // A failed pipe leaves both ends at -1, which poll skips and the destructor does not close.
    if (pipe2(mWake, O_CLOEXEC) != 0) mWake[0] = mWake[1] = -1;
}

CameraSim::~CameraSim() {
    if (mLinkFd >= 0) close(mLinkFd);
    if (mListenFd >= 0) close(mListenFd);
    if (mWake[0] >= 0) close(mWake[0]);
    if (mWake[1] >= 0) close(mWake[1]);
}

bool CameraSim::listen(const std::string& endpoint, std::string* bound, std::string* error) {
    size_t colon = endpoint.rfind(':');
    long port = 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (colon == std::string::npos || !parseInt(endpoint.substr(colon + 1), 0, 65535, &port) ||
        inet_pton(AF_INET, endpoint.substr(0, colon).c_str(), &address.sin_addr) != 1) {
        *error = "not an IPv4 ADDR:PORT: " + endpoint;
        return false;
    }
    address.sin_port = htons(uint16_t(port));
    mListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    // Lets the port be bound again while connections of an earlier run are still in TIME_WAIT.
    setsockopt(mListenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (mListenFd < 0 || bind(mListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(mListenFd, 4) != 0) {
        *error = endpoint + ": " + strerror(errno);
        return false;
    }
    socklen_t size = sizeof address;
    // With port 0 the kernel picks the port at bind, so the real one is read back for *bound.
    getsockname(mListenFd, reinterpret_cast<sockaddr*>(&address), &size);
    char host[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
    *bound = std::string(host) + ":" + std::to_string(ntohs(address.sin_port));
    return true;
}

void CameraSim::serve() {
    for (;;) {
        // Built anew each round because the link changes between rounds. With no link the third
        // entry stays -1, which poll ignores.
        pollfd fds[3] = {{mWake[0], POLLIN, 0}, {mListenFd, POLLIN, 0}, {-1, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> lock(mMutex);
            fds[2].fd = mLinkFd;
        }
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) {
            char why[16];
            // The bytes only end the poll; what was asked is in the flags. Several wakes may be
            // drained by one read, and a stop is looked at before a close.
            ssize_t ignored = read(mWake[0], why, sizeof why);
            (void)ignored;
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStopping) return;
            if (mCloseAsked) {
                mCloseAsked = false;
                closeLink();
            }
            // The link may just have been closed, so the other poll results are stale and are
            // gathered again.
            continue;
        }
        if (fds[1].revents != 0) acceptLink();
        if (fds[2].fd >= 0 && fds[2].revents != 0 && !readLink()) {
            std::lock_guard<std::mutex> lock(mMutex);
            closeLink();
        }
    }
}

void CameraSim::acceptLink() {
    // Accepting happens before the lock is taken, so control requests are not held up by it.
    int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard<std::mutex> lock(mMutex);
    // Closing the earlier link also drops its unfinished frame, which would otherwise be put in
    // front of the new link's first bytes.
    closeLink();
    mLinkFd = fd;
    ++mConnections;
}

// Reached only from the serve loop, so a descriptor that readLink has copied is not closed during
// its unlocked read. Harmless when there is no link.
void CameraSim::closeLink() {
    if (mLinkFd >= 0) close(mLinkFd);
    mLinkFd = -1;
    mPending.clear();
}

bool CameraSim::readLink() {
    uint8_t buffer[4096];
    int fd;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        fd = mLinkFd;
    }
    ssize_t n;
    do n = read(fd, buffer, sizeof buffer); while (n < 0 && errno == EINTR);
    // Zero is the peer's orderly close; it ends the link just as an error does.
    if (n <= 0) return false;
    std::vector<Bytes> frames;
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPending.insert(mPending.end(), buffer, buffer + n);
        // On a malformed frame, complete frames cut before it in this call are neither journaled
        // nor answered.
        if (!takeCommandFrames(&mPending, &frames, &texts)) return false;
        for (size_t i = 0; i < texts.size(); ++i) {
            // Text and whole frame are pushed together, so one index serves both journals.
            mJournal.push_back(texts[i]);
            mJournalFrames.push_back(frames[i]);
        }
    }
    // Runs after the lock is released, since answerCommand takes the same non-recursive mutex. The
    // commands are thus in the journal before their answers go out.
    for (const std::string& text : texts) answerCommand(text);
    return true;
}

json CameraSim::replyParam(int cmd, const json& command) {
    // A command without "param" counts as 0. The contains test is needed because operator[] on a
    // const json must not be given an absent key.
    const json param = command.contains("param") ? command["param"] : json(0);
    switch (cmd) {
        // The setters store the param and echo it, and the getter after each returns the stored
        // value: command 14 with param 3 makes a later 15 answer 3.
        case 1: return mSubscription = param;  // subscription type, subscribe, break
        case 2: return mSubscription;
        case 5: return mProperty = param;
        case 6: return mProperty;
        case 12: return mFraming = param;
        case 13: return mFraming;
        case 14: return mZoom = param;         // zoom switch, zoom mode
        case 15: return mZoom;
        case 16: return 7;
        default: return param;
    }
}

void CameraSim::answerCommand(const std::string& text) {
    // The false argument makes bad JSON return a discarded value instead of throwing.
    json command = json::parse(text, nullptr, false);
    if (command.is_discarded() || !command.is_object() || !command.contains("cmd_id") ||
        !command["cmd_id"].is_number_integer()) {
        return;  // not a command: no answer
    }
    const int cmd = command["cmd_id"].get<int>();
    std::lock_guard<std::mutex> lock(mMutex);
    std::string answer;
    auto scripted = mScripted.find(cmd);
    // Each scripted answer is used once, in the order queued for its command. It bypasses
    // replyParam, so a setter answered this way leaves the state unchanged.
    if (scripted != mScripted.end() && !scripted->second.empty()) {
        Answer next = scripted->second.front();
        scripted->second.pop_front();
        if (next.silent) return;
        answer = next.text;
    } else {
        // ordered_json keeps the insertion order: {"cmd_id":14,"param":3,"rval":0}. Plain json
        // would sort the keys.
        ordered_json reply;
        reply["cmd_id"] = cmd;
        reply["param"] = replyParam(cmd, command);
        reply["rval"] = 0;
        answer = reply.dump();
    }
    sendOnLink(cameraMessage(0, {}, &answer));
}

bool CameraSim::sendOnLink(const Bytes& bytes) {
    return mLinkFd >= 0 && writeAll(mLinkFd, bytes.data(), bytes.size());
}

// Callers set their flag under mMutex first, so the loop finds it once it has the lock.
void CameraSim::wake(char why) {
    ssize_t ignored = write(mWake[1], &why, 1);
    (void)ignored;
}

std::string CameraSim::sendFiles(uint16_t kind, uint32_t param, const std::vector<std::string>& files) {
    std::vector<Block> blocks;
    for (const std::string& file : files) {
        Block block;
        block.param = param;
        // All files are read before anything is sent, so one unreadable file means no partial
        // message.
        if (!readFile(file, &block.body)) return "error: cannot read " + file + "\n";
        blocks.push_back(std::move(block));
    }
    Bytes message = cameraMessage(kind, blocks, nullptr);
    std::lock_guard<std::mutex> lock(mMutex);
    if (mLinkFd < 0) return "error: no link connected\n";
    if (!sendOnLink(message)) return "error: the link did not take the message\n";
    return "sent " + std::to_string(message.size()) + " bytes\n";
}

std::string CameraSim::sendRaw(const std::vector<std::string>& words) {
    std::vector<Bytes> writes;
    // Word 0 is the verb. Every word is decoded before the first write, so a bad one sends
    // nothing.
    for (size_t i = 1; i < words.size(); ++i) {
        Bytes bytes;
        if (!fromHex(words[i], &bytes)) return "error: not hex: " + words[i] + "\n";
        writes.push_back(std::move(bytes));
    }
    // Held across all the writes, so no command answer lands between them. "raw FF00 01" makes two
    // writes and reports 3 bytes.
    std::lock_guard<std::mutex> lock(mMutex);
    if (mLinkFd < 0) return "error: no link connected\n";
    size_t total = 0;
    for (const Bytes& bytes : writes) {
        if (!sendOnLink(bytes)) return "error: the link did not take the bytes\n";
        total += bytes.size();
    }
    return "sent " + std::to_string(total) + " bytes\n";
}

// A known verb with the wrong word count or a number out of range matches no branch and falls
// through to the usage text.
std::string CameraSim::control(const std::string& line) {
    const std::vector<std::string> words = wordsOf(line);
    const std::string verb = words.empty() ? "" : words[0];
    long number = 0;
    if ((verb == "ai" || verb == "protobuf") && words.size() == 2) {
        // The first argument is the message kind: 1 for ai, 2 for protobuf, 3 for frame below.
        // Only frame takes a block param from the request.
        return sendFiles(verb == "ai" ? 1 : 2, 0, {words[1]});
    }
    if (verb == "frame" && words.size() >= 3 && parseInt(words[1], 0, 0xFFFFFFFFL, &number)) {
        return sendFiles(3, uint32_t(number), std::vector<std::string>(words.begin() + 2, words.end()));
    }
    if (verb == "reply" && words.size() >= 3 && parseInt(words[1], INT32_MIN, INT32_MAX, &number)) {
        std::lock_guard<std::mutex> lock(mMutex);
        mScripted[int(number)].push_back(Answer{false, restAfterWords(line, 2)});
        return "ok\n";
    }
    if (verb == "silent" && words.size() == 2 && parseInt(words[1], INT32_MIN, INT32_MAX, &number)) {
        std::lock_guard<std::mutex> lock(mMutex);
        mScripted[int(number)].push_back(Answer{true, ""});
        return "ok\n";
    }
    if (verb == "raw" && words.size() >= 2) return sendRaw(words);
    if (verb == "close" && words.size() == 1) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mLinkFd < 0) return "error: no link connected\n";
        // "ok" means the close was asked for; the serve loop carries it out afterwards.
        mCloseAsked = true;
        wake('c');
        return "ok\n";
    }
    if (verb == "journal" && (words.size() == 1 || (words.size() == 2 && words[1] == "--hex"))) {
        std::lock_guard<std::mutex> lock(mMutex);
        std::string out;
        // Reading does not clear the journal, so each request returns everything since the start,
        // across links.
        for (size_t i = 0; i < mJournal.size(); ++i) {
            out += (words.size() == 2 ? toHex(mJournalFrames[i]) : mJournal[i]) + "\n";
        }
        return out;
    }
    if (verb == "connections" && words.size() == 1) {
        std::lock_guard<std::mutex> lock(mMutex);
        return std::to_string(mConnections) + "\n";
    }
    if (verb == "stop" && words.size() == 1) {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
        wake('s');
        return "stopping\n";
    }
    return kUsage;
}

}  // namespace tvhost::zcamera
