/*
 * Tests the file-system layer that takes and gives CP932 paths while names on disk are UTF-8: file
 * tests, whole-file reads, the current directory, folder resolution, extension search, renaming
 * and the executable's path. Each test builds its own TempFolder, and FailureText gives the
 * message a call fails with, or "(no failure)". Tests that change the current directory hold a
 * CurrentDirectoryGuard so the process returns to where it was. Cp932 turns a UTF-8 literal into
 * the CP932 path the functions expect.
 */
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageText.h"
#include "tests/support/FailureText.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::UnorderedElementsAreArray;

// Puts the process back into its current directory after a test that changes it.
class CurrentDirectoryGuard {
 public:
  ~CurrentDirectoryGuard() { fs::current_path(saved_); }

 private:
  // The saved path is taken when the guard is built, so the guard must be declared before the test
  // moves away.
  fs::path saved_ = fs::current_path();
};

// Names with a byte that starts a double-byte character and nothing after it: such a CP932
// path has no UTF-8 form, but the same byte is a valid name on disk.
constexpr char kLoneLeadByte[] = "\x81";

TEST(FileSystemTest, FileExistsOnlyForRegularFiles) {
  TempFolder folder;
  folder.Write("memo.txt", "x");
  folder.Write("真鯛.txt", "x");
  folder.Write(kLoneLeadByte, "x");
  fs::create_directory(folder.Path("old"));
  fs::create_symlink("memo.txt", folder.Path("to-file"));
  fs::create_symlink("old", folder.Path("to-folder"));
  fs::create_symlink("gone", folder.Path("dangling"));
  const std::vector<std::pair<std::string, bool>> cases = {
      {"memo.txt", true},   {Cp932("真鯛.txt"), true}, {"to-file", true},  {"old", false},
      {"to-folder", false}, {"dangling", false},       {"missing", false}, {kLoneLeadByte, false},
  };
  for (const auto& [name, exists] : cases) {
    // A link to a file counts and links to a folder or to nothing do not; the lone lead byte fails
    // because its CP932 path has no UTF-8 form, though the file exists.
    EXPECT_EQ(files::FileExists(folder.Path(name)), exists) << name;
  }
}

TEST(FileSystemTest, ReadsWholeFiles) {
  TempFolder folder;
  std::string large(300001, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) {
    // Each byte is i*7 mod 251, so values vary from byte to byte, e.g. byte 40 is 280 mod 251 =
    // 29.
    large[i] = static_cast<char>(i * 7 % 251);
  }
  // The contents include the empty file, a NUL, CR LF and 0x1A, each of which must come back
  // unchanged.
  const std::vector<std::string> contents = {"", "abc", std::string("\0\xFF\r\n\x1A", 5), large};
  for (const std::string& bytes : contents) {
    folder.Write("data", bytes);
    EXPECT_EQ(files::ReadWholeFile(folder.Path("data")).View(), bytes) << bytes.size();
  }
  folder.Write("真鯛.txt", "tai");
  // The CP932 path reaches the file written under its UTF-8 name.
  EXPECT_EQ(files::ReadWholeFile(folder.Path(Cp932("真鯛.txt"))).View(), "tai");
}

TEST(FileSystemTest, ReadFailsForWhatIsNoReadableFile) {
  TempFolder folder;
  fs::create_directory(folder.Path("old"));
  fs::create_symlink("gone", folder.Path("dangling"));
  ASSERT_EQ(mkfifo(folder.Path("pipe").c_str(), 0600), 0);
  folder.Write(kLoneLeadByte, "x");
  // A missing name, a folder, a dangling link, a FIFO and a name with no UTF-8 form all fail with
  // the same message naming the path.
  for (const std::string name : {"missing", "old", "dangling", "pipe", kLoneLeadByte}) {
    const std::string path = folder.Path(name);
    EXPECT_EQ(FailureText([&] { files::ReadWholeFile(path); }),
              Cp932("ファイル ") + path + Cp932(" は開けません"))
        << name;
  }
}

