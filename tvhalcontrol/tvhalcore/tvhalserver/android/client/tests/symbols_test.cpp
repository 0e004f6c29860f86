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
#include <vector>

#include <gtest/gtest.h>

#include "SourceManager.h"
#include "operation_table.h"
#include "tvhalAgent.h"

namespace {

// A symbol the library defines, from its dynamic symbol table.
struct Symbol {
    std::string raw;        // as the table holds it
    std::string qualified;  // "Class::name" of a C++ function, else the raw name
    unsigned type;          // STT_FUNC, STT_OBJECT ...
    uint64_t size;
    bool writable;          // in a section the program may write
};

// Maps the library and walks its section headers to the dynamic symbol table, the one the dynamic
// linker uses, so local names do not appear. A file that cannot be opened or mapped gives an empty
// list, not a failure, so callers have to check that they found something.
std::vector<Symbol> definedSymbols(const std::string& path) {
    std::vector<Symbol> found;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return found;
    struct stat st;
    fstat(fd, &st);
    void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after the descriptor is closed, so the file need not remain open
    // during the walk.
    close(fd);
    if (map == MAP_FAILED) return found;
    const auto* base = static_cast<const uint8_t*>(map);
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(base + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM) continue;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(base + sections[i].sh_offset);
        // For a symbol table, sh_link is the index of the section holding its names, and st_name
        // is an offset into that section.
        const char* strings = reinterpret_cast<const char*>(base + sections[sections[i].sh_link].sh_offset);
        for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k) {
            const Elf64_Sym& symbol = symbols[k];
            // Undefined symbols are imports, not exports. Reserved indexes such as SHN_ABS lie
            // above the section count and name no real section, so they must be skipped before
            // sections[] is indexed for the flags.
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx >= header->e_shnum) continue;
            // Both names start as the raw one; the qualified name is replaced below only if
            // demangling succeeds. The strings are copied, which lets the result outlive the
            // mapping.
            Symbol one{strings + symbol.st_name, strings + symbol.st_name, ELF64_ST_TYPE(symbol.st_info),
                       symbol.st_size, (sections[symbol.st_shndx].sh_flags & SHF_WRITE) != 0};
            int status = 0;
            char* demangled = abi::__cxa_demangle(one.raw.c_str(), nullptr, nullptr, &status);
            // A C name such as QVL_HAL_ENERGY_SetPWMParameter is not a mangled name, so the call
            // reports an error and the raw name stays.
            if (status == 0 && demangled != nullptr) {
                const std::string name(demangled);
                // Cuts the parameter list: "tvhalAgent::setPcMode(int)" becomes
                // "tvhalAgent::setPcMode". Overloads therefore share one qualified name.
                one.qualified = name.substr(0, name.find('('));
            }
            // With no buffer passed in, __cxa_demangle allocates the result with malloc and the
            // caller owns it; after a failure this frees null, which does nothing.
            free(demangled);
            found.push_back(one);
        }
    }
    munmap(map, size_t(st.st_size));
    return found;
}

std::string libraryPath() {
    Dl_info info{};
    // dladdr reports the loaded object that contains the given address, so the file examined is
    // the one this process really runs with, wherever it was installed. It returns 0 when no
    // object matches.
    if (dladdr(reinterpret_cast<void*>(&tvhalAgent::getInstance), &info) == 0) return "";
    return info.dli_fname;
}

// "Class::name" of every function the library defines.
std::set<std::string> exportedFunctions(const std::string& path) {
    std::set<std::string> names;
    for (const Symbol& symbol : definedSymbols(path)) {
        // Data symbols are left out, and the set folds overloads together, so a name found here
        // proves at least one function of that name, not a certain signature.
        if (symbol.type == STT_FUNC) names.insert(symbol.qualified);
    }
    return names;
}

TEST(LibrarySymbols, EveryOperationNameOfTheForwardingPartsIsExported) {
    const std::string path = libraryPath();
    // If the agent were linked into the test program itself, the path would be that program's and
    // the check would say nothing about the shared library.
    ASSERT_NE(path.find("libtvhal_agent.so"), std::string::npos) << path;
    const std::set<std::string> exported = exportedFunctions(path);
    // Stops here when the file could not be read, instead of reporting each wanted name as
    // missing.
    ASSERT_FALSE(exported.empty());

    std::set<std::string> wanted;
    for (const auto& row : tvhal_agent_test::operationTable()) {
        // A row's call starts with the operation name, and anything after the first space or @ is
        // dropped. With neither present, find_first_of gives npos and the whole text is the name.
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
    // Guards the list itself: if the operation table came out empty or much shorter, the loop
    // below would pass while checking little.
    EXPECT_GT(wanted.size(), 330u);
    for (const std::string& name : wanted) EXPECT_EQ(exported.count(name), 1u) << name;
}

TEST(LibrarySymbols, TheEnergyFunctionsTheGammaTablesAndTheManagersAreExported) {
    const std::vector<Symbol> symbols = definedSymbols(libraryPath());
    // Looks up by the raw name, so a function that lost its C linkage would be missed under its
    // mangled name. The pointer refers into the vector above, which must stay alive and unchanged
    // while it is used.
    auto find = [&](const std::string& raw) -> const Symbol* {
        for (const Symbol& symbol : symbols) {
            if (symbol.raw == raw) return &symbol;
        }
        return nullptr;
    };
    for (const char* name : {"QVL_HAL_ENERGY_SetAnalogBacklight", "QVL_HAL_ENERGY_SetPWMParameter",
                             "QVL_HAL_ENERGY_GetPWMParameter", "QVL_HAL_ENERGY_SetLocalDimmingEnable",
                             "QVL_HAL_ENERGY_GetLocalDimmingEnable"}) {
        const Symbol* symbol = find(name);  // unmangled: C linkage
        ASSERT_NE(symbol, nullptr) << name;
        EXPECT_EQ(symbol->type, unsigned(STT_FUNC)) << name;
    }
    for (const char* name : {"Gamma_Red1", "Gamma_Green1", "Gamma_Blue1"}) {
        const Symbol* symbol = find(name);
        ASSERT_NE(symbol, nullptr) << name;
        EXPECT_EQ(symbol->type, unsigned(STT_OBJECT)) << name;
        // The ELF size is in bytes and covers the whole object, so a change of either the element
        // count or the element type shows up here.
        EXPECT_EQ(symbol->size, 514u) << name;
        EXPECT_TRUE(symbol->writable) << name;
    }
    const std::set<std::string> exported = exportedFunctions(libraryPath());
    for (const char* name :
         {"VideoManager::getInstance", "VideoManager::getGrayLevel", "VideoManager::setDisplayVFreq",
          "PanelManager::getInstance", "PanelManager::QVL_HAL_PANEL_GetFreerunVfreq", "PlatformManager::getSysNode",
          "PowerManager::setSuspend", "CQvlHalCoreDLGManger::getDlgStatus", "CPQControl::getInstance",
          "CPQControl::Cpq_SetBrightness", "CPQControl::GetHDRMetadata", "PqUtils::SetAutoGamma",
          "PqUtils::SetMpegNR", "tvCoreUtils::readSys", "tvCoreUtils::tvReadSysfs",
          "VcomUtils::Qvl_hal_core_VCOM_DisplayVcomBmp"}) {
        // Matches class and function name only; a changed parameter list would still pass.
        EXPECT_EQ(exported.count(name), 1u) << name;
    }
}

}  // namespace
