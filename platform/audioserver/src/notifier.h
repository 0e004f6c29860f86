// The audio server's own thread for what it tells its clients (port and patch changes, effect
// events): posted under the server's lock, sent oneway from this thread, in order.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace audio_sim {

class Notifier {
  public:
    Notifier();
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    void post(std::function<void()> notice);

  private:
    void run();

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mPending;
    bool mStopping = false;
    std::thread mThread;
};

}  // namespace audio_sim
