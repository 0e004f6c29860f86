// The transport under load: binders of this process and of an owner child handed to peer
// processes, on to third ones and back, called oneway and two-way by their holders, dropped and
// taken again, while peers are killed and replaced. No call to a binder its caller holds may be
// lost or refused, each stream of oneway calls arrives whole and in order, and once every holder
// has let go or died the owners export nothing.
//
// It runs for IPC_STRESS_SECONDS (3 by default); set it higher for a soak.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>
#include <tvhost/testing.h>

#include "ipc_test_process.h"
#include "ipc_test_protocol.h"

using namespace tvhost::ipc;
using ipctest::getInt;
using ipctest::ints;
using ipctest::putInt;
using ipctest::ServerProcess;
using tvhost::testing::waitFor;

namespace {

constexpr int kPeers = 3;
constexpr int kWorkers = 4;
constexpr int kOnewaysPerRound = 24;
constexpr int kTwoWaysPerRound = 4;
// Peers are killed at this pace of finished rounds, so that most rounds run to their end.
constexpr int kRoundsBetweenKills = 12;

int stressSeconds() {
    const char* text = getenv("IPC_STRESS_SECONDS");
    int seconds = text != nullptr ? atoi(text) : 0;
    return seconds > 0 ? seconds : 3;
}


std::vector<int32_t> allInts(const Message& m) {
    std::vector<int32_t> out;
    for (size_t i = 0; i * sizeof(int32_t) < m.data.size(); ++i) out.push_back(getInt(m, i));
    return out;
}

std::vector<int32_t> oneTo(int32_t count) {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= count; ++i) out.push_back(i);
    return out;
}

// The peers now alive; the killer replaces them one at a time.
class PeerSet {
  public:
    PeerSet() {
        for (int i = 0; i < kPeers; ++i) mPeers.push_back(std::make_shared<ServerProcess>());
    }
    std::vector<std::shared_ptr<ServerProcess>> snapshot() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPeers;
    }
    // Kills one peer (its references go with it) and starts another in its place.
    void replace(size_t index, const std::shared_ptr<Remote>& pacer) {
        std::shared_ptr<ServerProcess> fresh = std::make_shared<ServerProcess>();
        giveTo(*fresh, ipctest::kPacerSlot, Object::ofRemote(0, pacer));
        std::shared_ptr<ServerProcess> old;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            old = std::exchange(mPeers[index % mPeers.size()], fresh);
        }
        old->kill();
    }
    static int32_t giveTo(ServerProcess& peer, int32_t slot, Object object) {
        Message request = ints({slot});
        request.objects.push_back(std::move(object));
        Message reply;
        return peer.remote()->transact(ipctest::kKeep, request, &reply, 0);
    }

  private:
    std::mutex mMutex;
    std::vector<std::shared_ptr<ServerProcess>> mPeers;
};

// What went wrong, for the report; a round whose peer was killed is not a fault.
struct Faults {
    std::mutex mutex;
    std::vector<std::string> lines;
    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        if (lines.size() < 20) lines.push_back(line);
    }
};

// Rounds finished, for the killer to keep its pace by.
struct Progress {
    std::mutex mutex;
    std::condition_variable changed;
    int rounds = 0;
    bool over = false;
    void roundDone() {
        std::lock_guard<std::mutex> lock(mutex);
        ++rounds;
        changed.notify_all();
    }
    void finish() {
        std::lock_guard<std::mutex> lock(mutex);
        over = true;
        changed.notify_all();
    }
    // False once the run is over.
    bool waitForRounds(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return over || rounds >= count; });
        return !over;
    }
};

// One stream of oneway calls to one node, checked once the run is over.
struct Stream {
    int32_t id;
    bool whole;  // every call was sent (its holder lived through the round)
    std::function<std::vector<int32_t>()> received;
};

class Worker {
  public:
    Worker(int index, PeerSet& peers, ServerProcess& owner, Faults& faults)
        : mIndex(index), mPeers(peers), mOwner(owner), mFaults(faults), mRandom(1000 + index) {
        // A node of the owner child, this worker's to pass around as well.
        Message request = ints({mIndex});
        Message reply;
        if (mOwner.remote()->transact(ipctest::kMakeTally, request, &reply, 0) == kOk &&
            !reply.objects.empty() && reply.objects[0].kind == Object::Kind::Remote) {
            mOwnerTally = reply.objects[0].remote;
        }
    }

