// The board-peripheral and CI managers over the shipped agent: every row reaches its server
// operation once and gives what the agent gave, or gives its own value when no server is held;
// the rows with a fixed answer send nothing; the log lines; the random numbers; the singletons.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <sstream>
#include <thread>

#include "agent_fixture.h"
#include "first_use.h"
#include "StrManager.h"
#include "manager_rows.h"

namespace tvhal_agent_test {
namespace {

using tvhost::log::Capture;

// The one server operation a row reached, and the row's result with that operation scripted to
// answer `scripted`.
struct Reached {
    // Stays empty when the row did not reach exactly one operation, so a comparison with an
    // expected name fails too.
    std::string server;
    int result = 0;
};

// The lines the managers that log with no tag wrote (the agent and the server write their own).
std::vector<tvhost::log::Line> managerLines(const Capture& capture) {
    std::vector<tvhost::log::Line> lines;
    for (const auto& line : capture.lines()) {
        // The null tag is what tells these managers' lines from those of the agent and the server
        // in the same capture.
        if (line.nullTag) lines.push_back(line);
    }
    return lines;
}

class ManagerTest : public AgentTest {
protected:
    // Calls the row twice. The first call finds out which operation it reaches; that operation's
    // code is then scripted, and the second call shows whether the answer comes through. A caller
    // needs to know no codes, but the row must be repeatable.
    Reached reach(const RowCase& row, int32_t scripted) {
        server->clearJournal();
        row.call();
        const auto entries = journal();
        EXPECT_EQ(entries.size(), 1u) << row.name;
        // Without exactly one entry there is no single code to script, so the second call is left
        // out.
        if (entries.size() != 1) return {};
        server->script(entries[0].code, scripted);
        server->clearJournal();
        // The name comes from the first call's entries, a copy that the clearing above does not
        // touch.
        Reached reached{entries[0].name, row.call()};
        // Scripts would otherwise stay and answer for later rows that reach the same operation.
        server->clearScripts();
        return reached;
    }
};

TEST_F(ManagerTest, EveryGpioRowReachesItsServerOperationAndGivesItsAnswer) {
    for (const RowCase& row : gpioRows()) {
        const Reached reached = reach(row, 4321);
        EXPECT_EQ(reached.server, serverNameOf(row.agentName)) << row.name;
        // 4321 can't be confused with the 0 that these rows give when no server is held.
        EXPECT_EQ(reached.result, 4321) << row.name;
    }
    server->clearJournal();
    server->script(3, 17);
    // Setting the direction differs from the table rows in its answer without a server, -1 instead
    // of 0. Here both arguments must arrive in order and the scripted 17 must come back.
    EXPECT_EQ(CQvlHalCoreGPIOManger::getInstance()->QVL_HAL_GPIO_SetDir(5, 1), 17);
    EXPECT_EQ(onlyEntry().arguments, "5, 1");
}

TEST_F(ManagerTest, WithoutAServerGpioRowsGiveZeroAndSetDirFailsWithAnErrorLine) {
    disconnect();
    for (const RowCase& row : gpioRows()) {
        Capture capture;
        EXPECT_EQ(row.call(), 0) << row.name;
        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u) << row.name << ": only the entry line";
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_DEBUG);
        EXPECT_EQ(lines[0].tag, "tvhal_gpio_manger");
        EXPECT_TRUE(prefixed(lines[0], row.name)) << lines[0].text;
    }
    Capture capture;
    EXPECT_EQ(CQvlHalCoreGPIOManger::getInstance()->QVL_HAL_GPIO_ReadBit(5), 0);
    EXPECT_EQ(CQvlHalCoreGPIOManger::getInstance()->QVL_HAL_GPIO_SetDir(5, 1), -1);
    const auto lines = capture.lines();
    // One entry line from the bit read, then an entry line and an error line from the direction
    // call, which makes index 2 the error.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].priority, ANDROID_LOG_ERROR);
    // The function and line number appear twice, and the text ends in a space; the numbers are
    // left open so that moving the code doesn't break the test.
    EXPECT_TRUE(std::regex_search(lines[2].text, std::regex("QVL_HAL_GPIO_SetDir:[0-9]+\\]: QVL_HAL_GPIO_SetDir:[0-9]+ $")))
            << lines[2].text;
    EXPECT_TRUE(journal().empty());
}

