#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// Whose a crash journal is: the user and the computer that wrote it. A sync engine carries a
// journal to the other computers that share the folder, and a shared folder shows it to the
// other users; only its owner may use it, so each owner's journal has a name of its own,
// ".<name>.u<uid>-<computer>.journal", and no run looks at another owner's name at all.
struct JournalOwner {
  uid_t user = 0;
  std::string computer;  // sixteen hex digits made from the computer's identity
};

// This run's owner: the effective user and this computer.
JournalOwner ThisJournalOwner();

// The computer's identity, for tests that play two computers on one machine; empty for the
// real one (the machine id, or the host name where there is none).
void UseComputerIdentity(std::string identity);

// The computer part of a journal's name: a hash of the identity, as the machine id is not to
// be published and the name travels wherever the folder does.
std::string ComputerTag(std::string_view identity);

// What follows the data file's name in `owner`'s journal's name: ".u<uid>-<computer>.journal".
std::string JournalNameEnd(const JournalOwner& owner);

// The CP932 path of `owner`'s journal beside the CP932 data file path (its short form when the
// name, with `reserve` bytes more, would not fit the file-name limit).
std::string OwnedJournalPath(std::string_view dataPath, const JournalOwner& owner,
                             std::size_t reserve);
// The journal of the earlier form, ".<name>.journal", which named no owner: it is offered to
// the user who owns the file, as before.
std::string EarlierJournalPath(std::string_view dataPath, std::size_t reserve);

// Where another user has taken `owner`'s journal name (in a folder with the sticky bit, where
// it cannot be moved aside), the journal falls back to a name of the owner's with six random
// characters in place of the X's of this pattern (a CP932 path), which the next open finds by
// the same pattern.
std::string FallbackJournalPattern(std::string_view dataPath, const JournalOwner& owner,
                                   std::size_t reserve);
// The number of X's at the pattern's end, before ".journal".
constexpr std::size_t kFallbackRandomPart = 6;
