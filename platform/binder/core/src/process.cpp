// This process's endpoint and its monitor thread: accepts connections, reads control frames
// (reference counts of exported nodes) and notices peers' deaths from their sockets.
#include "process_impl.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <tvhost/runtime.h>

namespace tvhost::ipc {

namespace {

enum WatchKind { kListen, kPending, kControlIn, kControlOut };

std::string generatedEndpoint() {
    std::random_device random;
    char name[48];
    snprintf(name, sizeof name, "p%d-%08x", static_cast<int>(getpid()), random());
    return name;
}

// The pid a generated endpoint is named after ("p<pid>-..."), or -1 for a well-known name.
pid_t endpointPid(const std::string& name) {
    if (name.size() < 2 || name[0] != 'p' || name[1] < '0' || name[1] > '9') return -1;
    return static_cast<pid_t>(std::strtol(name.c_str() + 1, nullptr, 10));
}

// An endpoint named after a pid must belong to that pid, so a peer cannot speak for another.
bool endpointMatchesPid(const std::string& name, pid_t pid) {
    const pid_t named = endpointPid(name);
    return named < 0 || named == pid;
}

// A killed process leaves its socket behind, and its generated name is never taken again. Each
// process, before it listens, removes the sockets named after a pid that no longer exists (a
// zombie's stays until the next one) and that nothing listens on.
void removeSocketsOfDeadProcesses() {
    const std::string dir = runtimePath("binder");
    makeDirs(dir);
    DIR* sockets = opendir(dir.c_str());
    if (sockets == nullptr) return;
    while (const dirent* entry = readdir(sockets)) {
        const std::string name = entry->d_name;
        const pid_t pid = endpointPid(name);
        if (pid <= 0 || kill(pid, 0) == 0 || errno != ESRCH) continue;
        const int live = wire::connectEndpoint(name);
        if (live >= 0) {
            ::close(live);
            continue;
        }
        unlink((dir + "/" + name).c_str());
    }
    closedir(sockets);
}

bool bindListener(const std::string& name, UniqueFd* out) {
    std::string path = endpointPath(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking, so that a peer's death can take in every connection it opened before.
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.ok()) return false;
    if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EADDRINUSE) return false;
        int live = wire::connectEndpoint(name);
        if (live >= 0) {
            ::close(live);
            return false;  // a running process serves this name
        }
        unlink(path.c_str());  // left by a process that is gone
        if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    }
    if (listen(fd.get(), 128) != 0) return false;
    *out = std::move(fd);
    return true;
}

std::string gOwnSocket;
void removeOwnSocket() {
    if (!gOwnSocket.empty()) unlink(gOwnSocket.c_str());
}

}  // namespace

std::string endpointPath(const std::string& name) {
    return runtimePath("binder/" + name);
}

Process& Process::self() {
    return processImpl();
}

ProcessImpl& processImpl() {
    // Never destroyed: binder threads run until the process ends.
    static ProcessImpl* process = new ProcessImpl();
    return *process;
}

ThreadState& ThreadState::self() {
    thread_local ThreadState state;
    return state;
}

CallingIdentity callingIdentity() {
    return ThreadState::self().identity;
}

CallingIdentity setCallingIdentity(CallingIdentity identity) {
    return std::exchange(ThreadState::self().identity, identity);
}

bool ProcessImpl::becomeWellKnown(const std::string& name, Node* context) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mStarted || !wire::validEndpointName(name)) return false;
    removeSocketsOfDeadProcesses();
    if (!bindListener(name, &mListen)) return false;
    mEndpoint = name;
    mContext = context;
    if (context != nullptr) context->pin();  // node 0 lives as long as the process
    return true;
}