TEST(FileSystemTest, AReadWithALengthBoundRefusesLongerFiles) {
  TempFolder folder;
  for (const std::string bytes : {"", "abc", "abcd", "abcdefgh"}) {
    folder.Write("data", bytes);
    const std::string path = folder.Path("data");
    // With a bound of 4, the 4-byte file still reads and only the 8-byte one fails.
    EXPECT_EQ(
        FailureText([&] { files::ReadWholeFile(path, 4); }),
        bytes.size() <= 4 ? "(no failure)" : Cp932("ファイル ") + path + Cp932(" は開けません"))
        << bytes;
  }
}

TEST(FileSystemTest, ReadFailsWithoutPermission) {
  // Skipped for root, whose reads ignore permissions.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempFolder folder;
  folder.Write("secret", "x");
  fs::permissions(folder.Path("secret"), fs::perms::none);
  EXPECT_NE(FailureText([&] { files::ReadWholeFile(folder.Path("secret")); }), "(no failure)");
}

TEST(FileSystemTest, ChangesAndReportsTheCurrentDirectory) {
  TempFolder folder;
  const CurrentDirectoryGuard guard;
  fs::create_directory(folder.Path("真鯛"));
  const std::string path = folder.Path(Cp932("真鯛"));
  files::SetCurrentDirectory(path);
  EXPECT_EQ(files::CurrentDirectory(), path);
  // A relative ".." works from the CP932 folder and leads back to the test folder.
  files::SetCurrentDirectory("..");
  EXPECT_EQ(files::CurrentDirectory(), folder.Path());
}

TEST(FileSystemTest, ResolvesAFolderAndGoesBackEvenToARemovedCurrentDirectory) {
  TempFolder folder;
  const CurrentDirectoryGuard guard;
  fs::create_directory(folder.Path("pictures"));
  fs::create_directory(folder.Path("data"));
  fs::create_symlink("pictures", folder.Path("link"));
  files::SetCurrentDirectory(folder.Path("data"));
  // The link resolves to its target, and the relative path is taken from the current "data"
  // folder.
  EXPECT_EQ(files::ResolveFolder(folder.Path("link")), folder.Path("pictures"));
  EXPECT_EQ(files::ResolveFolder("../pictures/."), folder.Path("pictures"));
  // Resolving leaves the current directory where it was.
  EXPECT_EQ(fs::current_path(), fs::path(folder.Path("data")));
  EXPECT_EQ(FailureText([&] { files::ResolveFolder(folder.Path("missing")); }), "File not found");
  ASSERT_EQ(rmdir(folder.Path("data").c_str()), 0);  // the current directory goes
  // Resolving still works after the current directory is removed, and the process goes back into
  // the removed one.
  EXPECT_EQ(files::ResolveFolder(folder.Path("pictures")), folder.Path("pictures"));
  struct stat here, pictures;
  ASSERT_EQ(stat(".", &here), 0);
  // A link count of 0 shows "." is the removed folder; an inode differing from pictures' shows the
  // process was not left there.
  EXPECT_EQ(here.st_nlink, 0u);  // back in the removed one, not in the resolved folder
  ASSERT_EQ(stat(folder.Path("pictures").c_str(), &pictures), 0);
  EXPECT_NE(here.st_ino, pictures.st_ino);
}

// A folder whose name CP932 cannot write comes back in its escaped form, which names it again.
TEST(FileSystemTest, CurrentDirectoryWithoutCp932FormComesBackEscaped) {
  TempFolder folder;
  const CurrentDirectoryGuard guard;
  fs::create_directory(folder.Path("\U0001F41F"));
  fs::current_path(folder.Path("\U0001F41F"));
  const std::string current = files::CurrentDirectory();
  // The name has no CP932 form, so the reported path is its escaped form, which FileExists and
  // SetCurrentDirectory accept as naming the same folder.
  EXPECT_EQ(current, cp932::FromSystemName(folder.Path("\U0001F41F")));
  folder.Write("\U0001F41F/log.xml", "x");
  EXPECT_TRUE(files::FileExists(current + "/log.xml"));
  files::SetCurrentDirectory(folder.Path());
  files::SetCurrentDirectory(current);
  EXPECT_EQ(fs::current_path().string(), folder.Path("\U0001F41F"));
}

