// A client of the TV HAL client library for the keeper's tests: connects, prints
// "connected SOURCE" with the source the server answers, then one line "event TYPE INTS STRINGS"
// for every server event, and keeps running.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tvhalAgent.h"

namespace {

std::string join(const std::vector<int>& values) {
    std::string text;
    for (int v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
}

class PrintEvents : public tvhalAgent::ISourceStateObserver {
public:
    void onStateChange(int type, std::vector<int> ints, std::vector<std::string> strings) override {
        std::string texts;
        for (const std::string& s : strings) texts += (texts.empty() ? "" : ",") + s;
        printf("event %d %s %s\n", type, join(ints).c_str(), texts.c_str());
        fflush(stdout);
    }
};

}  // namespace

int main() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // ends with the test that started it
    static PrintEvents events;
    tvhalAgent* agent = tvhalAgent::getInstance();
    agent->setSourceStateObserver(&events);
    printf("connected %d\n", agent->getCurrentSourceInputLock());
    fflush(stdout);
    for (;;) pause();
}
