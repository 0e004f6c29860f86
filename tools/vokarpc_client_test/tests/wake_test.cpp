// The wake engine flows: pushed and stepped file input, the DSP-input test with its forked
// receiver and named pipes, the receiver itself, and the fetch of recognition data.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <vokarpc/qvl_resampler.h>

#include "flows.h"
#include "tool_test.h"
#include "voip_receiver.h"

namespace {

using dsptest::journalLines;
using dsptest::journalValue;
using tooltest::contains;
using tooltest::count;
using tooltest::tool;

// Drives the wake engine flows with generated microphone and reference channels and checks that
// the recordings, the journal and the printed text agree. Most flows run as a separate program,
// while the receiver is also called in this process, step by step and as a whole, to count its
// short reads exactly. Channel contents differ from chunk to chunk, so a lost, repeated or swapped
// chunk shows in the journal's sums. The tests of the forking flow end by checking that no child
// process and no named pipe is left. A chunk is 640 bytes: 320 samples of 16 bits, or 20 ms at 16
// kHz.
constexpr size_t kChunk = 640;

class Wake : public tooltest::ToolTest {
protected:
    void SetUp() override {
        tooltest::ToolTest::SetUp();
        // Orphans of the tool would come to this process: none may.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }

    // Relies on SetUp having made this process the one that inherits orphans. waitpid would return
    // 0 for a child still running and a process id for one that has ended, so only -1 with ECHILD
    // means there is none. errno is cleared first so that an old value cannot pass the check.
    static void expectNoProcessLeft() {
        int status = 0;
        errno = 0;
        EXPECT_EQ(-1, waitpid(-1, &status, WNOHANG));
        EXPECT_EQ(ECHILD, errno) << "a child of the tool was left behind";
    }

    // Looks at the paths with lstat, so a link would not be followed to its target. Only a real
    // named pipe counts as left behind; another kind of file at that path passes.
    static void expectNoFifoLeft() {
        for (const char* fifo : {"/data/voip_data_fifo", "/data/voip_cmd_fifo"}) {
            struct stat st {};
            const bool present = lstat(tvhost::mapPath(fifo).c_str(), &st) == 0;
            EXPECT_FALSE(present && S_ISFIFO(st.st_mode)) << fifo;
        }
    }

    // 16-bit samples, `chunks` chunks and `extra` bytes, all chunk k's samples around base + k.
    std::string channel(size_t chunks, size_t extra, int base) {
        std::string out;
        for (size_t k = 0; k < chunks; ++k) {
            // Each chunk lies 10 above the one before. Over 320 samples the i % 7 part adds 955,
            // so a chunk sums to 320 * (base + 10k) + 955: for base 1000 that is 320955 for chunk
            // 0 and 3200 more for each later chunk.
            for (size_t i = 0; i < kChunk / 2; ++i) out += tooltest::put16(uint16_t(base + int(k) * 10 + int(i % 7)));
        }
        return out + std::string(extra, '\x01');
    }

    static int64_t sum(const std::string& bytes, size_t chunk) {
        int64_t total = 0;
        // The cast to int16_t restores the sign that le16 drops. Without it the channels with a
        // negative base would give large positive sums.
        for (size_t i = 0; i < kChunk / 2; ++i) total += int16_t(tooltest::le16(bytes, chunk * kChunk + 2 * i));
        return total;
    }
};

TEST_F(Wake, FileInputPushedWithOneOrTwoReferencesEndsAtTheShortestInput) {
    // The channels hold 10, 12, 11 and 7 whole chunks. The 639 extra bytes of ref2 are one short
    // of an eighth, so the run must end at 7.
    const std::string mic0 = channel(10, 100, 1000), mic1 = channel(12, 0, -2000), ref1 = channel(11, 7, 300),
                      ref2 = channel(7, 639, -40);
    write("mic0", mic0);
    write("mic1", mic1);
    write("ref1", ref1);
    write("ref2", ref2);
    for (int references : {2, 1}) {
        // The third push is answered busy: the same chunk goes again.
        useScript("set awe_references " + std::to_string(references) + "\nbusy QVL_AWE_PushBuf 3");
        dsptest::Run run = tool({"--vsp-awe-unit", path("mic0"), path("mic1"), path("ref1"), path("ref2"), path("asr"),
                                 path("voip")});
        EXPECT_EQ(0, run.status);
        EXPECT_TRUE(contains(run.out, "awe_para.inSampRate:16000\nwake test start! !\nEOF\n")) << run.out;
        // 7 * 640 = 4480 bytes, which is 4 in whole units of 1024.
        EXPECT_TRUE(contains(run.out, "Read: 4 Kbytes, Write 4 Kbytes\n")) << run.out;
        EXPECT_TRUE(tooltest::matches(run.out, "\nawe unit test use:[0-9]+ ms\n$"));
        const auto pushes = journalLines({"QVL_AWE_PushBuf", "result=0"});
        // The count is 7 for one reference as well, so ref2 still limits the run when its samples
        // are not passed to the engine.
        ASSERT_EQ(7u, pushes.size()) << references;  // ref2 holds 7 whole chunks
        EXPECT_EQ(1u, journalLines({"QVL_AWE_PushBuf", "result=-1"}).size());
        for (size_t k = 0; k < pushes.size(); ++k) {
            std::string sums = std::to_string(sum(mic0, k)) + "," + std::to_string(sum(mic1, k)) + "," +
                               std::to_string(sum(ref1, k));
            if (references == 2) sums += "," + std::to_string(sum(ref2, k));
            // Two microphones and two references make 2560 bytes a push, and one reference makes
            // 1920.
            EXPECT_EQ(std::to_string((2 + references) * kChunk), journalValue(pushes[k], "bytes")) << k;
            // The sums come in the order mic0, mic1, ref1, ref2. They also show that the busy
            // third push was repeated with the same data, since skipping a chunk would shift the
            // entries from k = 2 on.
            EXPECT_EQ(sums, journalValue(pushes[k], "sums")) << references << " references, chunk " << k;
        }
        // The simulated engine hands mic0 back as the recognition signal and mic1 as the call
        // signal, so both outputs can be compared byte for byte.
        EXPECT_TRUE(read("asr") == mic0.substr(0, 7 * kChunk));
        EXPECT_TRUE(read("voip") == mic1.substr(0, 7 * kChunk));
    }
}

TEST_F(Wake, FileInputInStepWritesWhatTheEngineReports) {
    write("mic0", channel(4, 0, 5));
    write("mic1", channel(4, 0, 9));
    write("ref1", channel(4, 0, 0));
    write("ref2", channel(4, 0, 0));
    useScript("set awe_wake_chunks 2");
    // The last word, 0, selects stepping through QVL_AWE_Process instead of pushing, which is what
    // the flow does without it. With a wake word every 2 chunks, 4 chunks give the two detections
    // expected below.
    dsptest::Run run = tool({"--vsp-awe-unit", path("mic0"), path("mic1"), path("ref1"), path("ref2"), path("asr"),
                             path("voip"), "0"});
    EXPECT_EQ(2u, count(run.out, "wake word detected ! "));
    EXPECT_TRUE(read("asr") == channel(4, 0, 5));
    EXPECT_TRUE(read("voip") == channel(4, 0, 9));
    EXPECT_EQ(4u, journalLines({"QVL_AWE_Process bytes=640"}).size());
    run = tool({"--vsp-awe-unit", path("mic0"), path("mic1"), path("ref1"), path("ref2"), path("asr"), path("voip"), "4"});
    EXPECT_TRUE(contains(run.out, "Invalid sync mode:4\n")) << run.out;
}

TEST_F(Wake, FileInputStopsWaitingForAnEngineThatStoppedDelivering) {
    for (const char* file : {"mic0", "mic1", "ref1", "ref2"}) write(file, channel(6, 0, 1));
    // One withheld delivery leaves 5 of the 6 chunks fed. A flow that waited for all six would
    // hang, so the main check is that the program ended by itself.
    useScript("fail awe_asr 4");
    dsptest::Run run = tool({"--vsp-awe-unit", path("mic0"), path("mic1"), path("ref1"), path("ref2"), path("asr"),
                             path("voip")});
    EXPECT_TRUE(run.exited && !run.timedOut);
    EXPECT_TRUE(tooltest::matches(run.out, "uRecvChunk:5, uFeedChunk:6\n")) << run.out;
    EXPECT_TRUE(tooltest::matches(run.out, "qvl_wake_engine_unit_test, [0-9]+, the engine gave back 5 of 6 chunks and no more\n"))
        << run.out;
    // 6 * 640 = 3840 bytes read and 5 * 640 = 3200 written both round down to 3.
    EXPECT_TRUE(contains(run.out, "Read: 3 Kbytes, Write 3 Kbytes\nawe unit test use:")) << run.out;
}

TEST_F(Wake, DspInputEndsAfterTheAwaitedWakeWords) {
    // Chunks at the engine's own pace (20 ms): the receiver starts a second late, and the data
    // pipe holds what comes meanwhile.
    useScript("set awe_wake_chunks 15");
    dsptest::Run run = tool({"--vsp-awe-dspin", path("asr"), path("voip"), path("in.pcm"), "--times", "3"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "wake test start in dsp input mode\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "wake word detected !!!! remain times=2\nwake word detected !!!! remain times=1\n"
                                  "wake word detected !!!! remain times=0\n"))
        << run.out;
    EXPECT_EQ(1u, count(run.out, "Exit voip receiver process\n")) << run.out;
    expectNoProcessLeft();
    expectNoFifoLeft();
    const size_t asr = read("asr").size();
    // Three wake words, one every 15 chunks, need at least 45 chunks. More may arrive before the
    // flow stops, so only a lower bound and whole chunks are required.
    EXPECT_GE(asr, 45 * kChunk);
    EXPECT_EQ(0u, asr % kChunk);
    EXPECT_GT(read("voip").size(), 0u);
    // The receiver halves the rate from 16 to 8 kHz, so each 640-byte chunk becomes 320 bytes.
    EXPECT_EQ(0u, read("voip").size() % 320);
    // The dump of the DSP input is the microphones' pattern: words counting up without a gap.
    const std::string dump = read("in.pcm");
    ASSERT_GE(dump.size(), 2560u);
    for (size_t w = 1; w < dump.size() / 2; ++w) {
        // The sum is cut to 16 bits so that the step from 65535 to 0 still counts as consecutive.
        ASSERT_EQ(uint16_t(tooltest::le16(dump, 2 * (w - 1)) + 1), tooltest::le16(dump, 2 * w)) << "word " << w;
    }
}

TEST_F(Wake, DspInputEndsAtQuitOnStandardInput) {
    // No wake word is ever due, so the default of one detection cannot end the run and the quit
    // command has to.
    useScript("set awe_chunk_ms 5\nset awe_wake_chunks 0");
    dsptest::Run run = tool({"--vsp-awe-dspin", path("asr"), path("voip"), path("in.pcm")}, "what q\n");
    EXPECT_EQ(0, run.status) << run.out << run.err;
    // Text still in the stdio buffer at a fork is copied into the child and would come out twice.
    EXPECT_EQ(1u, count(run.out, "default detect times=1\n")) << "printed before the fork, once";
    EXPECT_TRUE(contains(run.out, "Command Guide:\n\texit/Quit - quit voice capture\nInvalid command!\n")) << run.out;
    EXPECT_FALSE(contains(run.out, "wake word detected"));
    expectNoProcessLeft();
    expectNoFifoLeft();
}

TEST_F(Wake, DspInputWhoseParentCannotOpenItsPipeLeavesNoChild) {
    // A directory where the data pipe should be: it is "already there", and cannot be opened to write.
    ASSERT_TRUE(tvhost::makeDirs(tvhost::mapPath("/data/voip_data_fifo")));
    dsptest::Run run = tool({"--vsp-awe-dspin", path("asr"), path("voip"), path("in.pcm")});
    // Removed before the checks, so that a failed expectation does not leave the directory behind.
    rmdir(tvhost::mapPath("/data/voip_data_fifo").c_str());
    EXPECT_TRUE(run.exited && !run.timedOut);
    EXPECT_EQ(1, run.status);
    EXPECT_TRUE(contains(run.out, "Can not open voip data fifo writer fd:-1\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "ended because of an uncaught signal\nqvl_wake_engine_dspin_test failed\n")) << run.out;
    expectNoProcessLeft();
    expectNoFifoLeft();
}

TEST_F(Wake, JoinedTimesOptionIsRefusedByTheFlow) {
    // Called in this process to see the flow's own return value. The words start with the first
    // file name, as the flow receives no program name.
    const tooltest::FlowRun run = tooltest::callFlow(qvl_wake_engine_dspin_test,
                                                     {path("asr"), path("voip"), path("in.pcm"), "--times=3"});
    EXPECT_EQ(-1, run.result);
    EXPECT_EQ("wrong option\n", run.out);
    expectNoFifoLeft();
}

// A receiver on a pipe pair this test writes to.
struct ReceiverPipes {
    int data[2] = {-1, -1};
    VoipReceiver receiver;
    int16_t in[320] = {};
    int16_t half[160] = {};
    FILE* out = nullptr;

    explicit ReceiverPipes(const std::string& outPath) {
        // Non-blocking, so that a read from the empty pipe returns at once and counts as a short
        // read instead of stopping the test.
        EXPECT_EQ(0, pipe2(data, O_NONBLOCK));
        out = fopen(outPath.c_str(), "wb");
        receiver.dataFd = data[0];
        receiver.out = out;
        receiver.resampler = QVL_SRCS16LE_Init(16000, 8000, 1);
        // The receiver works in the buffers of this object, so the object must stay in place while
        // the receiver is used. 320 input samples become at most the 160 that half can hold.
        receiver.in = in;
        receiver.half = half;
    }
    ~ReceiverPipes() {
        QVL_SRCS16LE_DeInit(receiver.resampler);
        fclose(out);
        close(data[0]);
        close(data[1]);
    }
    void sendChunk() { EXPECT_EQ(640, ::write(data[1], std::string(640, '\x10').data(), 640)); }
};

TEST_F(Wake, ReceiverToleratesFiftyShortReadsInARow) {
    ReceiverPipes p(path("voip.raw"));
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(voip_receiver_step(&p.receiver, kVoipCommandData)) << i;
    p.sendChunk();  // one whole chunk starts the count again
    ASSERT_TRUE(voip_receiver_step(&p.receiver, kVoipCommandData));
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(voip_receiver_step(&p.receiver, kVoipCommandData)) << i;
    EXPECT_FALSE(voip_receiver_step(&p.receiver, kVoipCommandData));  // the 51st in a row
    EXPECT_EQ("Too much data fifo read error, exit voip receiver process\n", ::testing::internal::GetCapturedStdout());
    // The file is still open in the receiver. Its buffered bytes must reach the disk before the
    // test reads it: one chunk of 640 bytes, halved.
    fflush(p.out);
    EXPECT_EQ(320u, read("voip.raw").size());

    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(voip_receiver_step(&p.receiver, kVoipCommandEnd));
    EXPECT_FALSE(voip_receiver_step(&p.receiver, 7));
    EXPECT_EQ("Exit voip receiver process\nInvalid voip command, exit voip receiver process\n",
              ::testing::internal::GetCapturedStdout());
}

TEST_F(Wake, ReceiverEndsAtTheFiftyFirstShortReadOfItsPipes) {
    ASSERT_EQ(0, mkfifo(tvhost::mapPath("/data/voip_data_fifo").c_str(), 0600));
    ASSERT_EQ(0, mkfifo(tvhost::mapPath("/data/voip_cmd_fifo").c_str(), 0600));
    // Opening for both reading and writing succeeds without a partner and keeps both ends of the
    // pipe present, so the receiver does not wait for a writer when it opens its side.
    const int data = open(tvhost::mapPath("/data/voip_data_fifo").c_str(), O_RDWR | O_NONBLOCK);
    const int commands = open(tvhost::mapPath("/data/voip_cmd_fifo").c_str(), O_RDWR | O_NONBLOCK);
    for (int i = 0; i < 60; ++i) {
        const int32_t command = kVoipCommandData;
        ASSERT_EQ(4, ::write(commands, &command, 4));
    }
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0, qvl_wake_engine_voip_data_receiver(path("voip.raw").c_str()));
    EXPECT_EQ("Too much data fifo read error, exit voip receiver process\n", ::testing::internal::GetCapturedStdout());
    int left = 0;
    ioctl(commands, FIONREAD, &left);
    // The receiver takes one command per step and stops at the 51st, so 60 - 51 = 9 commands of 4
    // bytes remain.
    EXPECT_EQ(9 * 4, left);
    EXPECT_EQ("", read("voip.raw"));
    close(data);
    close(commands);
    unlink(tvhost::mapPath("/data/voip_data_fifo").c_str());
    unlink(tvhost::mapPath("/data/voip_cmd_fifo").c_str());
}

TEST_F(Wake, FetchKeepsTheLastBytesTheDspSent) {
    // The odd length cannot be a whole number of even-sized blocks, so a lost or padded tail would
    // change the file.
    const std::string asr = tooltest::patterned(10007, 3);
    source("vwe-asr", asr);
    dsptest::Run run = tool({"--vad-awe-fetch", path("asr.raw")});
    EXPECT_EQ(0, run.status);
    EXPECT_TRUE(read("asr.raw") == asr) << read("asr.raw").size();
    EXPECT_EQ(1u, journalLines({"id=101", "sent=10007 of=10007"}).size());
    run = tool({"--vad-awe-fetch"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(0u, run.out.find("wrong option, need filename for processed ASR data\n\033[1mipc unit test usage:"));
}

}  // namespace