TEST(FileSystemTest, ChangeDirectoryFailuresAreNamed) {
  TempFolder folder;
  const CurrentDirectoryGuard guard;
  folder.Write("memo.txt", "x");
  fs::create_directory(folder.Path(kLoneLeadByte));
  fs::create_symlink("loop", folder.Path("loop"));
  // A file used as a folder, a 300-letter name and a name without UTF-8 form give "Invalid
  // filename"; a link to itself gives the loop error number.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "File not found"},
      {folder.Path("missing"), "File not found"},
      {folder.Path("memo.txt/sub"), "Invalid filename"},
      {folder.Path(std::string(300, 'a')), "Invalid filename"},
      {folder.Path(kLoneLeadByte), "Invalid filename"},
      {folder.Path("loop"), "I/O error " + std::to_string(ELOOP)},
  };
  const fs::path before = fs::current_path();
  for (const auto& [path, text] : cases) {
    EXPECT_EQ(FailureText([&] { files::SetCurrentDirectory(path); }), text) << path;
    // A failed change leaves the current directory as it was.
    EXPECT_EQ(fs::current_path(), before);
  }
}

TEST(FileSystemTest, ChangeDirectoryDeniedIsNamed) {
  if (geteuid() == 0) GTEST_SKIP() << "root enters every folder";
  TempFolder folder;
  const CurrentDirectoryGuard guard;
  fs::create_directory(folder.Path("closed"));
  fs::permissions(folder.Path("closed"), fs::perms::none);
  EXPECT_EQ(FailureText([&] { files::SetCurrentDirectory(folder.Path("closed")); }),
            "File access denied");
  // Gives the owner access back before the test ends.
  fs::permissions(folder.Path("closed"), fs::perms::owner_all);
}

TEST(FileSystemTest, SearchesFolderByExtension) {
  TempFolder folder;
  for (const std::string name :
       {"Tai.jpeg", "aji.JPEG", "saba.jpg", "memo.txt", ".h.jpeg", "\U0001F41F.jpeg", "\xFF.jpeg",
        "\u00A5.jpeg", "真鯛.jpeg", "a.ア", "b.ヂ"}) {
    folder.Write(name, "x");
  }
  fs::create_directory(folder.Path("old.jpeg"));
  fs::create_symlink("memo.txt", folder.Path("link.jpeg"));
  fs::create_symlink("old.jpeg", folder.Path("folder-link.jpeg"));
  fs::create_symlink("gone", folder.Path("dangling.jpeg"));
  const std::string tai = Cp932("真鯛.jpeg");
  // Masks match letters without regard to case and may be joined by ';'; folders, links to
  // folders, dangling links, the name starting with a dot and names with no CP932 form are left
  // out, while the link to a file is listed.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"*.*",
       {"Tai.jpeg", "aji.JPEG", "saba.jpg", "memo.txt", tai, "link.jpeg", Cp932("a.ア"),
        Cp932("b.ヂ")}},
      {"*.jpeg", {"Tai.jpeg", "aji.JPEG", tai, "link.jpeg"}},
      {"*.JPG", {"saba.jpg"}},
      {"*.jpg;*.txt", {"saba.jpg", "memo.txt"}},
      {"*.png;*.jpeg", {"Tai.jpeg", "aji.JPEG", tai, "link.jpeg"}},
      {Cp932("*.ア"), {Cp932("a.ア")}},  // ア and ヂ differ only in a trail byte's letter case
      {"*.peg", {}},
      {"*.png", {}},
      {"jpeg", {}},
  };
  // "*.peg" matches no longer extension ending in it, and a mask without a wildcard matches none
  // of these names.
  for (const auto& [mask, names] : cases) {
    EXPECT_THAT(files::SearchFolder(folder.Path(), mask), UnorderedElementsAreArray(names)) << mask;
  }
}

