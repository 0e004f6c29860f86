// Wake engine with the DSP's own microphones. The parent runs the engine: recognition data to
// out_asr, VoIP data into two named pipes, the DSP input into a dump. A forked child turns the
// VoIP stream into an 8 kHz file. Wake words, or "q" on standard input, end it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <tvhost/runtime.h>
#include <vokarpc/qvl_awe.h>
#include <vokarpc/xaudio_ipc.h>

#include "conventions.h"
#include "dumper.h"
#include "flows.h"
#include "voip_receiver.h"
#include "wake_engine.h"

namespace {

const char kVoipDataFifo[] = "/data/voip_data_fifo";
const char kVoipCommandFifo[] = "/data/voip_cmd_fifo";
constexpr size_t kDumpBytes = 4800;
constexpr size_t kAsrDumpBytes = 512;
constexpr int kMsgFetchAsr = 101;

// Shared by the event handler, the interaction thread (which may outlive the flow) and the flow.
std::atomic<int> gWakesAwaited{0};

void* interact_thread(void*) {
    puts("Command Guide:");
    puts("\texit/Quit - quit voice capture");
    fflush(stdout);
    // Words of up to 4 characters, read without stdio: this thread may still be waiting when the
    // program ends.
    std::string word;
    auto finish = [&word] {
        if (word.empty()) return;
        if (word == "exit" || word == "quit" || word == "q") {
            gWakesAwaited = 0;
        } else {
            puts("Invalid command!");
            fflush(stdout);
        }
        word.clear();
    };
    for (;;) {
        char byte = 0;
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            finish();
            return nullptr;
        }
        if (byte == ' ' || byte == '\n' || byte == '\t' || byte == '\r') {
            finish();
        } else {
            if (word.size() == 4) finish();
            word += byte;
        }
    }
}

// Writes the chunk into the data pipe, then tells the receiver that it is there.
void qvl_wake_engine_voip_data_transfer(void*, int type, void* data, uint32_t size, void* user) {
    if (type != QVL_AWE_DATA_VOIP) return;
    const int* fds = static_cast<const int*>(user);
    ssize_t ignored = write(fds[0], data, size);
    const int32_t command = kVoipCommandData;
    ignored = write(fds[1], &command, sizeof command);
    (void)ignored;
}

void wait_receiver(pid_t pid) {
    for (;;) {
        int status = 0;
        const pid_t end = waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (end == -1) {
            printf("waitpid error end=%d errno=%d\n", end, errno);
            return;
        }
        if (end == 0) {
            sleep(1);
            continue;
        }
        if (WIFSTOPPED(status)) {
            printf("cpid=%d has stopped\n", pid);
            continue;  // still to be reaped
        }
        if (WIFSIGNALED(status)) printf("cpid=%d ended because of an uncaught signal\n", pid);
        return;
    }
}

// The engine on the DSP's input; the failure line printed when a step fails.
bool startEngine(void* engine, FILE* asr, int* fds) {
    QVL_AWE_AddDataHandler(engine, QVL_AWE_DATA_ASR, qvl_wake_engine_asr_data_handler, asr);
    QVL_AWE_AddDataHandler(engine, QVL_AWE_DATA_VOIP, qvl_wake_engine_voip_data_transfer, fds);
    QVL_AWE_AddEventHandler(engine, QVL_AWE_EVENT_WAKE, qvl_wake_engine_event_handler, &gWakesAwaited);
    const int32_t mode = 0;
    if (QVL_AWE_SetParam(engine, QVL_AWE_PARAM_INPUT_MODE, &mode) != 0) {
        puts("Set input mode fail");
        return false;
    }
    QVL_PARAM_LIST list{};
    if (QVL_AWE_GetParam(engine, QVL_AWE_PARAM_SUPPORTED_RATES, &list) != 0) {
        puts("Get supported sample rate fail");
        return false;
    }
    if (QVL_AWE_SetParam(engine, QVL_AWE_PARAM_SAMPLE_RATE, &list.values[0]) != 0) {
        puts("Set sample rate fail");
        return false;
    }
    if (QVL_AWE_GetParam(engine, QVL_AWE_PARAM_SUPPORTED_BITS, &list) != 0) {
        puts("Failed to get sample bits");
        return false;
    }
    if (QVL_AWE_SetParam(engine, QVL_AWE_PARAM_SAMPLE_BITS, &list.values[0]) != 0) {
        puts("Failed to set sample bits");
        return false;
    }
    if (QVL_AWE_Open(engine) != 0) {
        puts("Failed to open AWE");
        return false;
    }
    return true;
}

}  // namespace

