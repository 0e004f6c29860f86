// Key-value parameters of the audio HAL as text: "key1=value1;key2=value2". Pairs are kept in key
// order; a key given without "=" is a key with an empty value (a question for getParameters).
#pragma once

#include <map>
#include <string>

#include <utils/Errors.h>
#include <utils/String8.h>

namespace android {

class AudioParameter {
  public:
    AudioParameter() = default;
    // Parses the text; empty pairs are skipped, the first "=" of a pair ends its key.
    explicit AudioParameter(const String8& keyValuePairs);

    // ALREADY_EXISTS when the key is there already (its value is kept).
    status_t add(const String8& key, const String8& value);
    status_t addInt(const String8& key, int value);
    status_t addFloat(const String8& key, float value);
    status_t addKey(const String8& key);
    // BAD_VALUE when the key is not there.
    status_t remove(const String8& key);
    // BAD_VALUE when the key is not there.
    status_t get(const String8& key, String8& value) const;
    status_t getInt(const String8& key, int& value) const;

    size_t size() const { return mParameters.size(); }
    // The pair at `index` in key order; BAD_VALUE past the end.
    status_t getAt(size_t index, String8& key, String8& value) const;
    // "k1=v1;k2=v2" (a key without a value as "k=").
    String8 toString() const { return toStringImpl(true); }
    // "k1;k2".
    String8 keysToString() const { return toStringImpl(false); }

  private:
    String8 toStringImpl(bool withValues) const;

    std::map<std::string, std::string> mParameters;
};

}  // namespace android
