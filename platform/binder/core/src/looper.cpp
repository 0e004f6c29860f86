// Binder threads and calls: the pool that serves incoming calls and death notices, and the
// calling side, which serves calls nested into its own wait on the waiting thread.
#define LOG_TAG "ipc"

#include "process_impl.h"

#include <cstdio>

#include <log/log.h>

#include <pthread.h>
#include <sys/epoll.h>

namespace tvhost::ipc {

namespace {

// One-shot: after one event the socket stays silent until it is armed again with EPOLL_CTL_MOD, so
// two loopers never read the same connection at once. Data that came in meanwhile is reported on
// rearming.
void armOneShot(int epoll, int fd, int op) {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    ev.data.fd = fd;
    epoll_ctl(epoll, op, fd, &ev);
}

}  // namespace

// Picks the connection for a call, or returns null when the peer cannot be reached. Outgoing
// connections belong to the calling thread, so a reply read on one can only answer that thread's
// call. `stacked` marks a connection borrowed from the serving stack.
std::shared_ptr<Connection> ProcessImpl::routeTo(const std::shared_ptr<Peer>& peer, bool oneway,
                                                 bool* stacked) {
    ThreadState& thread = ThreadState::self();
    // A call back into a process that is waiting on this thread goes down the connection it
    // waits on, so that its waiting thread serves it. Oneway calls queue like any other.
    if (!oneway) {
        // Innermost first: if this thread serves A, then B, then A again, a call to A takes the
        // last connection, where A's deepest waiting call is reading.
        for (auto it = thread.serving.rbegin(); it != thread.serving.rend(); ++it) {
            if ((*it)->peer == peer->endpoint) {
                *stacked = true;
                return *it;
            }
        }
    }
    *stacked = false;
    auto found = thread.outgoing.find(peer->endpoint);
    if (found != thread.outgoing.end()) {
        // Compares the Peer object, not the name: a well-known endpoint that died and came back
        // has a new Peer, and the cached socket still leads to the old process.
        if (found->second.peer == peer) return found->second.connection;
        thread.outgoing.erase(found);  // to an earlier process under the same name
    }
    auto connection = std::make_shared<Connection>();
    connection->fd.reset(wire::connectEndpoint(peer->endpoint));
    connection->peer = peer->endpoint;
    // The hello must be the first frame, because the accepting side learns from it who connects
    // and for what. The connection is cached only after all three steps succeed, so a failure
    // leaves no entry behind.
    if (!connection->fd.ok() ||
        !wire::peerCredentials(connection->fd.get(), &connection->pid, &connection->uid) ||
        !wire::sendHello(connection->fd.get(), wire::ConnectionKind::Call, mEndpoint)) {
        return nullptr;
    }
    thread.outgoing[peer->endpoint] = {peer, connection};
    return connection;
}

int32_t ProcessImpl::call(const std::shared_ptr<Peer>& peer, uint64_t node, uint32_t code,
                          Message& data, Message* reply, uint32_t flags) {
    ensureStarted();
    // A reply a dead peer wrote is still read: until then, its death is not over here.
    struct Calling {
        ProcessImpl& process;
        const std::shared_ptr<Peer>& peer;
        explicit Calling(ProcessImpl& p, const std::shared_ptr<Peer>& to) : process(p), peer(to) {
            ++peer->calling;
        }
        ~Calling() {
            // While calls are counted, finishIfRead leaves a dead peer alone, so the last call to
            // end has to try again.
            if (--peer->calling == 0 && peer->dead) process.finishIfRead(peer);
        }
    } calling(*this, peer);
    const bool oneway = (flags & kFlagOneway) != 0;
    bool stacked = false;
    std::shared_ptr<Connection> connection = routeTo(peer, oneway, &stacked);
    if (connection == nullptr) return kDeadObject;
    // Makes this thread's next call connect anew after the stream broke or lost its frame order. A
    // stacked connection is left alone, since it is not in `outgoing` and the thread serving it
    // still uses it.
    auto drop = [&] {
        if (!stacked) ThreadState::self().outgoing.erase(peer->endpoint);
    };
    wire::Frame frame;
    // Encoded before anything is sent, so a failure here uses up no sequence number and leaves the
    // connection usable.
    int32_t status = encode(data, peer->endpoint, &frame);
    if (status != kOk) return status;
    frame.header.type = static_cast<uint8_t>(wire::FrameType::Transaction);
    frame.header.node = node;
    frame.header.code = code;
    frame.header.flags = flags;
    // Node 0 needs no such reference: its process pins it for good.
    if (oneway && node != 0) {
        // Nothing waits for a oneway call, so our release of the node may overtake it; a
        // reference for the call, counted ahead of that release on the control stream, keeps
        // the node until the owner has read the call.
        frame.header.token = nextTransitToken();
        sendControl(peer, wire::FrameType::Acquire, node, 1, mEndpoint, frame.header.token);
    }
    if (oneway) {
        std::lock_guard<std::mutex> lock(peer->onewayMutex);
        // The count moves on only after the write succeeds. If it stands at 4 and the write of
        // call 5 fails, the next call is 5 again, and the receiver does not wait for a number that
        // never comes.
        frame.header.sequence = peer->onewaySent + 1;
        if (!wire::writeFrame(connection->fd.get(), frame)) {
            drop();
            return kDeadObject;
        }
        ++peer->onewaySent;
        return kOk;
    }
    if (!wire::writeFrame(connection->fd.get(), frame)) {
        drop();
        return kDeadObject;
    }
    // Calls and replies nest strictly on this connection: each nested call is answered by
    // serveFrame before the next frame is read, so the first Reply seen here belongs to this call.
    for (;;) {
        wire::Frame in;
        if (connection->reader.read(connection->fd.get(), &in) != wire::ReadResult::Ok) {
            drop();
            return kDeadObject;
        }
        auto type = static_cast<wire::FrameType>(in.header.type);
        if (type == wire::FrameType::Transaction) {
            serveFrame(connection, in);  // nested: the called process calls back
            continue;
        }
        if (type != wire::FrameType::Reply) {
            drop();
            return kFailedTransaction;
        }
        if (in.header.status != kOk) {
            if (reply != nullptr) reply->clear();
            return in.header.status;
        }
        // Read even when the caller wants no reply, so that the references in it are let go.
        Message unwanted;
        status = decode(in, peer->endpoint, connection->pid, reply != nullptr ? reply : &unwanted);
        return status == kOk ? kOk : kFailedTransaction;
    }
}

// Serves one call, from a looper or from a thread waiting in call(). A two-way call runs here and
// is answered on the same connection; a oneway call goes to mOneway, which decides when and on
// which thread it runs.
void ProcessImpl::serveFrame(const std::shared_ptr<Connection>& connection, wire::Frame& frame) {
    const wire::Header header = frame.header;
    const bool oneway = (header.flags & kFlagOneway) != 0;
    // Pins the node before transitArrived below settles the reference that kept it for the
    // journey; in the other order the node could go before it is called.
    NodeRef node = header.node == 0 ? NodeRef(mContext) : mExports.lookup(header.node);
    Message data;
    Message reply;
    if (header.token != 0 && header.node != 0) {
        std::shared_ptr<Holder> holder = holderOf(connection->peer, connection->pid);
        if (holder != nullptr) mExports.transitArrived(header.node, *holder, header.token);
    }
    // Decoded even when the node is gone, so that the references carried in the data are still
    // taken in and let go.
    int32_t status = decode(frame, connection->peer, connection->pid, &data);
    if (status == kOk && !node) status = kDeadObject;
    const CallingIdentity caller{connection->pid, connection->uid};
    if (oneway) {
        OnewayCall call;
        if (status == kOk) {
            call = OnewayCall{std::move(node), header.code, header.flags, std::move(data), caller};
        } else {
            // Nobody waits for a oneway call to learn of it; it must not go unseen.
            ALOGE("oneway call %u to node %llu from %s (pid %d) dropped: %s", header.code,
                  static_cast<unsigned long long>(header.node), connection->peer.c_str(),
                  static_cast<int>(connection->pid),
                  status == kDeadObject ? "no such node" : "malformed objects");
        }
        // Even a dropped call takes its turn, so that the sender's later calls do not wait for it.
        mOneway.arrived({connection->peer, connection->pid}, header.sequence, std::move(call));
        return;
    }
    ThreadState& thread = ThreadState::self();
    // Saved and restored because calls nest on one thread: while serving pid 100 it may call pid
    // 200 and be called back, seeing 200 during that call and 100 again after it.
    CallingIdentity previous = std::exchange(thread.identity, caller);
    if (status == kOk) {
        // Lets routeTo find this connection when onTransact calls back into the caller.
        thread.serving.push_back(connection);
        status = node.get()->onTransact(header.code, data, &reply, header.flags);
        thread.serving.pop_back();
    }
    thread.identity = previous;
    wire::Frame out;
    if (status == kOk) status = encode(reply, connection->peer, &out);
    // An error goes out with a fresh frame, so nothing half encoded travels with it.
    if (status != kOk) out = wire::Frame{};
    out.header.type = static_cast<uint8_t>(wire::FrameType::Reply);
    out.header.status = status;
    wire::writeFrame(connection->fd.get(), out);
}

void ProcessImpl::addCallConnection(std::shared_ptr<Connection> connection) {
    std::lock_guard<std::mutex> lock(mLoopMutex);
    int fd = connection->fd.get();
    // Counted before the socket is armed: otherwise a looper could read a call from a sender
    // mOneway does not know, and run it without waiting for earlier numbers.
    mOneway.opened({connection->peer, connection->pid});
    mCallConnections[fd] = std::move(connection);
    armOneShot(mLoopEpoll.get(), fd, EPOLL_CTL_ADD);
}

void ProcessImpl::closeCallConnection(const std::shared_ptr<Connection>& connection) {
    {
        std::lock_guard<std::mutex> lock(mLoopMutex);
        epoll_ctl(mLoopEpoll.get(), EPOLL_CTL_DEL, connection->fd.get(), nullptr);
        mCallConnections.erase(connection->fd.get());
    }
    const ProcessId sender{connection->peer, connection->pid};
    // Outside mLoopMutex, because closing a dead sender's last connection may run its waiting
    // calls on this thread.
    if (mOneway.closed(sender)) senderFinished(sender);
}

void ProcessImpl::serveLoop() {
    mLoopers.fetch_add(1);
    for (;;) {
        mIdle.fetch_add(1);
        epoll_event event{};
        int n = epoll_wait(mLoopEpoll.get(), &event, 1, -1);
        mIdle.fetch_sub(1);
        if (n <= 0) continue;
        if (event.data.fd == mDeathEvent.get()) {
            uint64_t one;
            // The eventfd is a non-blocking semaphore, so each read takes one notice's worth.
            // Several loopers may wake for one notice; those that come too late fail the read and
            // wait again.
            if (read(mDeathEvent.get(), &one, sizeof one) != sizeof one) continue;
            std::function<void()> notice;
            {
                std::lock_guard<std::mutex> lock(mLoopMutex);
                if (mLoopNotices.empty()) continue;
                notice = std::move(mLoopNotices.front());
                mLoopNotices.pop_front();
            }
            notice();
            continue;
        }
        std::shared_ptr<Connection> connection;
        {
            std::lock_guard<std::mutex> lock(mLoopMutex);
            auto found = mCallConnections.find(event.data.fd);
            if (found == mCallConnections.end()) continue;
            connection = found->second;
        }
        // Done before serving, as this thread may now be busy for long and no other may be
        // waiting.
        maybeSpawn();
        // Frames that came in with the one read are served before the socket is watched again.
        bool open = true;
        do {
            wire::Frame frame;
            if (connection->reader.read(connection->fd.get(), &frame) != wire::ReadResult::Ok ||
                frame.header.type != static_cast<uint8_t>(wire::FrameType::Transaction)) {
                closeCallConnection(connection);  // a broken or lying peer loses only its connection
                open = false;
                break;
            }
            serveFrame(connection, frame);
        } while (connection->reader.hasFrame());
        // Armed only after the last frame is served, since a handler calling back to this peer
        // reads the same socket on this thread.
        if (open) armOneShot(mLoopEpoll.get(), connection->fd.get(), EPOLL_CTL_MOD);
    }
}

void ProcessImpl::maybeSpawn() {
    if (!mPoolStarted || mIdle.load() > 0) return;
    size_t spawned = mSpawned.load();
    while (spawned < mMaxThreads.load()) {
        // With 14 spawned and a limit of 15, one of two racing threads moves the count to 15; the
        // other's failed exchange reloads 15 and ends its loop. The looper from startThreadPool is
        // not counted.
        if (mSpawned.compare_exchange_weak(spawned, spawned + 1)) {
            spawnLooper();
            return;
        }
    }
}

void ProcessImpl::spawnLooper() {
    static std::atomic<int> sequence{0};
    int number = ++sequence;
    std::thread([this, number] {
        char name[16];
        // Thread names hold 15 characters and a terminator: pid 1234567 and number 10 give
        // "binder:34567_A".
        snprintf(name, sizeof name, "binder:%d_%X", static_cast<int>(getpid()) % 100000, number);
        pthread_setname_np(pthread_self(), name);
        serveLoop();
    }).detach();
}

void ProcessImpl::setMaxThreads(size_t count) {
    // Lowering the limit stops no running looper; it only holds back new ones.
    mMaxThreads = count;
}

size_t ProcessImpl::maxThreads() const {
    return mMaxThreads;
}

void ProcessImpl::startThreadPool() {
    ensureStarted();
    if (!mPoolStarted.exchange(true)) spawnLooper();
}

void ProcessImpl::joinThreadPool() {
    ensureStarted();
    serveLoop();
}

// Hands notices to the loopers once any thread has entered serveLoop, otherwise to a thread of
// their own, so a process without a pool still hears of deaths.
void ProcessImpl::deliverDeaths(std::vector<std::function<void()>> notices) {
    if (notices.empty()) return;
    if (mLoopers.load() > 0) {
        {
            // Queued before the eventfd is raised, or a looper could use up a count and find no
            // notice.
            std::lock_guard<std::mutex> lock(mLoopMutex);
            for (auto& notice : notices) mLoopNotices.push_back(std::move(notice));
        }
        uint64_t count = notices.size();
        if (write(mDeathEvent.get(), &count, sizeof count) != sizeof count) {
            perror("ipc: death notice");
        }
        return;
    }
    std::lock_guard<std::mutex> lock(mNotifierMutex);
    for (auto& notice : notices) mNotifierQueue.push_back(std::move(notice));
    if (!mNotifierRunning) {
        mNotifierRunning = true;
        std::thread([this] {
            pthread_setname_np(pthread_self(), "ipc-deaths");
            notifierLoop();
        }).detach();
    }
    mNotifierWake.notify_one();
}

void ProcessImpl::notifierLoop() {
    std::unique_lock<std::mutex> lock(mNotifierMutex);
    for (;;) {
        mNotifierWake.wait(lock, [this] { return !mNotifierQueue.empty(); });
        std::function<void()> notice = std::move(mNotifierQueue.front());
        mNotifierQueue.pop_front();
        // Unlocked while the notice runs, so that it or others can queue more meanwhile.
        lock.unlock();
        notice();
        lock.lock();
    }
}

}  // namespace tvhost::ipc
