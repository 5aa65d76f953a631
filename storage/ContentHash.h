#pragma once

#include <cstdint>
#include <string_view>

// A fast 64-bit hash of a byte string, four lanes of multiply-rotate rounds over 32-byte
// stripes: it tells a data file from another one and a whole journal record from a torn one.
// Not a defence against anyone who forges bytes on purpose.
std::uint64_t ContentHash(std::string_view bytes);
