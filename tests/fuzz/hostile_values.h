// Values a host's users and engine may hand a plug-in, decoded from fuzzer input: float
// bit patterns of every kind, integers at the edges of their range, and texts that are
// empty, binary, or just below, at and above the modules' working limits.
#pragma once

#include <cstdint>
#include <string>

#include "byte_reader.h"

namespace pxfuzz {

// Mostly the patterns arithmetic treats specially (signed zeros, denormals, infinities,
// NaNs with payloads, the extremes), else any 32 bits.
uint32_t floatBits(ByteReader& in);
float floatValue(ByteReader& in);
// Mostly the edges of the 32-bit range and of the modules' own limits, else any 32 bits.
int32_t integer(ByteReader& in);
std::string text(ByteReader& in);

}  // namespace pxfuzz
