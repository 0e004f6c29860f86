// The transport's process state, shared by its parts: endpoint and monitor (process.cpp), the
// binder threads (looper.cpp), marshalling (codec.cpp) and references to remote nodes (remote.cpp).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>

#include "exports.h"
#include "oneway.h"
#include "wire.h"

namespace tvhost::ipc {

// One socket to a peer process carrying calls (both ways, for nested calls) or control frames.
struct Connection {
    UniqueFd fd;
    wire::FrameReader reader;  // calls only; hello and control frames are read exactly
    std::string peer;  // the other side's endpoint name
    pid_t pid = 0;
    uid_t uid = 0;
};

// What this process knows of another one. Its own control connection to the peer is watched for
// hang-up, which is how the peer's death is noticed (`dead`). Every reference the peer holds to a
// node of this process is counted for this object.
struct Peer : Holder {
    std::atomic<bool> dead{false};
    UniqueFd control;
    std::mutex writeMutex;
    pid_t pid = 0;
    uid_t uid = 0;
    // Oneway calls to the peer are numbered from 1 under this lock, each with its write.
    std::mutex onewayMutex;
    uint64_t onewaySent = 0;
    // Once dead: all it sent on its connections to this process has been read (under the
    // process's lock), and the calls to it that still wait for their replies.
    bool incomingDone = false;
    std::atomic<int> calling{0};
};

class RemoteNode;

class ProcessImpl : public Process {
  public:
    bool becomeWellKnown(const std::string& name, Node* context) override;
    std::shared_ptr<Remote> wellKnown(const std::string& name) override;
    std::shared_ptr<Remote> loopback(Node* node) override;
    void setMaxThreads(size_t count) override;
    size_t maxThreads() const override;
    void startThreadPool() override;
    bool threadPoolStarted() const override { return mPoolStarted; }
    void joinThreadPool() override;
    const std::string& endpoint() override;
    size_t exportedNodes() override { return mExports.size(); }

    // process.cpp
    void ensureStarted();
    std::shared_ptr<Peer> ensurePeer(const std::string& endpoint);
    // Who counts for references held by the process at `endpoint` of `pid`: this process's own
    // holder, or the peer under that name when it is that process and alive; else null (nothing
    // is counted for it).
    std::shared_ptr<Holder> holderOf(const std::string& endpoint, pid_t pid);
    void sendControl(const std::shared_ptr<Peer>& peer, wire::FrameType type, uint64_t node,
                     uint32_t count, const std::string& holder, uint64_t token = 0);
    uint64_t nextTransitToken();
    void forgetRemote(const std::string& endpoint, uint64_t id, const RemoteNode* remote);

    // codec.cpp: `dest` is the endpoint the frame goes to, `sender` (of `senderPid`) the one it
    // came from. A frame that cannot be sent is refused before any reference is counted.
    int32_t encode(const Message& message, const std::string& dest, wire::Frame* frame);
    int32_t decode(wire::Frame& frame, const std::string& sender, pid_t senderPid, Message* message);

    // looper.cpp
    int32_t call(const std::shared_ptr<Peer>& peer, uint64_t node, uint32_t code, Message& data,
                 Message* reply, uint32_t flags);
    void addCallConnection(std::shared_ptr<Connection> connection);
    void deliverDeaths(std::vector<std::function<void()>> notices);

    // Called on the monitor thread with the descriptor of each event it has waited for, before the
    // event is handled; tests order the monitor's steps against their own with it.
    void setMonitorHook(std::function<void(int fd)> hook);

  private:
    // process.cpp
    void monitorLoop();
    void onHello(int fd);
    void onAccepted();
    void onControlFrame(int fd);
    // Applies what a control connection brought: one read's worth, or all that is there.
    void readControl(int fd, const std::shared_ptr<Connection>& connection, bool all);
    void applyControl(const Connection& connection, wire::Frame& frame);
    void peerDied(const std::shared_ptr<Peer>& peer);
    // Reads everything a dead peer wrote to this process before it died.
    void drainFrom(const std::string& endpoint);
    // Nothing more comes on the connections of a dead sender; once the replies of calls to it
    // are read too, what its messages still held goes and those who asked are told.
    void senderFinished(const ProcessId& sender);
    void finishIfRead(const std::shared_ptr<Peer>& peer);
    // Accepts waiting connections and reads the hellos that have come.
    void takeInConnections();
    // `asker` wants to know when all the dead `sender` sent here has been read.
    void askedAbout(const ProcessId& sender, const std::string& asker);
    void watch(int fd, int kind, std::shared_ptr<void> owner);
    void unwatch(int fd);
    std::shared_ptr<RemoteNode> remoteFor(const std::string& endpoint, uint64_t id, bool counted);

    // looper.cpp
    void serveLoop();
    void serveFrame(const std::shared_ptr<Connection>& connection, wire::Frame& frame);
    std::shared_ptr<Connection> routeTo(const std::shared_ptr<Peer>& peer, bool oneway, bool* stacked);
    void closeCallConnection(const std::shared_ptr<Connection>& connection);
    void maybeSpawn();
    void spawnLooper();
    void notifierLoop();