void ProcessImpl::ensureStarted() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mStarted) return;
    if (!mListen.ok()) {
        removeSocketsOfDeadProcesses();
        mEndpoint = generatedEndpoint();
        if (!bindListener(mEndpoint, &mListen)) {
            fprintf(stderr, "ipc: cannot listen on %s: %s\n", endpointPath(mEndpoint).c_str(),
                    strerror(errno));
            abort();
        }
    }
    mSelf->endpoint = mEndpoint;
    gOwnSocket = endpointPath(mEndpoint);
    atexit(removeOwnSocket);
    mMonitorEpoll.reset(epoll_create1(EPOLL_CLOEXEC));
    mLoopEpoll.reset(epoll_create1(EPOLL_CLOEXEC));
    mDeathEvent.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE));
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = mDeathEvent.get();
    epoll_ctl(mLoopEpoll.get(), EPOLL_CTL_ADD, mDeathEvent.get(), &ev);
    mStarted = true;
    watch(mListen.get(), kListen, nullptr);
    std::thread([this] {
        pthread_setname_np(pthread_self(), "ipc-monitor");
        monitorLoop();
    }).detach();
}

const std::string& ProcessImpl::endpoint() {
    ensureStarted();
    return mEndpoint;
}

void ProcessImpl::watch(int fd, int kind, std::shared_ptr<void> owner) {
    const uint32_t serial = ++mWatchSerial;
    mWatches[fd] = Watch{serial, kind, std::move(owner)};
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.u64 = uint64_t{serial} << 32 | static_cast<uint32_t>(fd);
    epoll_ctl(mMonitorEpoll.get(), EPOLL_CTL_ADD, fd, &ev);
}

void ProcessImpl::unwatch(int fd) {
    epoll_ctl(mMonitorEpoll.get(), EPOLL_CTL_DEL, fd, nullptr);
    mWatches.erase(fd);
}

void ProcessImpl::setMonitorHook(std::function<void(int fd)> hook) {
    std::lock_guard<std::mutex> lock(mHookMutex);
    mMonitorHook = std::move(hook);
}

void ProcessImpl::monitorLoop() {
    for (;;) {
        epoll_event events[16];
        int n = epoll_wait(mMonitorEpoll.get(), events, 16, -1);
        for (int i = 0; i < n; ++i) {
            const int fd = static_cast<int>(events[i].data.u64 & 0xffffffffu);
            const auto serial = static_cast<uint32_t>(events[i].data.u64 >> 32);
            std::function<void(int)> hook;
            {
                std::lock_guard<std::mutex> lock(mHookMutex);
                hook = mMonitorHook;
            }
            if (hook) hook(fd);
            int kind;
            std::shared_ptr<void> owner;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                auto found = mWatches.find(fd);
                // Gone, or a later watch under the same number: not this event's.
                if (found == mWatches.end() || found->second.serial != serial) continue;
                kind = found->second.kind;
                owner = found->second.owner;
            }
            switch (kind) {
                case kListen: onAccepted(); break;
                case kPending: onHello(fd); break;
                case kControlIn: onControlFrame(fd); break;
                case kControlOut: peerDied(std::static_pointer_cast<Peer>(owner)); break;
            }
        }
    }
}

void ProcessImpl::onAccepted() {
    for (;;) {
        int fd = accept4(mListen.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // none left (or out of descriptors: the next event tries again)
        }
        auto pending = std::make_shared<Connection>();
        pending->fd.reset(fd);
        std::lock_guard<std::mutex> lock(mMutex);
        watch(fd, kPending, pending);
    }
}

