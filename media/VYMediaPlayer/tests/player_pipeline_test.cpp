// The surface hand-off through the bus sync handler, and players made and unloaded in a tight
// loop leaving no context thread, window or timeout behind.
#include <dirent.h>

#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <log/log_capture.h>
#include <nativewindow/control.h>
#include <tvhost/testing.h>

#include "media_fixture.h"

namespace vytest {
namespace {

class PlayerPipeline : public PlayerTest {};

// Threads of this process with the given name. A thread that has been joined can still be
// listed for a moment: the kernel lets it go after it has woken its joiner.
int threadsNamed(const std::string& name) {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        if (line == name) ++count;
    }
    closedir(tasks);
    return count;
}

// Every context thread of a destroyed player has gone, within a bound.
bool contextThreadsEnd() {
    return tvhost::testing::waitFor([] { return threadsNamed("VYPlayerContext") == 0; },
                                    std::chrono::seconds(5));
}

TEST_F(PlayerPipeline, SyncHandlerAsksForASurfaceAndSetWindowWakesIt) {
    auto player = recorder.makePlayer(mediaUri(Media::AudioVideo));
    ASSERT_TRUE(player->fetch(false));
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_SURFACE_NEEDED, 0}));
    EXPECT_EQ(recorder.countOf({MEDIA_EVENT_PREPARED, 100}), 0u);  // preroll waits for it

    ANativeWindow* window = tvhost::nativewindow::create();
    player->setWindow(window);
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PREPARED, 100}));
    auto handles = windowHandles();
    ASSERT_FALSE(handles.empty());
    EXPECT_EQ(handles.back(), reinterpret_cast<guintptr>(window));

    // The same window again: one reference kept, the sink asked to expose twice.
    ANativeWindow_acquire(window);
    player->setWindow(window);
    EXPECT_EQ(tvhost::nativewindow::references(window), 1);
    EXPECT_TRUE(tvhost::testing::waitFor([] { return exposeCount() == 2; }));

    ASSERT_TRUE(player->start());
    ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_PLAYING, 100}));
    player->finalizeSurface();
    EXPECT_EQ(tvhost::nativewindow::liveWindows(), 0u);
    EXPECT_EQ(windowHandles().back(), 0u);
}

TEST_F(PlayerPipeline, UnloadWhileTheSyncHandlerWaitsEndsPromptly) {
    tvhost::log::Capture capture;
    {
        auto player = recorder.makePlayer(mediaUri(Media::AudioVideo));
        ASSERT_TRUE(player->fetch(false));
        ASSERT_TRUE(recorder.waitForEvent({MEDIA_EVENT_SURFACE_NEEDED, 0}));
    }
    EXPECT_FALSE(capture.contains("Wait timeout!"));
    EXPECT_FALSE(capture.contains("generating timeout"));
    EXPECT_TRUE(contextThreadsEnd());
}

TEST_F(PlayerPipeline, IdsCountUpAndAreNeverReused) {
    auto first = recorder.makePlayer(mediaUri(Media::Audio));
    const int id = first->id;
    EXPECT_EQ(VYGstPlayer::GetPlayer(id), first.get());
    first.reset();
    EXPECT_EQ(VYGstPlayer::GetPlayer(id), nullptr);
    auto second = recorder.makePlayer(mediaUri(Media::Audio));
    EXPECT_EQ(second->id, id + 1);
    EXPECT_EQ(VYGstPlayer::GetPlayer(0), nullptr);
}

TEST_F(PlayerPipeline, CreateFetchDestroyInATightLoopLeavesNothingBehind) {
    const std::string uri = mediaUri(Media::AudioVideo);
    tvhost::log::Capture capture;
    for (int i = 0; i < 25; ++i) {
        auto player = recorder.makePlayer(uri);
        player->setWindow(tvhost::nativewindow::create());
        // Unloads land anywhere from before the loop runs to the middle of prerolling.
        ASSERT_TRUE(player->fetch(false));
    }
    EXPECT_FALSE(capture.contains("Wait timeout!"));
    EXPECT_TRUE(contextThreadsEnd());
    EXPECT_EQ(tvhost::nativewindow::liveWindows(), 0u);
}

TEST_F(PlayerPipeline, PlayersCreatedAndDestroyedConcurrentlyGetDistinctIds) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                auto player = recorder.makePlayer("file:///unused");
                ids[t].push_back(player->id);
                EXPECT_EQ(VYGstPlayer::GetPlayer(player->id), player.get());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<int> all;
    for (const auto& list : ids) all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
}

}  // namespace
}  // namespace vytest