TEST_F(ManagerTest, EveryForwardingRowReachesItsServerOperation) {
    for (const RowCase& row : forwardingRows()) {
        // The result is not compared in this loop, as not each row returns the server's int; the
        // names listed below are those checked for it.
        const Reached reached = reach(row, 4321);
        EXPECT_EQ(reached.server, serverNameOf(row.agentName)) << row.manager << "::" << row.name;
    }
    // Those whose result is the server's int pass it on.
    for (const char* name : {"QVL_HAL_I2C_Open", "QVL_HAL_SYS_Init", "QVL_HAL_GetWakeUpMode", "QVL_HAL_WDG_Clear",
                             "QVL_HAL_Set_Uart", "QVL_HAL_WDG_GET_ON_OFF", "QVL_HAL_set_ffv_str_onoff_status"}) {
        for (const RowCase& row : forwardingRows()) {
            if (row.name == name) {
                EXPECT_EQ(reach(row, 4321).result, 4321) << name;
            }
        }
    }
}

TEST_F(ManagerTest, RowsWithAFixedAnswerGiveZeroAndSendNothing) {
    // The connected round has to come first, because the connection is not restored within the
    // test.
    for (bool connected : {true, false}) {
        if (!connected) disconnect();
        for (const RowCase& row : fixedRows()) {
            Capture capture;
            EXPECT_EQ(row.call(), 0) << row.manager << "::" << row.name;
            // The capture is not filtered, so this also rules out lines from the agent: the row
            // doesn't get that far.
            EXPECT_TRUE(capture.lines().empty()) << row.name;
        }
        EXPECT_TRUE(journal().empty());
    }
    // A value that the row would hardly write, so an untouched output can be told from one set to
    // 0.
    int support = 7;
    EXPECT_EQ(rawciManger::getInstance()->QV_CI_Support(0, &support), 0);
    EXPECT_EQ(support, 7) << "the out value is not written";
    EXPECT_EQ(CQvlHalCoreWDGManger::getInstance()->QVL_HAL_WDG_SET_ON_OFF(1), 0);
}

TEST_F(ManagerTest, WithoutAServerTheOtherManagersGiveTheAgentsValueOrTheirOwn) {
    disconnect();
    char value[] = "1";
    // Here the manager answers by itself with 0. The I2C, watchdog and UART calls below give -1
    // instead, so a caller can't use one value to detect a lost server across managers.
    EXPECT_EQ(CQvlHalCoreMISCManger::getInstance()->QVL_HAL_Write_Prop("persist.a", value), 0)
            << "the agent would give -1: not called";
    EXPECT_EQ(CQvlHalCoreMISCManger::getInstance()->QVL_HAL_READ_Prop("persist.a", value, value), 0);
    EXPECT_EQ(CQvlHalCoreI2cManger::getInstance()->QVL_HAL_I2C_Open(1), -1);
    EXPECT_EQ(CQvlHalCoreWDGManger::getInstance()->QVL_HAL_WDG_Enable(true), -1);
    EXPECT_EQ(CQvlHalCoreUARTManger::getInstance()->QVL_HAL_Open_Uart(), -1);

    // Every CI row: one debug and one error line, -1, outputs untouched.
    for (const RowCase& row : rawciRows()) {
        Capture capture;
        EXPECT_EQ(row.call(), -1) << row.name;
        const auto lines = capture.find("", "tvhal_rawciManger");
        ASSERT_EQ(lines.size(), 2u) << row.name;
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_DEBUG);
        EXPECT_EQ(lines[1].priority, ANDROID_LOG_ERROR);
        // The same text is logged at both priorities, debug first.
        EXPECT_EQ(lines[0].text, lines[1].text);
        EXPECT_TRUE(prefixed(lines[0], row.name)) << lines[0].text;
    }
    // Preset values show that the failed read leaves both the buffer and the size alone, so a
    // caller that looks only at the size would see its old number.
    unsigned char buffer[4] = {9, 9, 9, 9};
    unsigned short size = 4;
    EXPECT_EQ(rawciManger::getInstance()->QV_CI_read_attribute(0, 0, 4, buffer, &size), -1);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(buffer[0], 9);
}

