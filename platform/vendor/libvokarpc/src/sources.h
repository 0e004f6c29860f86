// Data the simulated DSPs deliver: the bytes of <runtime>/vokarpc/source-NAME when that file
// exists, else a generated pattern (16-bit little-endian words counting up from 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vokarpc::sim {

class Source {
public:
    // Never ends: a file is read round and round, the pattern goes on.
    static Source endless(const std::string& name);
    // Ends: a file's bytes once, or `generatedBytes` bytes of the pattern.
    static Source once(const std::string& name, uint64_t generatedBytes);

    // Bytes copied into `out`: `bytes`, fewer only at the end of a source that ends.
    size_t read(void* out, size_t bytes);
    uint64_t remaining() const;
    bool fromFile() const { return fromFile_; }

private:
    bool fromFile_ = false;
    bool endless_ = false;
    std::string data_;
    uint64_t length_ = 0;  // of a source that ends
    uint64_t offset_ = 0;
};

}  // namespace vokarpc::sim