void ProcessImpl::onHello(int fd) {
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mWatches.find(fd);
        if (found == mWatches.end()) return;
        connection = std::static_pointer_cast<Connection>(found->second.owner);
    }
    // Read without waiting for it to begin (the event may be stale), and nothing beyond it: the
    // connection changes hands after.
    wire::Frame hello;
    wire::FrameReader exact(false);
    wire::ReadResult result = exact.read(fd, &hello, false);
    if (result == wire::ReadResult::Pending) return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        unwatch(fd);  // the connection lives on in `connection`, or closes when dropped
    }
    if (result != wire::ReadResult::Ok ||
        hello.header.type != static_cast<uint8_t>(wire::FrameType::Hello) || !hello.fds.empty()) {
        return;
    }
    std::string name(hello.data.begin(), hello.data.end());
    if (!wire::validEndpointName(name) ||
        !wire::peerCredentials(fd, &connection->pid, &connection->uid) ||
        !endpointMatchesPid(name, connection->pid)) {
        return;
    }
    connection->peer = name;
    auto kind = static_cast<wire::ConnectionKind>(hello.header.code);
    if (kind == wire::ConnectionKind::Call) {
        // Every caller is watched, so that its death is seen and what it sent is let go of.
        std::shared_ptr<Peer> caller = ensurePeer(name);
        const ProcessId sender{name, connection->pid};
        if (caller->dead) {
            std::lock_guard<std::mutex> lock(mMutex);
            caller->pid = connection->pid;
            mDeadPeers.emplace(sender, caller);
        }
        addCallConnection(connection);
        if (caller->dead && mOneway.senderGone(sender)) senderFinished(sender);
    } else if (kind == wire::ConnectionKind::Control) {
        std::lock_guard<std::mutex> lock(mMutex);
        watch(fd, kControlIn, connection);
    }
}

void ProcessImpl::onControlFrame(int fd) {
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mWatches.find(fd);
        if (found == mWatches.end()) return;
        connection = std::static_pointer_cast<Connection>(found->second.owner);
    }
    readControl(fd, connection, false);
}

void ProcessImpl::readControl(int fd, const std::shared_ptr<Connection>& connection, bool all) {
    // Never waits for a frame to begin: an event may be stale, its frames read already by a
    // peer's death. Without `all`, the socket is read once (the monitor comes back while more is
    // there), and every frame that read brought is applied before the next event.
    do {
        wire::Frame frame;
        wire::ReadResult result = connection->reader.read(fd, &frame, false);
        if (result == wire::ReadResult::Pending) return;
        if (result != wire::ReadResult::Ok || !frame.fds.empty()) {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                unwatch(fd);
            }
            return;
        }
        applyControl(*connection, frame);
    } while (all || connection->reader.hasFrame());
}

void ProcessImpl::applyControl(const Connection& connection, wire::Frame& frame) {
    auto type = static_cast<wire::FrameType>(frame.header.type);
    if (type == wire::FrameType::Release) {
        std::shared_ptr<Holder> holder = holderOf(connection.peer, connection.pid);
        if (holder != nullptr) mExports.release(frame.header.node, *holder, frame.header.code);
    } else if (type == wire::FrameType::Acquire) {
        std::string named(frame.data.begin(), frame.data.end());
        if (!wire::validEndpointName(named) || named == mEndpoint) return;
        if (named == connection.peer && frame.header.token != 0) {
            std::shared_ptr<Holder> holder = holderOf(connection.peer, connection.pid);
            if (holder != nullptr) mExports.transitAnnounced(frame.header.node, *holder, frame.header.token);
            return;
        }
        // Handed on by the sender to a third process: watch the new holder, so that its
        // references go when it dies.
        std::shared_ptr<Peer> holder = ensurePeer(named);
        if (frame.header.token == 0) {
            mExports.credit(frame.header.node, *holder, frame.header.code);
        } else {
            mExports.handedOn(frame.header.node, *holder, {connection.peer, connection.pid},
                              frame.header.token);
        }
    } else if (type == wire::FrameType::Confirm) {
        std::shared_ptr<Holder> holder = holderOf(connection.peer, connection.pid);
        if (holder != nullptr) mExports.confirmed(*holder, frame.header.token);
    } else if (type == wire::FrameType::Pending || type == wire::FrameType::Finished) {
        ProcessId about{std::string(frame.data.begin(), frame.data.end()),
                        static_cast<pid_t>(frame.header.code)};
        if (!wire::validEndpointName(about.first)) return;
        if (type == wire::FrameType::Pending) {
            askedAbout(about, connection.peer);
        } else if (std::shared_ptr<Holder> holder = holderOf(connection.peer, connection.pid)) {
            mExports.allReadFrom(*holder, about);
        }
    }
}

