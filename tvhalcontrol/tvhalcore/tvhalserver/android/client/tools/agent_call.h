// Every operation of tvhalAgent by name, with its inputs given as text: the core of the
// tvhal_agent_call tool, which the tests share. An operation's inputs are parsed by type in order
// (numbers, true/false, texts, buffers and records as hex, number lists as 1,2,3); it runs with
// output places prefilled (zero for the tool); its result and each output come back as text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class tvhalAgent;

namespace tvhal_agent_call {

// The bytes a buffer argument of the tool holds: inputs are zero-padded to it, outputs filled.
constexpr size_t kBufferBytes = 65536;

struct Output {
    int position;        // 1-based position of the argument
    std::string text;    // its value after the call
    bool untouched;      // the operation left it as it was before the call
};

struct Outcome {
    bool ok = false;     // the arguments were taken and the operation ran
    std::string error;   // why not
    std::string result;  // a number, true/false, void, a text or a record as hex
    std::vector<Output> outputs;
};

struct Operation {
    std::string name;    // the agent's name; a further overload has "@" and its argument count
    int parameters;      // its argument count
    std::string shape;   // "(inputs) -> result argN:output ..."
    std::function<Outcome(tvhalAgent&, const std::vector<std::string>& args, uint8_t fill)> call;
    std::function<std::vector<std::string>()> sampleArguments;  // valid inputs, for tests
    // Why the inputs do not fit, or "" when they do; nothing is called.
    std::function<std::string(const std::vector<std::string>& args)> check;
};

// Every operation, in the agent's order.
const std::vector<Operation>& operations();
const Operation* find(const std::string& name);

// The tool's lines: the result on the first, then argN=VALUE for each output.
std::string format(const Outcome& outcome);

}  // namespace tvhal_agent_call
