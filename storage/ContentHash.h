#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A fast 64-bit hash of a byte string, four lanes of multiply-rotate rounds over 32-byte
// stripes: it tells a data file from another one and a whole journal record from a torn one.
// Not a defence against anyone who forges bytes on purpose.
std::uint64_t ContentHash(std::string_view bytes);

// The same hash of a byte string given in consecutive parts, so that each part is hashed while
// it is fresh in the cache, as a file is read: any split gives ContentHash of the whole.
class ContentHasher {
 public:
  ContentHasher();
  void Add(std::string_view part);
  std::uint64_t Digest() const;

 private:
  std::uint64_t lanes_[4];
  std::uint64_t total_ = 0;
  char stripe_[32];  // the start of a stripe whose end has not come yet
  std::size_t held_ = 0;
};