TEST_F(ManagerTest, RawciRowsForwardAndTheAttributeReadGivesZeroWithTheSizeBeforeAndAfter) {
    for (const RowCase& row : rawciRows()) {
        server->clearJournal();
        EXPECT_EQ(row.call(), 0) << row.name;
        const auto entry = onlyEntry();
        EXPECT_EQ(entry.name, serverNameOf(row.agentName)) << row.name;
    }
    server->clearJournal();
    // The scripted reply holds the result, then the bytes, then the count.
    reply(314, "0, [7 8 9], 3");
    unsigned char buffer[8] = {};
    unsigned short size = 5;
    Capture capture;
    EXPECT_EQ(rawciManger::getInstance()->QV_CI_read_attribute(1, 2, 3, buffer, &size), 0);
    // The journal lists just the three input numbers; the buffer and the counter are outputs and
    // don't appear among the arguments.
    EXPECT_EQ(onlyEntry().arguments, "1, 2, 3");
    const auto sizes = capture.find(",*read_size:", "tvhal_rawciManger");
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_NE(sizes[0].text.find(",*read_size:5"), std::string::npos) << sizes[0].text;
    // The second line has to show what the caller's counter holds after the call, so the expected
    // text is built from that variable and not from a fixed number.
    EXPECT_NE(sizes[1].text.find(",*read_size:" + std::to_string(size)), std::string::npos) << sizes[1].text;

    // The server's failure is not passed on: the size tells the caller.
    server->script(314, -1);
    EXPECT_EQ(rawciManger::getInstance()->QV_CI_read_attribute(1, 2, 3, buffer, &size), 0);
    server->clearJournal();
    // A null counter is refused before anything is sent, unlike a failure of the server, which
    // still gives 0.
    EXPECT_EQ(rawciManger::getInstance()->QV_CI_read_attribute(1, 2, 3, buffer, nullptr), -1);
    EXPECT_TRUE(journal().empty()) << "no call without a counter";
}

TEST_F(ManagerTest, I2cTransfersLogEachSlaveAddressByteInHexadecimal) {
    struct Case {
        std::vector<unsigned char> slave;
        std::vector<std::string> lines;
    };
    unsigned char data[3] = {1, 2, 3};
    // No address bytes give just the entry line. With two, the second shows that the hexadecimal
    // has no leading zero: 0x0b is logged as "0xb".
    for (const Case& c : {Case{{}, {}}, Case{{0xa1, 0x0b}, {"slave_addr[0]:0xa1.", "slave_addr[1]:0xb."}}}) {
        for (bool write : {true, false}) {
            const std::string function = write ? "QVL_HAL_I2C_Write" : "QVL_HAL_I2C_Read";
            std::vector<unsigned char> slave = c.slave;
            slave.push_back(0);  // never a null buffer for the agent
            Capture capture;
            auto* i2c = CQvlHalCoreI2cManger::getInstance();
            // Counted from the case and not from the padded copy, so the extra byte is neither
            // sent as part of the address nor logged.
            const auto count = static_cast<unsigned int>(c.slave.size());
            if (write) {
                i2c->QVL_HAL_I2C_Write(1, 0, slave.data(), count, data, 3);
            } else {
                i2c->QVL_HAL_I2C_Read(1, 0, slave.data(), count, data, 3);
            }
            const auto lines = managerLines(capture);
            // One entry line plus one per address byte, so the two-byte case gives three.
            ASSERT_EQ(lines.size(), 1 + c.lines.size()) << function;
            EXPECT_TRUE(lines[0].nullTag);
            EXPECT_TRUE(std::regex_match(lines[0].text, std::regex("\\[" + function + ", [0-9]+\\]"))) << lines[0].text;
            for (size_t i = 0; i < c.lines.size(); ++i) {
                EXPECT_EQ(lines[1 + i].text, function + ", " + c.lines[i]);
                EXPECT_TRUE(lines[1 + i].nullTag);
            }
        }
    }
    // A null address buffer shows no bytes and reaches nothing.
    server->clearJournal();
    Capture capture;
    // The count says 2, but with a null buffer the logging loop must not touch those bytes.
    EXPECT_EQ(CQvlHalCoreI2cManger::getInstance()->QVL_HAL_I2C_Write(1, 0, nullptr, 2, data, 3), -1);
    EXPECT_EQ(capture.find("slave_addr").size(), 0u);
    EXPECT_TRUE(journal().empty());
}

