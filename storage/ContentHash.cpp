/*
 * Computes one 64-bit hash of a byte string, either in a single call or in parts. ContentHash runs
 * four lanes over every whole 32-byte stripe through Stripes, then Finish folds the lanes together
 * with the total length and the leftover tail. ContentHasher keeps the same lanes, a running byte
 * count and up to 31 pending bytes between calls. Digest finishes over those pending bytes without
 * changing state, so it can be called at any point.
 */
#include "storage/ContentHash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;
constexpr std::size_t kStripe = 32;

std::uint64_t Load64(const char* p) {
  std::uint64_t value;
  std::memcpy(&value, p, 8);
  // Words are read as little-endian on any host, so a big-endian machine gives the same hash.
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  return value;
}

std::uint32_t Load32(const char* p) {
  std::uint32_t value;
  std::memcpy(&value, p, 4);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
  return value;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t input) {
  return std::rotl(lane + input * kPrime2, 31) * kPrime1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) {
  return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

// Runs the lanes over every whole stripe from p; gives where the stripes end.
const char* Stripes(std::uint64_t (&lanes)[4], const char* p, const char* end) {
  std::uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
  for (; static_cast<std::size_t>(end - p) >= kStripe; p += kStripe) {
    a = Round(a, Load64(p));
    b = Round(b, Load64(p + 8));
    c = Round(c, Load64(p + 16));
    d = Round(d, Load64(p + 24));
  }
  lanes[0] = a, lanes[1] = b, lanes[2] = c, lanes[3] = d;
  return p;
}

// The end of the hash: the lanes of a string of `total` bytes, of which `tail` (fewer than a
// stripe) were left after the last whole stripe.
std::uint64_t Finish(const std::uint64_t (&lanes)[4], std::uint64_t total, std::string_view tail) {
  std::uint64_t hash;
  // Fewer than 32 bytes never ran a stripe, so the seeded lanes are ignored and a fixed constant
  // starts the hash.
  if (total >= kStripe) {
    hash = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) +
           std::rotl(lanes[3], 18);
    for (const std::uint64_t lane : lanes)
      hash = Merge(hash, lane);
  } else {
    hash = kPrime5;
  }
  hash += total;
  const char* p = tail.data();
  const char* const end = p + tail.size();
  // The tail is taken in 8-byte steps, then one 4-byte step, then single bytes; a 13-byte tail is
  // one step of each kind.
  for (; end - p >= 8; p += 8)
    hash = std::rotl(hash ^ Round(0, Load64(p)), 27) * kPrime1 + kPrime4;
  if (end - p >= 4) {
    hash = std::rotl(hash ^ (Load32(p) * kPrime1), 23) * kPrime2 + kPrime3;
    p += 4;
  }
  for (; p < end; ++p)
    hash = std::rotl(hash ^ (static_cast<unsigned char>(*p) * kPrime5), 11) * kPrime1;
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace

// These seeds must match those in ContentHash, or a split input would not hash like the whole.
ContentHasher::ContentHasher() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void ContentHasher::Add(std::string_view part) {
  if (part.empty()) return;
  const char* p = part.data();
  const char* const end = p + part.size();
  total_ += part.size();
  // This tops up a partly filled stripe first. With held_ 20, a 5-byte part leaves held_ 25 and
  // returns. A 40-byte part takes 12 bytes, runs that stripe, then holds the other 28.
  if (held_ != 0) {
    const std::size_t taken = std::min(kStripe - held_, part.size());
    std::memcpy(stripe_ + held_, p, taken);
    held_ += taken;
    p += taken;
    if (held_ < kStripe) return;
    Stripes(lanes_, stripe_, stripe_ + kStripe);
    held_ = 0;
  }
  p = Stripes(lanes_, p, end);
  // The bytes left over, fewer than a stripe, wait for the next Add or for Digest.
  held_ = static_cast<std::size_t>(end - p);
  if (held_ != 0) std::memcpy(stripe_, p, held_);
}

std::uint64_t ContentHasher::Digest() const {
  return Finish(lanes_, total_, std::string_view(stripe_, held_));
}

std::uint64_t ContentHash(std::string_view bytes) {
  std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  const char* const end = bytes.data() + bytes.size();
  const char* const tail = Stripes(lanes, bytes.data(), end);
  return Finish(lanes, bytes.size(), std::string_view(tail, static_cast<std::size_t>(end - tail)));
}
