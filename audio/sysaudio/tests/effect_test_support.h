// What the effect tests share: the server fixture with the effects made through their command,
// and readers of what the server shows of its effects (the effects list and the
// log of every parameter block received).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server_fixture.h"

namespace sysaudio_test {

// One line of "effects".
struct ListedEffect {
    int32_t id = 0;
    std::string type;
    std::string uuid;
    int enabled = -1;
    // priority, session, io, device, address, probe, control, uid, pid, package, name.
    std::map<std::string, std::string> fields;
};
std::vector<ListedEffect> listedEffects();
// The listed effect of a type; id 0 when there is none.
ListedEffect listedEffect(const std::string& type);

// One line of "effect-log".
struct EffectRecord {
    int32_t effect = 0;
    std::string type;
    bool isSet = false;
    int32_t param = 0;
    uint32_t psize = 0;
    uint32_t vsize = 0;
    std::string value;
};
std::vector<EffectRecord> effectRecords(const std::string& type = "");

// The hex the log shows for these 32-bit words (or floats), in memory order.
std::string wordsHex(const std::vector<int32_t>& words);
std::string floatsHex(const std::vector<float>& values);

// The effect rows' type ids.
inline constexpr const char* kBalanceType = "7cb34dc0-242e-11e6-bb63-0002a5d5c51b";
inline constexpr const char* kHpeqType = "ce2c14af-84df-4c36-acf5-87e428ed05fc";
inline constexpr const char* kVirtualXType = "5112a99e-b8b9-4c5e-91fd-a804d29c36b2";
inline constexpr const char* kDpeType = "f70bcbf4-7457-11ec-b4f0-020017000b7b";
inline constexpr const char* kDapType = "34033483-c5e9-4ff6-8b6b-0002a5d5c51b";
inline constexpr const char* kQvlPeqType = "c70c903c-f239-6be4-5365-231c3feb135c";
inline constexpr const char* kHearAidType = "b03b05af-6ac4-4832-7670-01f01aa7d147";

class EffectServerTest : public ServerTest {
  protected:
    void TearDown() override;
    // Creates the effects of these indexes through their command.
    void create(std::initializer_list<uint32_t> indexes);
    // Lines with `needle` of the tag.
    size_t count(const std::string& needle, const char* tag) { return log.find(needle, tag).size(); }
};

}  // namespace sysaudio_test