TEST_F(ManagerTest, MiscLogLinesShowTheResultAndTheValueReadEvenWhenTheReadFailed) {
    auto* misc = CQvlHalCoreMISCManger::getInstance();
    // One capture covers all the calls below, and the expected list is compared as a whole, so the
    // order of these calls matters.
    Capture capture;
    server->script(196, 3);  // sysInit
    EXPECT_EQ(misc->QVL_HAL_SYS_Init(), 3);
    char value[16] = {};
    // The buffer was zeroed, so the failed read is logged with an empty value, as "value: .".
    EXPECT_EQ(misc->QVL_HAL_READ_Env("ubootenv.var.none", value), -1);
    char written[] = "str";
    EXPECT_EQ(misc->QVL_HAL_Write_Env("ubootenv.var.suspend_mode", written), 0);
    EXPECT_EQ(misc->QVL_HAL_READ_Env("ubootenv.var.suspend_mode", value), 0);
    EXPECT_STREQ(value, "str");
    // Filled without a terminator, so the string comparison below holds only if the read writes
    // one. Three bytes leave room for "st" and the zero.
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(misc->QVL_HAL_READ_Env("ubootenv.var.suspend_mode", small, sizeof small), 0);
    EXPECT_STREQ(small, "st") << "the sized read cuts and terminates";

    std::vector<std::string> texts;
    for (const auto& line : managerLines(capture)) {
        // Takes the source line numbers out in both forms used: "f:12]" and "f, 12]" each become
        // "f#]". The list below then doesn't change when the manager's code moves.
        texts.push_back(std::regex_replace(line.text, std::regex(":[0-9]+\\]|, [0-9]+\\]"), "#]"));
    }
    const std::string file = "CQvlHalCoreMISCManger.cpp";
    // Each call gives an entry line and a result line, so five calls give ten. The write shows its
    // name and value on the entry line, the reads show theirs with the result.
    EXPECT_EQ(texts, (std::vector<std::string>{
                             "[" + file + "@QVL_HAL_SYS_Init#]: [QVL_HAL_SYS_Init#]",
                             "[" + file + "@QVL_HAL_SYS_Init#]: [QVL_HAL_SYS_Init#], ret = 3.",
                             "[" + file + "@QVL_HAL_READ_Env#]: [QVL_HAL_READ_Env#]",
                             "[" + file + "@QVL_HAL_READ_Env#]: [QVL_HAL_READ_Env#], ret = -1, value: .",
                             "[" + file + "@QVL_HAL_Write_Env#]: [QVL_HAL_Write_Env#] ubootenv.var.suspend_mode=str",
                             "[" + file + "@QVL_HAL_Write_Env#]: [QVL_HAL_Write_Env#], ret = 0.",
                             "[" + file + "@QVL_HAL_READ_Env#]: [QVL_HAL_READ_Env#]",
                             "[" + file + "@QVL_HAL_READ_Env#]: [QVL_HAL_READ_Env#], ret = 0, value: str.",
                             "[" + file + "@QVL_HAL_READ_Env#]: [QVL_HAL_READ_Env#]",
                             "[" + file + "@QVL_HAL_READ_Env#]: [QVL_HAL_READ_Env#], ret = 0, value: st.",
                     }));
}