int qvl_wake_engine_dspin_test(int n, char** args) {
    int times = 1;
    if (n == 3) {
        puts("default detect times=1");
    } else if (n == 5 && strcmp(args[3], "--times") == 0) {
        times = atoi(args[4]);
    } else {
        puts("wrong option");
        return -1;
    }
    const std::string dataPath = tvhost::mapPath(kVoipDataFifo);
    const std::string commandPath = tvhost::mapPath(kVoipCommandFifo);
    int made = mkfifo(dataPath.c_str(), 0600);
    if (made != 0 && errno != EEXIST) {
        printf("Can not create voip data fifo, ret=%d err=%d/%s\n", made, errno, strerror(errno));
        return -1;
    }
    made = mkfifo(commandPath.c_str(), 0600);
    if (made != 0 && errno != EEXIST) {
        printf("Can not create voip command fifo, ret=%d err=%d/%s\n", made, errno, strerror(errno));
        unlink(dataPath.c_str());
        return -1;
    }
    // Nothing buffered may be printed twice, once by each process.
    fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        printf("Fork Failed");
        unlink(dataPath.c_str());
        unlink(commandPath.c_str());
        return 1;
    }
    if (child == 0) {
        sleep(1);
        qvl_wake_engine_voip_data_receiver(args[1]);
        fflush(stdout);
        _exit(0);
    }

    gAweInterrupted = 0;
    signal(SIGINT, awe_test_sighandler);
    gWakesAwaited = times;
    int result = 0;
    int fds[2] = {-1, -1};
    FILE* asr = nullptr;
    void* engine = nullptr;
    bool opened = false;
    std::atomic<bool> dumping{true};
    Dumper* dumper = nullptr;
    fds[0] = open(dataPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fds[0] < 0) {
        printf("Can not open voip data fifo writer fd:%d\n", fds[0]);
        result = -1;
    } else if ((fds[1] = open(commandPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) < 0) {
        printf("Can not open voip command fifo writer fd:%d\n", fds[1]);
        result = -1;
    } else if ((asr = fopen(args[0], "ab")) == nullptr) {
        printf("Can not open asr output file:%p\n", static_cast<void*>(asr));
        result = -1;
    } else {
        puts("wake test start in dsp input mode");
        if (QVL_AWE_Create(&engine) != 0) {
            engine = nullptr;
            puts("Can not create Hifi AWE service");
            result = -1;
        } else if (!(opened = startEngine(engine, asr, fds))) {
            result = -1;
        } else if ((dumper = dumper_open("AWE.IN", args[2], kDumpBytes, &dumping)) == nullptr) {
            puts("Failed to create dumper");
            result = -1;
        } else {
            pthread_t interaction;
            if (pthread_create(&interaction, nullptr, interact_thread, nullptr) != 0) {
                puts("Failed to create interact thread");
                result = -1;
            } else if (pthread_detach(interaction) != 0) {
                puts("fail to detach interact thread");
                result = -1;
            }
            while (result == 0 && gWakesAwaited > 0 && !gAweInterrupted) sleep(1);
        }
    }

    if (opened) QVL_AWE_Close(engine);
    // The receiver ends at the end command; without the command pipe it would wait for it forever.
    const int32_t end = kVoipCommandEnd;
    if (fds[1] < 0 || write(fds[1], &end, sizeof end) != ssize_t(sizeof end)) kill(child, SIGKILL);
    wait_receiver(child);
    dumping = false;
    dumper_close(dumper);
    if (engine != nullptr) QVL_AWE_Destroy(engine);
    if (asr != nullptr) fclose(asr);
    for (int fd : fds) {
        if (fd >= 0) close(fd);
    }
    unlink(dataPath.c_str());
    unlink(commandPath.c_str());
    return result;
}

int vwe_fetch(int n, char** args) {
    if (n < 1) {
        puts("wrong option, need filename for processed ASR data");
        return -1;
    }
    std::atomic<bool> dumping{true};
    Dumper* dumper = dumper_open("VWE.ASR", args[0], kAsrDumpBytes, &dumping);
    if (dumper == nullptr) {
        puts("fail to create dumper");
        return -1;
    }
    // The message returns once the DSP has sent all of its data.
    const int handle = xAudio_Ipc_init();
    if (handle >= 0) {
        xAIPC(handle, kMsgFetchAsr, nullptr, 0);
        xAudio_Ipc_Deinit(handle);
    }
    dumping = false;
    dumper_close(dumper);
    return 0;
}
