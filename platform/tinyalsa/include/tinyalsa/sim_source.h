// Simulated capture sources: a file <runtime>/tinyalsa/pcmC<card>D<device>c stands in for that
// capture device. A stream opened on it reads the file's bytes in order; once they are used up a
// read fails, as a device that has gone away.
#pragma once

#include <string>

namespace tinyalsa {

std::string simSourcePath(unsigned int card, unsigned int device);

}  // namespace tinyalsa