    friend class RemoteNode;
    friend class LoopbackRemote;

    std::mutex mMutex;  // endpoint set-up, peers, remotes, monitor watches
    bool mStarted = false;
    std::string mEndpoint;
    Node* mContext = nullptr;
    UniqueFd mListen;
    UniqueFd mMonitorEpoll;
    // A watch is named in its events by its descriptor and its serial: handling one event can
    // close the descriptor of another waiting in the same turn, and a socket opened meanwhile can
    // take the number; that event is then no longer the watch's under that number.
    struct Watch {
        uint32_t serial;
        int kind;
        std::shared_ptr<void> owner;
    };
    std::map<int, Watch> mWatches;
    uint32_t mWatchSerial = 0;
    std::map<std::string, std::shared_ptr<Peer>> mPeers;
    std::map<std::pair<std::string, uint64_t>, std::weak_ptr<RemoteNode>> mRemotes;
    // Dead peers whose frames may still be read, by endpoint and pid, and who waits to hear
    // that they have been.
    std::map<ProcessId, std::shared_ptr<Peer>> mDeadPeers;
    std::map<ProcessId, std::set<std::string>> mAskers;
    // Generated endpoints seen to die. Their names are never served again, but a dying process's
    // socket can still take a connection for a moment after its death was seen here.
    std::set<std::string> mGoneEndpoints;
    std::mutex mHookMutex;
    std::function<void(int fd)> mMonitorHook;
    Exports mExports;
    std::shared_ptr<Holder> mSelf = std::make_shared<Holder>();  // loopback references
    OnewayOrder mOneway;

    // Binder threads.
    UniqueFd mLoopEpoll;
    UniqueFd mDeathEvent;
    std::mutex mLoopMutex;
    std::map<int, std::shared_ptr<Connection>> mCallConnections;
    std::deque<std::function<void()>> mLoopNotices;
    std::atomic<size_t> mMaxThreads{15};
    std::atomic<size_t> mSpawned{0};
    std::atomic<size_t> mLoopers{0};
    std::atomic<size_t> mIdle{0};
    std::atomic<bool> mPoolStarted{false};

    // Death notices for a process that serves no pool.
    std::mutex mNotifierMutex;
    std::condition_variable mNotifierWake;
    std::deque<std::function<void()>> mNotifierQueue;
    bool mNotifierRunning = false;
};

ProcessImpl& processImpl();

// A node of another process.
class RemoteNode : public Remote {
  public:
    RemoteNode(ProcessImpl& process, std::shared_ptr<Peer> peer, uint64_t id)
        : mProcess(process), mPeer(std::move(peer)), mId(id) {}
    ~RemoteNode() override;

    int32_t transact(uint32_t code, Message& data, Message* reply, uint32_t flags) override;
    bool isAlive() const override;
    int32_t linkToDeath(const std::shared_ptr<DeathRecipient>& recipient) override;
    int32_t unlinkToDeath(const std::shared_ptr<DeathRecipient>& recipient) override;
    const std::string& endpoint() const override { return mPeer->endpoint; }
    pid_t pid() const override { return mPeer->pid; }

    uint64_t id() const { return mId; }
    const std::shared_ptr<Peer>& peer() const { return mPeer; }
    void addAcquired() { mAcquired.fetch_add(1); }
    // Marks it dead and hands out the notices it owes.
    void died(std::vector<std::function<void()>>* notices);

  private:
    ProcessImpl& mProcess;
    std::shared_ptr<Peer> mPeer;
    uint64_t mId;
    std::atomic<uint32_t> mAcquired{0};  // references the owner counts for this process
    mutable std::mutex mMutex;
    bool mDied = false;
    std::vector<std::shared_ptr<DeathRecipient>> mRecipients;
};

// A node of this process reached through the whole marshalling path.
class LoopbackRemote : public Remote {
  public:
    LoopbackRemote(ProcessImpl& process, Node* node) : mProcess(process), mNode(node) {}

    int32_t transact(uint32_t code, Message& data, Message* reply, uint32_t flags) override;
    bool isAlive() const override { return true; }
    int32_t linkToDeath(const std::shared_ptr<DeathRecipient>&) override { return kOk; }
    int32_t unlinkToDeath(const std::shared_ptr<DeathRecipient>&) override { return kOk; }
    const std::string& endpoint() const override { return mProcess.endpoint(); }
    pid_t pid() const override { return getpid(); }
    Node* node() const { return mNode.get(); }

  private:
    ProcessImpl& mProcess;
    NodeRef mNode;
};

// Per-thread state: the caller being served and the calls this thread serves, innermost last.
struct ThreadState {
    CallingIdentity identity{getpid(), getuid()};
    std::vector<std::shared_ptr<Connection>> serving;  // two-way calls in progress
    struct Outgoing {
        std::shared_ptr<Peer> peer;  // the process instance the connection reached
        std::shared_ptr<Connection> connection;
    };
    std::map<std::string, Outgoing> outgoing;
    static ThreadState& self();
};

}  // namespace tvhost::ipc
