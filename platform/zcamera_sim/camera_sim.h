// The simulated USB camera: listens on the camera's TCP endpoint, reads command frames, answers
// each with an A2 reply from a small state of what was last set, and sends the AI data, protobuf
// messages, frames and raw bytes its control socket asks for.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "camera_wire.h"

namespace tvhost::zcamera {

class CameraSim {
public:
    CameraSim();
    ~CameraSim();
    CameraSim(const CameraSim&) = delete;
    CameraSim& operator=(const CameraSim&) = delete;

    // Binds ADDR:PORT (port 0: any free one); the address bound, or false with the reason.
    bool listen(const std::string& endpoint, std::string* bound, std::string* error);
    // Accepts the link (a new connection replaces the one before) and answers its commands until
    // a "stop" request.
    void serve();
    // One control request: the reply text ("usage:"/"error:" lines make the tool exit 2/1).
    std::string control(const std::string& line);

private:
    struct Answer {
        bool silent = false;
        std::string text;
    };

    void acceptLink();
    // Reads what the link sent; false when the link ended or sent something that is no frame.
    bool readLink();
    void answerCommand(const std::string& text);
    // The default reply's param, updating the state for the commands that set it.
    nlohmann::json replyParam(int cmd, const nlohmann::json& command);
    // Under mMutex.
    bool sendOnLink(const Bytes& bytes);
    void closeLink();
    std::string sendFiles(uint16_t kind, uint32_t param, const std::vector<std::string>& files);
    std::string sendRaw(const std::vector<std::string>& words);
    void wake(char why);

    std::mutex mMutex;  // the link, the journal, the scripted answers and the state
    int mListenFd = -1;
    int mLinkFd = -1;
    int mWake[2] = {-1, -1};
    bool mStopping = false;
    bool mCloseAsked = false;
    int mConnections = 0;
    Bytes mPending;
    std::vector<std::string> mJournal;
    std::vector<Bytes> mJournalFrames;
    std::map<int, std::deque<Answer>> mScripted;
    // What was last set: zoom (and its mode), framing, subscription, AI property.
    nlohmann::json mZoom = 0;
    nlohmann::json mFraming = 0;
    nlohmann::json mSubscription = 0;
    nlohmann::json mProperty = "";
};

}  // namespace tvhost::zcamera