TEST(RandomNumber, ManyDrawsStayInRangeNeverZeroAndDiffer) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int number = CQvlHalCoreMISCManger::getInstance()->QVL_HAL_Get_Random_Number();
        // Zero is ruled out by the lower bound, and the upper bound keeps the number to eight
        // digits.
        ASSERT_GE(number, 1);
        ASSERT_LE(number, 99999999);
        seen.insert(number);
    }
    // 2000 draws from 10^8 values repeat a few at most.
    EXPECT_GT(seen.size(), 1990u);
}

TEST(ManagerSingleton, ThreadsRacingTheFirstUseGetOneInstance) {
    for (int round = 0; round < 20; ++round) {
        // Both instances are dropped before each round, so the threads meet the first creation
        // again; without this only round 0 would race.
        rawciManger::exitInstance();
        CQvlHalCoreGPIOManger::exitInstance();
        const auto ci = instancesFromThreads(8, [] { return rawciManger::getInstance(); });
        const auto gpio = instancesFromThreads(8, [] { return CQvlHalCoreGPIOManger::getInstance(); });
        // The set holds the distinct pointers the threads got, so a second instance made in the
        // race would raise its size.
        EXPECT_EQ(ci.size(), 1u);
        EXPECT_EQ(gpio.size(), 1u);
        // Threads that all got null would also count as one instance.
        EXPECT_NE(*ci.begin(), nullptr);
    }
}

// The dynamic symbols of `library` as nm lists them, one per line, demangled.
std::vector<std::string> symbols(const std::string& library, const char* which) {
    std::vector<std::string> lines;
    // The quotes keep a path with spaces in one piece for the shell. `which` is an nm option that
    // picks the defined or the undefined symbols.
    FILE* nm = popen(("nm -D -C " + std::string(which) + " '" + library + "'").c_str(), "r");
    // A failed start gives an empty list, and the checks in the test below fail on that rather
    // than pass.
    if (nm == nullptr) return lines;
    // A longer demangled name is read in pieces and then takes up more than one entry.
    char line[1024];
    while (fgets(line, sizeof line, nm) != nullptr) lines.emplace_back(line);
    pclose(nm);
    return lines;
}

TEST(LibrarySymbols, TheManagersAreExportedAndDeviceCallsGoThroughThePlatform) {
    Dl_info info{};
    // Asks the loader which file holds a function of the library, so the test examines the copy
    // that is actually loaded. dladdr gives 0 on failure.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&getStrEnable), &info), 0);
    const std::string library = info.dli_fname;
    // If the code were linked into the test program itself, the path would name that program and
    // the symbol checks would say nothing about the library.
    ASSERT_NE(library.find("libtvhal_agent.so"), std::string::npos) << library;
    const auto defined = symbols(library, "--defined-only");
    for (const char* owner : {"CQvlHalCoreGPIOManger::", "CQvlHalCoreI2cManger::", "CQvlHalCoreMISCManger::",
                              "CQvlHalCoreUARTManger::", "CQvlHalCoreWDGManger::", "rawciManger::", "HdmiManager::",
                              "keyDataUtils::", "UKeyUtils::", "VirtualInput::", "getStrEnable()"}) {
        EXPECT_TRUE(std::any_of(defined.begin(), defined.end(),
                                [&](const std::string& line) { return line.find(owner) != std::string::npos; }))
                << owner;
    }
    const auto undefined = symbols(library, "--undefined-only");
    // The loop below would pass on an empty list without having checked anything.
    ASSERT_FALSE(undefined.empty());
    for (const std::string& line : undefined) {
        std::istringstream words(line);
        std::string kind, name;
        // An undefined symbol has no address column, so the first word is its kind and the second
        // its name.
        words >> kind >> name;
        // Cuts off a version suffix, so that "ioctl@VERSION" compares as "ioctl". A name without
        // '@' stays whole, as find then gives npos.
        name = name.substr(0, name.find('@'));
        // A direct import of one of these would mean that the library goes around the platform
        // layer, and a simulated device would then not see the call.
        EXPECT_TRUE(name != "ioctl" && name != "poll" && name != "popen") << line;
    }
}

}  // namespace
}  // namespace tvhal_agent_test
