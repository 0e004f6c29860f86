// Readers of the simulated server's effects and the shared fixture of the effect tests.
#include "effect_test_support.h"

#include <cstring>
#include <sstream>

#include <tvhost/audio/binder_call.h>

#include "audio_test_env.h"
#include "sysaudio_test_support.h"

namespace sysaudio_test {

// Runs after each test, passed or failed. The tests count on a fresh start: one of them expects
// every effect to be absent.
void EffectServerTest::TearDown() {
    resetSysAudio();
}

void EffectServerTest::create(std::initializer_list<uint32_t> indexes) {
    // Creates the effects in the order given. The assertion leaves only this function at the first
    // failure, so later indexes are skipped while the test itself goes on.
    for (uint32_t index : indexes) ASSERT_EQ(runCmd({0x2005, index}).ret, 0) << index;
}

std::vector<ListedEffect> listedEffects() {
    std::vector<ListedEffect> effects;
    for (const std::string& line : splitLines(audio_test::serverRequest({"effects"}))) {
        ListedEffect effect;
        std::istringstream words(line);
        // The first four words are read by position, and what follows as key=value pairs in any
        // order, except the name.
        words >> effect.id >> effect.type >> effect.uuid >> effect.enabled;
        std::string word;
        while (words >> word) {
            const size_t equals = word.find('=');
            if (equals == std::string::npos) continue;
            // Splits at the first '=', so a value may hold further ones.
            std::string key = word.substr(0, equals), value = word.substr(equals + 1);
            // The name is last and may hold blanks.
            if (key == "name") {
                std::string rest;
                // Takes the rest of the line with its leading blank: "name=Virtual X" is split
                // into "Virtual" and " X" and put together again. This also ends the loop, as no
                // words are left.
                std::getline(words, rest);
                value += rest;
            }
            effect.fields[key] = value;
        }
        effects.push_back(effect);
    }
    return effects;
}

ListedEffect listedEffect(const std::string& type) {
    // Asks the server anew on each call, so a test sees the current enabled state. The first
    // effect of the type wins.
    for (const ListedEffect& effect : listedEffects()) {
        if (effect.type == type) return effect;
    }
    return {};
}

std::vector<EffectRecord> effectRecords(const std::string& type) {
    std::vector<EffectRecord> records;
    for (const std::string& line : splitLines(audio_test::serverRequest({"effect-log"}))) {
        EffectRecord record;
        std::istringstream words(line);
        std::string op, param, psize, vsize, value;
        words >> record.effect >> record.type >> op >> param >> psize >> vsize >> value;
        // An empty type keeps the records of every effect, in the order of the log.
        if (!type.empty() && record.type != type) continue;
        record.isSet = op == "set";
        // Reads the number after '='. std::stoi throws if there is none, so a malformed line fails
        // the test instead of passing as 0.
        record.param = std::stoi(param.substr(param.find('=') + 1));
        record.psize = static_cast<uint32_t>(std::stoul(psize.substr(psize.find('=') + 1)));
        record.vsize = static_cast<uint32_t>(std::stoul(vsize.substr(vsize.find('=') + 1)));
        record.value = value.substr(value.find('=') + 1);
        records.push_back(record);
    }
    return records;
}

std::string wordsHex(const std::vector<int32_t>& words) {
    // Memory order means the low byte comes first on a little-endian machine: 7 is shown as
    // 07000000.
    return tvhost::audio::hexBytes(words.data(), words.size() * sizeof(int32_t));
}

std::string floatsHex(const std::vector<float>& values) {
    return tvhost::audio::hexBytes(values.data(), values.size() * sizeof(float));
}

}  // namespace sysaudio_test
