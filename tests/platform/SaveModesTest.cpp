#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/MessageText.h"
#include "platform/MetadataCalls.h"
#include "platform/RescueFile.h"
#include "tests/support/FailureText.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr uid_t kNeighbour = 4321;
constexpr gid_t kClub = 4500;

// The process's file-mode creation mask, fixed for the while.
class MaskGuard {
 public:
  explicit MaskGuard(mode_t mask) : saved_(umask(mask)) {}
  MaskGuard(const MaskGuard&) = delete;
  MaskGuard& operator=(const MaskGuard&) = delete;
  ~MaskGuard() { umask(saved_); }

 private:
  mode_t saved_;
};

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status;
}

struct FolderCase {
  mode_t folderMode;
  bool clubsFolder;  // the folder's group is the club's, else the user's own
  gid_t group;       // the new catch log's
  mode_t mode;       // the new catch log's
};

// A new catch log takes the group a set-group-ID folder passes on, and is open to that group
// for writing where the folder is.
TEST(SaveModesTest, ANewCatchLogTakesTheSharedFoldersGroupAndItsWriting) {
  if (!CanBecomeOthers()) GTEST_SKIP() << "needs root to give the folder another group";
  const MaskGuard mask(022);
  const std::vector<FolderCase> cases = {
      {02775, true, kClub, 0664},
      {02755, true, kClub, 0644},
      {0775, true, 0, 0644},  // the group is not passed on, and the user's own gets no more
      {0700, false, 0, 0644},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.folderMode);
    TempFolder folder;
    ASSERT_EQ(chown(folder.Path().c_str(), 0, c.clubsFolder ? kClub : 0), 0);
    ASSERT_EQ(chmod(folder.Path().c_str(), c.folderMode), 0);
    files::WriteWholeFile(folder.Path("new.xml"), "first");
    const struct stat status = StatusOf(folder.Path("new.xml"));
    EXPECT_EQ(status.st_gid, c.group);
    EXPECT_EQ(status.st_mode & 07777, c.mode);
  }
}

// The first user's new catch log in a shared folder can be saved by the second.
TEST(SaveModesTest, ASecondUserOfASharedFolderSavesTheFirstOnesNewCatchLog) {
  if (!CanBecomeOthers()) GTEST_SKIP() << "needs root to act as two users";
  const MaskGuard mask(022);
  constexpr uid_t kFirst = 4401, kSecond = 4402;
  for (const mode_t folderMode : {02775, 03775}) {
    SCOPED_TRACE(folderMode);
    TempFolder folder;
    ASSERT_EQ(chown(folder.Path().c_str(), 0, kClub), 0);
    ASSERT_EQ(chmod(folder.Path().c_str(), folderMode), 0);
    const std::string path = folder.Path("new.xml");
    {
      AsUser user(kFirst, kFirst, {kFirst, kClub});
      files::WriteWholeFile(path, "first");
    }
    {
      AsUser user(kSecond, kSecond, {kSecond, kClub});
      EXPECT_EQ(FailureText([&] { files::WriteWholeFile(path, "second"); }), "(no failure)");
    }
    EXPECT_EQ(folder.Read("new.xml"), "second");
    const struct stat status = StatusOf(path);
    EXPECT_EQ(status.st_gid, kClub);
    EXPECT_EQ(status.st_mode & 07777, 0664u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"new.xml"});
  }
}

// The calls of a file system without owners, modes or extended attributes.
int ModeFails(int, mode_t) {
  errno = ENOSYS;
  return -1;
}
int OwnerFails(int, uid_t, gid_t) {
  errno = ENOSYS;
  return -1;
}
int AttributeFails(int, const char*, const void*, std::size_t, int) {
  errno = EOPNOTSUPP;
  return -1;
}
int ModeFailsWith(int error) {
  errno = error;
  return -1;
}

class MetadataGuard {
 public:
  explicit MetadataGuard(const files::MetadataCalls& calls)
      : saved_(files::UseMetadataCalls(calls)) {}
  MetadataGuard(const MetadataGuard&) = delete;
  MetadataGuard& operator=(const MetadataGuard&) = delete;
  ~MetadataGuard() { files::UseMetadataCalls(saved_); }

 private:
  files::MetadataCalls saved_;
};

int failingError = 0;

// Where the file system cannot keep owners, modes or attributes, the content is still saved
// and rescued; a real failure of the disk still fails the save and leaves the file alone.
TEST(SaveModesTest, OwnerModeAndAttributesAreBestEffortWhereTheFileSystemLacksThem) {
  struct ErrorCase {
    int error;
    bool saved;
  };
  const ErrorCase cases[] = {
      {ENOSYS, true}, {EPERM, true}, {ENOTSUP, true}, {EOPNOTSUPP, true}, {EIO, false}};
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.error);
    TempFolder folder;
    folder.Write("log.xml", "old");
    setxattr(folder.Path("log.xml").c_str(), "user.origin", "river", 5, 0);
    failingError = c.error;
    const MetadataGuard guard(
        {[](int, mode_t) { return ModeFailsWith(failingError); }, OwnerFails, AttributeFails});
    const std::string failure =
        FailureText([&] { files::WriteWholeFile(folder.Path("log.xml"), "new"); });
    EXPECT_EQ(failure == "(no failure)", c.saved) << failure;
    EXPECT_EQ(folder.Read("log.xml"), c.saved ? "new" : "old");
    const auto rescue = files::WriteRescueFile(folder.Path("log.xml"), "kept");
    EXPECT_EQ(rescue.has_value(), c.saved);
    EXPECT_EQ(folder.Names().size(), c.saved ? 2u : 1u);
  }
  {
    TempFolder folder;
    const MetadataGuard guard({ModeFails, OwnerFails, AttributeFails});
    files::WriteWholeFile(folder.Path("new.xml"), "new");
    EXPECT_EQ(folder.Read("new.xml"), "new");
  }
}

struct RescueCase {
  const char* what;
  mode_t dataMode;  // of the user's catch log
  bool neighboursFile;
  bool link;
  mode_t rescueMode;
};

// A rescue is never more open than the user's catch log and always readable by its owner,
// whatever stands at the catch log's path when it is written.
TEST(SaveModesTest, ARescueIsTheUsersToReadAndNoMoreOpenThanTheCatchLog) {
  const MaskGuard mask(022);
  const bool root = geteuid() == 0;
  const std::vector<RescueCase> cases = {
      {"mode 000", 0000, false, false, 0600},          {"mode 640", 0640, false, false, 0640},
      {"mode 444", 0444, false, false, 0644},          {"neighbour's 666", 0666, true, false, 0600},
      {"link to a 666 file", 0666, false, true, 0600},
  };
  for (const RescueCase& c : cases) {
    if (c.neighboursFile && !root) continue;
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder.Path("log.xml");
    folder.Write(c.link ? "elsewhere.xml" : "log.xml", "theirs");
    if (c.link) symlink("elsewhere.xml", path.c_str());
    ASSERT_EQ(chmod(path.c_str(), c.dataMode), 0);
    if (c.neighboursFile) chown(path.c_str(), kNeighbour, kNeighbour);
    const auto rescue = files::WriteRescueFile(path, "kept");
    ASSERT_TRUE(rescue);
    EXPECT_EQ(StatusOf(*rescue).st_mode & 07777, c.rescueMode);
  }
  TempFolder folder;
  const auto rescue = files::WriteRescueFile(folder.Path("new.xml"), "kept");
  ASSERT_TRUE(rescue);
  EXPECT_EQ(StatusOf(*rescue).st_mode & 07777, 0644u);
}

}  // namespace