void ProcessImpl::askedAbout(const ProcessId& sender, const std::string& asker) {
    // A connection of the dead sender may still wait to be taken in.
    takeInConnections();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto live = mPeers.find(sender.first);
        bool reading = mDeadPeers.count(sender) > 0 ||
                       (live != mPeers.end() && live->second->pid == sender.second);
        if (reading) {
            mAskers[sender].insert(asker);
            return;
        }
    }
    sendControl(ensurePeer(asker), wire::FrameType::Finished, 0,
                static_cast<uint32_t>(sender.second), sender.first);
}

std::shared_ptr<Peer> ProcessImpl::ensurePeer(const std::string& endpoint) {
    ensureStarted();
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mPeers.find(endpoint);
    if (found != mPeers.end() && !found->second->dead) return found->second;
    auto peer = std::make_shared<Peer>();
    peer->endpoint = endpoint;
    int fd = mGoneEndpoints.count(endpoint) != 0 ? -1 : wire::connectEndpoint(endpoint);
    if (fd < 0 || !wire::peerCredentials(fd, &peer->pid, &peer->uid) ||
        !wire::sendHello(fd, wire::ConnectionKind::Control, mEndpoint)) {
        if (fd >= 0) ::close(fd);
        peer->dead = true;
        peer->gone = true;  // never watched: nothing may be counted for it
        return peer;
    }
    peer->control.reset(fd);
    mPeers[endpoint] = peer;
    watch(fd, kControlOut, peer);
    return peer;
}

void ProcessImpl::sendControl(const std::shared_ptr<Peer>& peer, wire::FrameType type,
                              uint64_t node, uint32_t count, const std::string& holder,
                              uint64_t token) {
    if (peer->dead || count == 0) return;
    wire::Frame frame;
    frame.header.type = static_cast<uint8_t>(type);
    frame.header.node = node;
    frame.header.code = count;
    frame.header.token = token;
    frame.data.assign(holder.begin(), holder.end());
    std::lock_guard<std::mutex> lock(peer->writeMutex);
    if (peer->control.ok()) wire::writeFrame(peer->control.get(), frame);
}

std::shared_ptr<Holder> ProcessImpl::holderOf(const std::string& endpoint, pid_t pid) {
    if (endpoint == mEndpoint) return mSelf;
    {
        // Frames a peer wrote before it died are still read, and still its own.
        std::lock_guard<std::mutex> lock(mMutex);
        auto dead = mDeadPeers.find({endpoint, pid});
        if (dead != mDeadPeers.end()) return dead->second;
    }
    // Watched from its first frame on, so that a release read before the credit it answers
    // still counts, and its death is seen.
    std::shared_ptr<Peer> peer = ensurePeer(endpoint);
    if (peer->dead || peer->pid != pid) return nullptr;
    return peer;
}

void ProcessImpl::peerDied(const std::shared_ptr<Peer>& peer) {
    // Remotes are released outside the lock: their destructor takes it.
    std::vector<std::shared_ptr<RemoteNode>> remotes;
    const ProcessId sender{peer->endpoint, peer->pid};
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (peer->dead.exchange(true)) return;
        if (endpointPid(peer->endpoint) > 0) mGoneEndpoints.insert(peer->endpoint);
        auto found = mPeers.find(peer->endpoint);
        if (found != mPeers.end() && found->second == peer) mPeers.erase(found);
        mDeadPeers[sender] = peer;
        unwatch(peer->control.get());
        for (auto& [key, weak] : mRemotes) {
            if (key.first == peer->endpoint) remotes.push_back(weak.lock());
        }
    }
    {
        std::lock_guard<std::mutex> lock(peer->writeMutex);
        peer->control.reset();
    }
    // The credits it sent for references it handed on count before its own go; its messages
    // still on their way keep their nodes until read.
    drainFrom(peer->endpoint);
    mExports.holderDied(*peer);
    // Those it handed nodes on to tell when they have read all it sent them.
    for (const std::string& holder : mExports.unconfirmedFrom(sender)) {
        sendControl(ensurePeer(holder), wire::FrameType::Pending, 0,
                    static_cast<uint32_t>(sender.second), sender.first);
    }
    if (mOneway.senderGone(sender)) senderFinished(sender);
    std::vector<std::function<void()>> notices;
    for (auto& remote : remotes) {
        if (remote != nullptr && remote->peer() == peer) remote->died(&notices);
    }
    remotes.clear();  // a released remote of a dead peer sends nothing
    deliverDeaths(std::move(notices));
}

