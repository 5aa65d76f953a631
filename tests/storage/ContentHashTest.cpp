/*
 * Checks ContentHash and the incremental ContentHasher. Fixed byte strings must keep their exact
 * 64-bit hashes, and feeding the same bytes to ContentHasher in parts of any size must give the
 * one-shot hash.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/ContentHash.h"

// Journals on users' disks hold these hashes: a byte string keeps its hash for good.
TEST(ContentHash, KeepsTheHashesStoredJournalsHold) {
  struct Case {
    std::string bytes;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"", 0xef46db3751d8e999ULL},
      {"a", 0xd24ec4f1a98c6e5bULL},
      {"tarnwick", 0x0125096b4be1babaULL},
      {"0123456789abcdef0123456789abcdef!", 0x8afff4daac4e677eULL},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ContentHash(c.bytes), c.hash) << c.bytes;
}

TEST(ContentHash, GivesTheSameHashForTheBytesInAnyParts) {
  std::string bytes(100003, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  // Lengths and part sizes sit on and either side of 32 and 64, so the parts split, end on and
  // span those sizes.
  for (const std::size_t length : {0, 1, 31, 32, 33, 64, 65, 1000, 100003}) {
    const std::string_view whole = std::string_view(bytes).substr(0, length);
    for (const std::size_t part : {1, 3, 8, 31, 32, 33, 100, 4096, 262144}) {
      ContentHasher hasher;
      for (std::size_t at = 0; at < whole.size(); at += part)
        hasher.Add(whole.substr(at, part));
      EXPECT_EQ(hasher.Digest(), ContentHash(whole)) << length << " bytes in parts of " << part;
    }
  }
}
