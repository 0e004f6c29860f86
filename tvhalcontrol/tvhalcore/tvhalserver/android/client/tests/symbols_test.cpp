// Every operation name of the forwarding Parts is a function the shipped library exports: read
// from the dynamic symbols of libtvhal_agent.so itself.
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "SourceManager.h"
#include "operation_table.h"
#include "tvhalAgent.h"

namespace {

// "Class::name" of every function the library defines, from its dynamic symbol table.
std::set<std::string> exportedFunctions(const std::string& path) {
    std::set<std::string> names;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return names;
    struct stat st;
    fstat(fd, &st);
    void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return names;
    const auto* base = static_cast<const uint8_t*>(map);
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(base + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM) continue;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(base + sections[i].sh_offset);
        const char* strings = reinterpret_cast<const char*>(base + sections[sections[i].sh_link].sh_offset);
        for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k) {
            if (symbols[k].st_shndx == SHN_UNDEF || ELF64_ST_TYPE(symbols[k].st_info) != STT_FUNC) continue;
            int status = 0;
            char* demangled = abi::__cxa_demangle(strings + symbols[k].st_name, nullptr, nullptr, &status);
            if (status == 0 && demangled != nullptr) {
                const std::string name(demangled);
                names.insert(name.substr(0, name.find('(')));
            }
            free(demangled);
        }
    }
    munmap(map, size_t(st.st_size));
    return names;
}

TEST(LibrarySymbols, EveryOperationNameOfTheForwardingPartsIsExported) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&tvhalAgent::getInstance), &info), 0);
    ASSERT_NE(std::string(info.dli_fname).find("libtvhal_agent.so"), std::string::npos) << info.dli_fname;
    const std::set<std::string> exported = exportedFunctions(info.dli_fname);
    ASSERT_FALSE(exported.empty());

    std::set<std::string> wanted;
    for (const auto& row : tvhal_agent_test::operationTable()) {
        const std::string name = row.call.substr(0, row.call.find_first_of(" @"));
        wanted.insert("tvhalAgent::" + name);
    }
    for (const char* name :
         {"OpenTv", "CloseTv", "OpenwindowsSizeThread", "StopTvLock", "IsDVISignal", "signalResumeDetect",
          "signalPauseDetect", "signalPauseDetectAndStop", "KillMediaServerClient", "MediaServerClientIsExit",
          "getHDMIFrameRate", "getAllmMode", "getInputSourceIsHdmi", "getHdmiStableStatus",
          "canSwitchDlgAfterSwitchSource", "setDtvPlayingStatus", "getDtvPlayingStatus", "GetSourceConnectStatus",
          "GetCurrentSourceInputLock", "GetCurrentSignalInfo", "SetSourceSwitchInput", "CloseSourceInput",
          "SetCurrentTransfSourceInputLock", "setSourceStrWakeUp", "setHdmiStableStatus",
          "updateHdrGameModeStatus", "onDynamicRangeChangeCallback", "GetCurrentWindowSource",
          "GetCurrentTransfSourceInputLock", "getCurrentSourceStsInfo", "SwitchPort", "Audio_DisConnectSource",
          "InitAudioDefaultValue", "isSourceSwitching", "SetSource", "getVideoDisplayStatus", "check_dvi_signal",
          "SetHdmiEdidPath"}) {
        wanted.insert(std::string("SourceManager::") + name);
    }
    wanted.insert("AudioApiManager::dispatchAudioCmd");
    EXPECT_GT(wanted.size(), 330u);
    for (const std::string& name : wanted) EXPECT_EQ(exported.count(name), 1u) << name;
}

}  // namespace