void ProcessImpl::senderFinished(const ProcessId& sender) {
    std::shared_ptr<Peer> peer;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto dead = mDeadPeers.find(sender);
        if (dead == mDeadPeers.end()) return;
        dead->second->incomingDone = true;
        peer = dead->second;
    }
    finishIfRead(peer);
}

void ProcessImpl::finishIfRead(const std::shared_ptr<Peer>& peer) {
    const ProcessId sender{peer->endpoint, peer->pid};
    std::set<std::string> askers;
    {
        // Its replies to calls still waiting are yet to be read.
        std::lock_guard<std::mutex> lock(mMutex);
        auto dead = mDeadPeers.find(sender);
        if (dead == mDeadPeers.end() || dead->second != peer || !peer->incomingDone ||
            peer->calling.load() > 0) {
            return;
        }
        mDeadPeers.erase(dead);
        auto asked = mAskers.find(sender);
        if (asked != mAskers.end()) {
            askers.swap(asked->second);
            mAskers.erase(asked);
        }
    }
    mExports.holderFinished(*peer);
    for (const std::string& asker : askers) {
        sendControl(ensurePeer(asker), wire::FrameType::Finished, 0,
                    static_cast<uint32_t>(sender.second), sender.first);
    }
}

void ProcessImpl::takeInConnections() {
    onAccepted();
    std::vector<int> pending;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& [fd, watched] : mWatches) {
            if (watched.kind == kPending) pending.push_back(fd);
        }
    }
    for (int fd : pending) onHello(fd);
}

void ProcessImpl::drainFrom(const std::string& endpoint) {
    // Whatever a process wrote before it died is in this process's sockets by now: connections
    // still waiting to be accepted, their hellos, and the frames on its control connections.
    takeInConnections();
    std::vector<std::pair<int, std::shared_ptr<Connection>>> streams;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& [fd, watched] : mWatches) {
            if (watched.kind != kControlIn) continue;
            auto connection = std::static_pointer_cast<Connection>(watched.owner);
            if (connection->peer == endpoint) streams.emplace_back(fd, connection);
        }
    }
    for (auto& [fd, connection] : streams) readControl(fd, connection, true);
}

std::shared_ptr<RemoteNode> ProcessImpl::remoteFor(const std::string& endpoint, uint64_t id,
                                                   bool counted) {
    std::shared_ptr<Peer> peer = ensurePeer(endpoint);
    std::shared_ptr<RemoteNode> remote;
    std::shared_ptr<RemoteNode> stale;  // released outside the lock: its destructor takes it
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto& slot = mRemotes[{endpoint, id}];
        remote = slot.lock();
        if (remote == nullptr || remote->peer() != peer) {
            stale = std::move(remote);
            remote = std::make_shared<RemoteNode>(*this, peer, id);
            slot = remote;
        }
    }
    if (counted) remote->addAcquired();
    if (peer->dead) {
        std::vector<std::function<void()>> none;
        remote->died(&none);
    }
    return remote;
}

void ProcessImpl::forgetRemote(const std::string& endpoint, uint64_t id, const RemoteNode* remote) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mRemotes.find({endpoint, id});
    if (found != mRemotes.end() && found->second.expired()) mRemotes.erase(found);
}

std::shared_ptr<Remote> ProcessImpl::wellKnown(const std::string& name) {
    if (!wire::validEndpointName(name)) return nullptr;
    std::shared_ptr<RemoteNode> remote = remoteFor(name, 0, false);
    return remote->isAlive() ? remote : nullptr;
}

std::shared_ptr<Remote> ProcessImpl::loopback(Node* node) {
    ensureStarted();
    return std::make_shared<LoopbackRemote>(*this, node);
}

}  // namespace tvhost::ipc
