// Subtitle cue payload: splits a WebVTT cue block into its settings and payload text, and turns
// the line, position, size and align settings into a box of percentages and an alignment.
#include <math.h>
#include <stdio.h>

#include <cstring>

#include "ExtraEventDataBase.h"

namespace {

// Box bytes wrap modulo 256; a value's integer part truncates toward zero, negatives give 0.
uint8_t integerPartByte(double value) {
    // Written as a negated test so that NaN, for which every comparison is false, also gives 0.
    if (!(value > 0.0)) return 0;
    // The remainder is taken before the cast because converting a double outside the byte range is
    // undefined. 300.7 becomes 300, then 44.
    return static_cast<uint8_t>(fmod(floor(value), 256.0));
}

// Text before and after the first ','; `hasSecond` is false without a ','.
struct SplitValue {
    std::string first;
    std::string second;
    bool hasSecond = false;
};

SplitValue splitAtComma(const std::string& value) {
    SplitValue split;
    size_t comma = value.find(',');
    // Without a comma, npos as the length takes the whole value. "50%,center" gives "50%" and
    // "center"; "50%," gives an empty second part with hasSecond set.
    split.first = value.substr(0, comma);
    if (comma != std::string::npos) {
        split.second = value.substr(comma + 1);
        split.hasSecond = true;
    }
    return split;
}

bool startsWith(const std::string& piece, const char* prefix) {
    // compare stops at the end of a short piece, so a piece shorter than the prefix simply does
    // not match.
    return piece.compare(0, strlen(prefix), prefix) == 0;
}

// One setting to look for: the name includes its colon, the value is what follows it. `found`
// separates an empty value from an absent setting.
struct CueSettings {
    const char* name;
    std::string value;
    bool found = false;
};

}  // namespace

// `size` sets the text length, so the input needs no terminator; null text gives an empty cue. The
// given box and alignment are starting values that parsing may replace.
VYSubtitle::VYSubtitle(const char* text, uint32_t size, const sSubtitleBox* box,
                       eSubtitleAlignment alignment, int64_t durationMs, bool parse)
    : text(text != nullptr ? std::string(text, size) : std::string()),
      duration(durationMs),
      alignment(alignment) {
    if (box != nullptr) this->box = *box;
    if (parse) doParse();
}

// Drops everything up to the end of the timing line and reads the settings on it. "00:01 --> 00:02
// line:50%\nHi\n\n" yields the settings "line:50%" and the text "Hi". Without an arrow, or without
// a newline after it, the text is kept from its start.
void VYSubtitle::doParse() {
    const size_t length = text.size();
    size_t payloadStart = 0;
    if (length >= 3) {
        const size_t arrow = text.find("-->");
        if (arrow != std::string::npos) {
            const size_t newline = text.find('\n', arrow + 3);
            if (newline != std::string::npos) {
                payloadStart = newline + 1;
                if (arrow + 4 < length - 1) {
                    // Starts past the arrow and the blank after it, so the space found is the one
                    // behind the end time. A space beyond the newline belongs to the payload.
                    const size_t space = text.find(' ', arrow + 4);
                    if (space != std::string::npos && space < newline) {
                        doParseSettings(text.substr(space + 1, newline - space - 1).c_str());
                    }
                }
            }
        }
    }
    std::string payload = text.substr(payloadStart);
    // Newlines go in pairs: two vanish, three leave one, and a single one stays.
    while (payload.size() >= 2 && payload[payload.size() - 1] == '\n' &&
           payload[payload.size() - 2] == '\n') {
        payload.resize(payload.size() - 2);
    }
    text = payload;
}

void VYSubtitle::doParseSettings(const char* settings) {
    // Replaces the constructor's alignment as soon as there are settings, even if none of them is
    // an align setting.
    alignment = SUBTITLE_ALIGN_CENTER;
    if (settings == nullptr) return;

    // The first occurrence of each setting wins.
    CueSettings align{"align:", "", false}, line{"line:", "", false};
    CueSettings position{"position:", "", false}, size{"size:", "", false};
    CueSettings* const kinds[] = {&align, &line, &position, &size};
    const std::string all(settings);
    size_t start = 0;
    while (start < all.size()) {
        // Several blanks in a row give empty pieces, which match no name.
        size_t end = all.find_first_of(" \t", start);
        if (end == std::string::npos) end = all.size();
        const std::string piece = all.substr(start, end - start);
        start = end + 1;
        for (CueSettings* kind : kinds) {
            if (!kind->found && startsWith(piece, kind->name)) {
                kind->value = piece.substr(strlen(kind->name));
                kind->found = true;
                break;
            }
        }
    }

    // Size first: a centred or right-anchored position depends on it.
    short sizeValue = 0;
    // Reads whole numbers only, so "33.5%" gives 33.
    if (size.found && sscanf(size.value.c_str(), "%hi%%", &sizeValue) == 1) {
        box.size = static_cast<uint8_t>(sizeValue);
    }

    if (line.found && !line.value.empty()) {
        const SplitValue split = splitAtComma(line.value);
        if (!split.first.empty() && split.first.back() == '%') {
            float percent = 0;
            if (sscanf(split.first.c_str(), "%f%%", &percent) == 1) {
                box.line = integerPartByte(percent);
            }
            // "50%,center" ends at 47.
            if (split.hasSecond && split.second == "center") box.line = box.line - 3;
        } else {
            // A line number: 16 lines of 6.25 % each, negative ones counted from the bottom.
            int number = 0;
            if (sscanf(split.first.c_str(), "%d", &number) == 1) {
                box.line = number >= 0
                               ? integerPartByte(number * 6.25)
                               : static_cast<uint8_t>(100 - integerPartByte(-(double)number * 6.25));
            }
        }
    }

    if (position.found) {
        const SplitValue split = splitAtComma(position.value);
        float percent = 0;
        if (sscanf(split.first.c_str(), "%f%%", &percent) == 1) {
            if (!split.hasSecond || split.second == "line-left") {
                box.position = integerPartByte(percent);
            } else if (split.second == "center") {
                // With a size of 40 this gives 30, which leaves equal margins on both sides; the
                // percentage itself is not used.
                box.position = static_cast<uint8_t>((100 - box.size) / 2);
            } else if (split.second == "line-right") {
                // The percentage marks the right edge: 80% with a size of 30 starts at 50.
                box.position = static_cast<uint8_t>(integerPartByte(percent) - box.size);
            }
        }
    }

    // Other values, such as "start", keep the centre set at the top.
    if (align.found) {
        if (align.value == "left") {
            alignment = SUBTITLE_ALIGN_LEFT;
        } else if (align.value == "right") {
            alignment = SUBTITLE_ALIGN_RIGHT;
        }
    }
}
