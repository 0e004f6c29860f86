// The current command (EffectIndex, ParamIndex and its values) and how its values are read: from
// the command line or, in the loop, from standard input. Every field keeps its value until a new
// one is read into it.
#pragma once

#include <cstdio>

struct EffectCommand {
    int effectIndex = 0;
    int paramIndex = 0;
    int value = 0;
    float scale = 0;
    int hpeqBands[5] = {};
    int geqBands[9] = {};
    float values[10] = {};
};

enum class ReadResult { Read, NotANumber, End };

// Where values come from: the words of the command line, or a stream read with scanf rules.
class ValueSource {
  public:
    virtual ~ValueSource() = default;
    virtual ReadResult readInt(int* value) = 0;
    virtual ReadResult readFloat(float* value) = 0;
    // Whether the array ids take their floats from here (the loop reads one integer instead).
    virtual bool readsArrays() const = 0;
};

class ArgumentSource : public ValueSource {
  public:
    ArgumentSource(int count, char** words) : mCount(count), mWords(words) {}
    // A word that is not a number leaves the value as it was.
    ReadResult readInt(int* value) override;
    ReadResult readFloat(float* value) override;
    bool readsArrays() const override { return true; }
    int remaining() const { return mCount - mNext; }

  private:
    int mCount;
    char** mWords;
    int mNext = 0;
};

class StreamSource : public ValueSource {
  public:
    explicit StreamSource(FILE* in) : mIn(in) {}
    ReadResult readInt(int* value) override;
    ReadResult readFloat(float* value) override;
    bool readsArrays() const override { return false; }
    // Skips one whitespace-delimited word; false when the end of input came first.
    bool discardWord();

  private:
    FILE* mIn;
};

// How many values the command's EffectIndex and ParamIndex take from `source`.
int valuesNeeded(const EffectCommand& command, const ValueSource& source);
// Reads them in order into the command, echoing each as it is read; stops at the first that
// cannot be read.
ReadResult readValues(EffectCommand& command, ValueSource& source);
