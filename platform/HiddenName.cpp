#include "platform/HiddenName.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/CodePage.h"

namespace files {
namespace {

// FNV-1a: small and stable from run to run, which is all a name needs.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char byte : name) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The longest start of a UTF-8 name of at most `limit` bytes that ends on a character.
std::string_view CutAtCharacter(std::string_view name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
    --end;
  return name.substr(0, end);
}

}  // namespace

std::string FittingName(std::string_view name, std::string_view before, std::string_view after,
                        std::size_t reserve) {
  const std::size_t room = kLongestFileName > reserve ? kLongestFileName - reserve : 0;
  if (before.size() + name.size() + after.size() <= room) {
    return std::string(before) + std::string(name) + std::string(after);
  }
  char tag[24];
  std::snprintf(tag, sizeof tag, "~%016llx", static_cast<unsigned long long>(NameHash(name)));
  const std::size_t fixed = before.size() + (sizeof tag - 7) + after.size();
  const std::size_t keep = room > fixed ? room - fixed : 0;
  return std::string(before) + std::string(CutAtCharacter(name, keep)) + tag + std::string(after);
}

std::string HiddenSiblingPath(std::string_view dataPath, std::string_view after,
                              std::size_t reserve) {
  // A trail byte is never "/", so the last "/" of the CP932 path ends its folder.
  const std::size_t slash = dataPath.rfind('/');
  const std::size_t nameAt = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string folder(dataPath.substr(0, nameAt));
  const std::string_view name = dataPath.substr(nameAt);
  const std::optional<std::string> systemName = cp932::ToSystemName(name);
  if (!systemName) return folder + "." + std::string(name) + std::string(after);
  return folder + cp932::FromSystemName(FittingName(*systemName, ".", after, reserve));
}

}  // namespace files