TEST(FileSystemTest, SearchFailuresAreNamed) {
  TempFolder folder;
  folder.Write("memo.txt", "x");
  fs::create_directory(folder.Path(kLoneLeadByte));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder.Path("missing"), "File not found"},
      {folder.Path("memo.txt"), "Invalid filename"},
      {folder.Path(kLoneLeadByte), "Invalid filename"},
  };
  for (const auto& [path, text] : cases) {
    // Searching a file gives "Invalid filename", as does a folder whose name has no UTF-8 form.
    EXPECT_EQ(FailureText([&] { files::SearchFolder(path, "*.*"); }), text) << path;
  }
}

TEST(FileSystemTest, RenamesWithoutReplacing) {
  struct Case {
    std::string folder;  // "@" stands for the test folder, which is also the current one
    std::string from;
    std::string to;
    bool renamed;
    std::vector<std::string> namesAfter;
  };
  // An empty folder argument means the current one, and "/nowhere" changes nothing when from and
  // to are absolute.
  const std::vector<Case> cases = {
      {"@", "a.txt", "c.txt", true, {"b.txt", "c.txt", "sub", "真鯛.txt"}},
      {"@/", "a.txt", "c.txt", true, {"b.txt", "c.txt", "sub", "真鯛.txt"}},
      {"", "a.txt", "c.txt", true, {"b.txt", "c.txt", "sub", "真鯛.txt"}},  // the current one
      {"/nowhere", "@/a.txt", "@/c.txt", true, {"b.txt", "c.txt", "sub", "真鯛.txt"}},
      {"@", "a.txt", "sub/a.txt", true, {"b.txt", "sub", "真鯛.txt"}},
      {"@", "sub", "dir", true, {"a.txt", "b.txt", "dir", "真鯛.txt"}},
      {"@", Cp932("真鯛.txt"), Cp932("鯛.txt"), true, {"a.txt", "b.txt", "sub", "鯛.txt"}},
      {"@", "a.txt", "b.txt", false, {"a.txt", "b.txt", "sub", "真鯛.txt"}},
      {"@", "a.txt", "sub", false, {"a.txt", "b.txt", "sub", "真鯛.txt"}},
      {"@", "missing", "c.txt", false, {"a.txt", "b.txt", "sub", "真鯛.txt"}},
      {"@", "", "c.txt", false, {"a.txt", "b.txt", "sub", "真鯛.txt"}},
      {"@", "a.txt", "", false, {"a.txt", "b.txt", "sub", "真鯛.txt"}},
  };
  // One guard restores the directory after all cases, each of which moves into its own fresh
  // folder.
  const CurrentDirectoryGuard guard;
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("a.txt", "A");
    folder.Write("b.txt", "B");
    folder.Write("真鯛.txt", "T");
    fs::create_directory(folder.Path("sub"));
    fs::current_path(folder.Path());
    // Replaces a leading "@" with the case's folder path, e.g. "@/a.txt" becomes that folder
    // followed by "/a.txt".
    const auto place = [&](std::string text) {
      if (text.starts_with('@')) text.replace(0, 1, folder.Path());
      return text;
    };
    EXPECT_EQ(files::RenameWithoutReplacing(place(c.folder), place(c.from), place(c.to)), c.renamed)
        << c.from << " -> " << c.to;
    EXPECT_EQ(folder.Names(), c.namesAfter) << c.from << " -> " << c.to;
    if (!c.renamed) {
      // When refused, b.txt still holds "B", so an existing target is not overwritten.
      EXPECT_EQ(folder.Read("b.txt"), "B");
    }
  }
}

TEST(FileSystemTest, KnowsTheExecutable) {
  const std::string path = files::ExecutablePath();
  EXPECT_EQ(path, fs::canonical("/proc/self/exe").string());
  EXPECT_TRUE(path.ends_with("/platform_tests"));
  EXPECT_TRUE(files::FileExists(path));
}

}  // namespace
