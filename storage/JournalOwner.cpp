#include "storage/JournalOwner.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>

#include "platform/HiddenName.h"
#include "storage/ContentHash.h"

namespace {

std::optional<std::string>& IdentityForTests() {
  static std::optional<std::string> identity;
  return identity;
}

// The machine id stays with an installed system whatever its host name becomes, and two
// computers that share a default host name still differ in it; a system without one is known
// by its host name.
std::string RealComputerIdentity() {
  std::ifstream file("/etc/machine-id");
  std::string identity;
  if (file && std::getline(file, identity) && !identity.empty()) return identity;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') return host;
  return "unknown";
}

const std::string& ThisComputerTag() {
  static const std::string tag = ComputerTag(RealComputerIdentity());
  return tag;
}

}  // namespace

void UseComputerIdentity(std::string identity) {
  if (identity.empty()) {
    IdentityForTests().reset();
  } else {
    IdentityForTests() = std::move(identity);
  }
}

std::string ComputerTag(std::string_view identity) {
  // The identity behind a key of the program's own, so that the tag is no bare hash of it.
  const std::uint64_t hash = ContentHash("tarnwick crash journal\n" + std::string(identity));
  char tag[17];
  std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(hash));
  return tag;
}

JournalOwner ThisJournalOwner() {
  const auto& forTests = IdentityForTests();
  return {geteuid(), forTests ? ComputerTag(*forTests) : ThisComputerTag()};
}

std::string JournalNameEnd(const JournalOwner& owner) {
  return ".u" + std::to_string(owner.user) + "-" + owner.computer + ".journal";
}

std::string OwnedJournalPath(std::string_view dataPath, const JournalOwner& owner,
                             std::size_t reserve) {
  return files::HiddenSiblingPath(dataPath, JournalNameEnd(owner), reserve);
}

std::string EarlierJournalPath(std::string_view dataPath, std::size_t reserve) {
  return files::HiddenSiblingPath(dataPath, ".journal", reserve);
}

std::string FallbackJournalPattern(std::string_view dataPath, const JournalOwner& owner,
                                   std::size_t reserve) {
  return files::HiddenSiblingPath(dataPath,
                                  ".u" + std::to_string(owner.user) + "-" + owner.computer + "-" +
                                      std::string(kFallbackRandomPart, 'X') + ".journal",
                                  reserve);
}
