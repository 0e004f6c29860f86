// Percent-encoded request words.
#include "control_words.h"

namespace audio_sim {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool decodeWord(const std::string& word, std::string* out) {
    out->clear();
    // encodeWords writes an empty word as a lone "%", so this case must come before the loop,
    // which would reject a "%" without digits.
    if (word == "%") return true;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            *out += word[i];
            continue;
        }
        // A digit past the end of the word counts as -1, so "%4" is refused, while "%41" gives 4 *
        // 16 + 1 = 65, the letter A.
        int high = i + 1 < word.size() ? hexValue(word[i + 1]) : -1;
        int low = i + 2 < word.size() ? hexValue(word[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        *out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

}  // namespace

std::string encodeWords(const std::vector<std::string>& words) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string line;
    for (size_t w = 0; w < words.size(); ++w) {
        if (w > 0) line += ' ';
        if (words[w].empty()) {
            line += '%';
            continue;
        }
        // The loop variable is unsigned so that bytes from 0x80 up pass the 0x7f test and index
        // kDigits with 0 to 15; a blank (0x20) becomes "%20".
        for (unsigned char c : words[w]) {
            if (c <= ' ' || c == '%' || c >= 0x7f) {
                line += '%';
                line += kDigits[c >> 4];
                line += kDigits[c & 0xf];
            } else {
                line += static_cast<char>(c);
            }
        }
    }
    return line;
}

// Runs of blanks yield no words, since an empty word has its own "%" form. On false, the words
// decoded before the bad one stay in *words.
bool decodeWords(const std::string& line, std::vector<std::string>* words) {
    words->clear();
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        if (end > start) {
            std::string word;
            if (!decodeWord(line.substr(start, end - start), &word)) return false;
            words->push_back(std::move(word));
        }
        start = end + 1;
    }
    return true;
}

}  // namespace audio_sim