    void runUntil(std::chrono::steady_clock::time_point end, Progress* progress) {
        if (mOwnerTally == nullptr) {
            mFaults.add("the owner made no node");
            return;
        }
        while (std::chrono::steady_clock::now() < end) {
            round();
            progress->roundDone();
        }
        mOwnerTally.reset();  // this process lets go of the owner's node too
    }

    std::vector<Stream>& streams() { return mStreams; }
    ipctest::Tally& tally() { return mTally; }

  private:
    // Gives a node to one peer, perhaps on to another that becomes its only holder, has the holder
    // call it both ways, perhaps hand it back, and lets go of it.
    void round() {
        const int32_t stream = ++mRound;
        const bool mine = mRound % 2 == 1;
        auto peers = mPeers.snapshot();
        std::shuffle(peers.begin(), peers.end(), mRandom);
        ServerProcess& first = *peers[0];
        ServerProcess& second = *peers[1];
        const int32_t slot = mIndex;
        Object node = mine ? Object::ofLocal(0, &mTally) : Object::ofRemote(0, mOwnerTally);

        Stream record{stream, false, nullptr};
        if (mine) {
            record.received = [this, stream] { return mTally.numbers(stream); };
        } else {
            record.received = [this, stream] { return ownerNumbers(stream); };
        }
        bool whole = [&] {
            if (!expect(first, PeerSet::giveTo(first, slot, std::move(node)), "keep")) return false;
            ServerProcess* holder = &first;
            if (coin()) {
                // On to a third process, which then holds it alone.
                Message pass = ints({slot, slot});
                pass.objects.push_back(Object::ofRemote(0, second.remote()));
                if (!answered(first, ipctest::kPassOn, std::move(pass), "pass on", &second)) {
                    return false;
                }
                if (!expect(first, call(first, ipctest::kForget, ints({slot})), "forget")) return false;
                holder = &second;
            }
            if (!answered(*holder, ipctest::kSendOneways, ints({slot, stream, kOnewaysPerRound}),
                          "oneway calls")) {
                return false;
            }
            if (!answered(*holder, ipctest::kCallTwoWays, ints({slot, kTwoWaysPerRound}), "two-way calls")) {
                return false;
            }
            if (coin() && !givenBack(*holder, slot, mine)) return false;
            if (!mine && coin()) {
                // Back to its owner, through the holder.
                Message pass = ints({slot, 100 + slot});
                pass.objects.push_back(Object::ofRemote(0, mOwner.remote()));
                if (!answered(*holder, ipctest::kPassOn, std::move(pass), "pass to the owner")) {
                    return false;
                }
                if (call(mOwner, ipctest::kForget, ints({100 + slot})) != kOk) {
                    mFaults.add("the owner did not let go of its own node");
                }
            }
            return expect(*holder, call(*holder, ipctest::kForget, ints({slot})), "forget");
        }();
        record.whole = whole;
        if (whole) {
            // The holder sent every call: they all arrive, in order.
            std::vector<int32_t> got;
            if (!waitFor([&] { return (got = record.received()).size() >= kOnewaysPerRound; })) {
                mFaults.add("stream " + std::to_string(stream) + " of worker " +
                            std::to_string(mIndex) + ": " + std::to_string(got.size()) + " of " +
                            std::to_string(kOnewaysPerRound) + " oneway calls arrived");
            }
        }
        mStreams.push_back(std::move(record));
    }

    bool givenBack(ServerProcess& holder, int32_t slot, bool mine) {
        Message reply;
        int32_t status = call(holder, ipctest::kGiveBack, ints({slot}), &reply);
        if (!expect(holder, status, "give back")) return false;
        if (reply.objects.size() != 1) {
            mFaults.add("given back without a binder");
        } else if (mine && reply.objects[0].local.get() != &mTally) {
            mFaults.add("this process's node came back as another object");
        } else if (!mine && reply.objects[0].remote != mOwnerTally) {
            mFaults.add("the owner's node came back as another reference");
        }
        return true;
    }

    std::vector<int32_t> ownerNumbers(int32_t stream) {
        Message reply;
        if (call(mOwner, ipctest::kTallies, ints({mIndex, stream}), &reply) != kOk) return {};
        return allInts(reply);
    }

    // A call to a peer that answers with the status of its own call: to the node it holds (which
    // never dies), or to `target`, another peer.
    bool answered(ServerProcess& peer, uint32_t code, Message request, const char* what,
                  ServerProcess* target = nullptr) {
        Message reply;
        int32_t status = call(peer, code, std::move(request), &reply);
        if (!expect(peer, status, what)) return false;
        status = getInt(reply, 0);
        if (target != nullptr) return expect(*target, status, what);
        if (status != kOk) {
            mFaults.add(std::string(what) + ": the holder's call failed with " + std::to_string(status));
        }
        return true;
    }

    // A peer that was killed ends the round; any other failure is a fault.
    bool expect(ServerProcess& peer, int32_t status, const char* what) {
        if (status == kOk) return true;
        // The call may learn of the death before the death notice has come.
        if (status != kDeadObject ||
            !waitFor([&] { return !peer.remote()->isAlive(); }, std::chrono::seconds(5))) {
            mFaults.add(std::string(what) + " failed with " + std::to_string(status));
        }
        return false;
    }

    static int32_t call(ServerProcess& peer, uint32_t code, Message request, Message* reply = nullptr) {
        Message ignored;
        return peer.remote()->transact(code, request, reply != nullptr ? reply : &ignored, 0);
    }

    bool coin() { return (mRandom() & 1) != 0; }

    int mIndex;
    PeerSet& mPeers;
    ServerProcess& mOwner;
    Faults& mFaults;
    std::mt19937 mRandom;
    ipctest::Tally mTally;
    std::shared_ptr<Remote> mOwnerTally;
    int32_t mRound = 0;
    std::vector<Stream> mStreams;
};

TEST(IpcStress, BindersPassedAroundWhileHoldersDieKeepEveryCallAndLeaveNothingExported) {
    Process::self().startThreadPool();
    ServerProcess owner;
    PeerSet peers;
    for (auto& peer : peers.snapshot()) {
        ASSERT_EQ(kOk, PeerSet::giveTo(*peer, ipctest::kPacerSlot, Object::ofRemote(0, owner.remote())));
    }
    Faults faults;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < kWorkers; ++i) {
        workers.push_back(std::make_unique<Worker>(i, peers, owner, faults));
    }

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(stressSeconds());
    Progress progress;
    int kills = 0;
    std::thread killer([&] {
        while (progress.waitForRounds((kills + 1) * kRoundsBetweenKills)) {
            peers.replace(static_cast<size_t>(kills++), owner.remote());
        }
    });
    std::vector<std::thread> threads;
    for (auto& worker : workers) {
        threads.emplace_back([&, w = worker.get()] { w->runUntil(end, &progress); });
    }
    for (auto& t : threads) t.join();
    progress.finish();
    killer.join();

    // Every stream: whole ones complete and in order, those of a killed holder a prefix of it.
    size_t wholeStreams = 0;
    for (auto& worker : workers) {
        for (const Stream& stream : worker->streams()) {
            std::vector<int32_t> got = stream.received();
            std::vector<int32_t> expected = oneTo(static_cast<int32_t>(got.size()));
            if (stream.whole) {
                ++wholeStreams;
                expected = oneTo(kOnewaysPerRound);
            }
            if (got != expected || got.size() > kOnewaysPerRound) {
                faults.add("stream " + std::to_string(stream.id) + " arrived as " +
                           std::to_string(got.size()) + " calls out of order or with gaps");
            }
        }
    }
    for (const std::string& line : faults.lines) ADD_FAILURE() << line;
    EXPECT_GT(wholeStreams, 0u);
    EXPECT_GT(kills, 0);

    // Once every holder has let go or died, nothing is exported by either owner.
    for (auto& peer : peers.snapshot()) {
        Message none;
        Message reply;
        EXPECT_EQ(kOk, peer->remote()->transact(ipctest::kForgetAll, none, &reply, 0));
    }
    EXPECT_TRUE(waitFor([] { return Process::self().exportedNodes() == 0; }))
            << Process::self().exportedNodes() << " nodes of this process still exported";
    for (auto& worker : workers) {
        // A node the transport still pins must outlive the test.
        if (!waitFor([&] { return worker->tally().pins == 0; })) {
            ADD_FAILURE() << "a node of this process is still pinned";
            worker.release();
        }
    }
    int32_t ownerExports = -1;
    EXPECT_TRUE(waitFor([&] {
        Message none;
        Message reply;
        ownerExports = owner.remote()->transact(ipctest::kExports, none, &reply, 0) == kOk
                               ? getInt(reply, 0) : -1;
        return ownerExports == 0;
    })) << ownerExports << " nodes of the owner still exported";
    printf("%d rounds, %zu of them whole, %d peers killed\n", progress.rounds, wholeStreams, kills);
}

}  // namespace
