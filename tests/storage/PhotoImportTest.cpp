/*
 * Tests the photo import path: reading taken-time stamps and zone offsets, naming photos by their
 * taken time, planning which photos to add or skip, and the step-by-step run that copies each
 * photo into the picture folder before its entry goes to an adder callback. PhotoPlanTest makes a
 * temporary folder with PicData and DCIM subfolders, and Original writes a camera file and returns
 * the Photo that describes it. The run tests watch the folder and the entries the Adder records.
 * The copy test puts a FileCalls subclass in place through files::UseFileCalls to break a copy
 * part way, then puts nullptr back.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/FileCalls.h"
#include "platform/MessageText.h"
#include "platform/NewFileCopy.h"
#include "storage/PhotoImport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace photo_import;

// A stamp parses only in the exact form YYYY:MM:DD HH:MM:SS with a real date and time. An all-zero
// or blank stamp, February 30th, hour 24, dashes and a date with no time all give nullopt.
TEST(PhotoImportTest, StampsAndOffsetsAreReadOnlyWhenWhole) {
  const struct {
    const char* stamp;
    std::optional<TakenAt> taken;
  } stamps[] = {
      {"2025:05:03 06:15:12", TakenAt{2025, 5, 3, 6, 15, 12}},
      {std::string_view("2025:05:03 06:15:12\0", 20).data(), TakenAt{2025, 5, 3, 6, 15, 12}},
      {"0000:00:00 00:00:00", std::nullopt},  // a camera whose clock was never set
      {"    :  :     :  :  ", std::nullopt},
      {"2025:02:30 06:15:12", std::nullopt},
      {"2025:05:03 24:00:00", std::nullopt},
      {"2025-05-03 06:15:12", std::nullopt},
      {"2025:05:03", std::nullopt},
  };
  for (const auto& c : stamps) {
    EXPECT_EQ(ParseStamp(c.stamp), c.taken) << c.stamp;
  }
  // An offset needs a sign, two-digit hours and two-digit minutes, and +25:00 is out of range; the
  // empty text gives nullopt rather than an offset.
  EXPECT_EQ(ParseOffset("+09:00"), "+09:00");
  EXPECT_EQ(ParseOffset("-05:30"), "-05:30");
  for (const char* wrong : {"09:00", "+9:00", "+09:0", "+25:00", ""})
    EXPECT_EQ(ParseOffset(wrong), std::nullopt) << wrong;
}

TEST(PhotoImportTest, TakenTimesShowTheirOffsetOrThatTheyAreTheFilesTime) {
  // Fields in order: path, byte size, taken time, offset text, and whether the time came from the
  // file's modification time. TakenText adds the offset only when it is non-empty, and adds a
  // Cp932 note when fromFileTime is set.
  Photo photo{"/x/IMG_1.JPG", 1, {2025, 5, 3, 6, 15, 12}, "+09:00", false};
  EXPECT_EQ(TakenText(photo), "2025/05/03 06:15:12 +09:00");
  photo.offset.clear();
  EXPECT_EQ(TakenText(photo), "2025/05/03 06:15:12");
  photo.fromFileTime = true;
  EXPECT_EQ(TakenText(photo), "2025/05/03 06:15:12" + Cp932("（ファイルの更新日時）"));
  EXPECT_EQ(DateText(photo.taken), "2025/05/03");
}

// A name is the fourteen time digits, then an optional letter suffix, then the extension
// lowercased, with .jpeg folded to .jpg. Suffixes run none, a to z, then aa. With 27 names taken,
// a .jpg gets "aa": 14 + 2 + 4 = 20 bytes, which fits. A .heic with two letters would need 21, so
// FreeName gives nullopt. A file with no extension also gives nullopt.
TEST(PhotoImportTest, NamesSortByTimeAndFitTwentyBytesWithTheirSuffixes) {
  const TakenAt when{2025, 5, 3, 6, 15, 12};
  const auto none = [](std::string_view) { return false; };
  const struct {
    const char* original;
    int taken;  // how many names of the sequence are taken already
    std::optional<std::string> name;
  } cases[] = {
      {"/d/IMG_0001.JPG", 0, "20250503061512.jpg"},
      {"/d/IMG_0001.jpeg", 0, "20250503061512.jpg"},
      {"/d/IMG_0001.jpg", 1, "20250503061512a.jpg"},
      {"/d/IMG_0001.jpg", 27, "20250503061512aa.jpg"},
      {"/d/IMG_0001.HEIC", 0, "20250503061512.heic"},
      {"/d/IMG_0001.HEIC", 26, "20250503061512z.heic"},
      {"/d/IMG_0001.HEIC", 27, std::nullopt},  // two letters leave no room
      {"/d/noextension", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    // The predicate reports the first c.taken names it is asked about as taken, so FreeName must
    // try candidates in order, asking about each one once.
    int asked = 0;
    const auto name =
        FreeName(when, c.original, [&](std::string_view) { return asked++ < c.taken; });
    EXPECT_EQ(name, c.name) << c.original << " " << c.taken;
    if (name) {
      // Every name FreeName returns must fit within kPictureNameBytes.
      EXPECT_LE(name->size(), kPictureNameBytes);
    }
  }
  // The digits run from year down to second, so a later second sorts after an earlier one.
  EXPECT_LT(*FreeName(when, "a.jpg", none), *FreeName({2025, 5, 3, 6, 15, 13}, "a.jpg", none));
  EXPECT_LT(*FreeName(when, "a.jpg", [](std::string_view n) { return n.find('a') == 14; }),
            *FreeName({2025, 5, 3, 6, 15, 13}, "a.jpg", none));
}

class PhotoPlanTest : public testing::Test {
 protected:
  PhotoPlanTest() {
    std::filesystem::create_directory(folder.Path("PicData"));
    std::filesystem::create_directory(folder.Path("DCIM"));
  }
  // Writes the bytes under DCIM and describes the file with no offset, with fromFileTime false,
  // and with its real byte size.
  Photo Original(const std::string& name, const std::string& bytes, TakenAt taken) {
    folder.Write("DCIM/" + name, bytes);
    return {folder.Path("DCIM/" + name), bytes.size(), taken, "", false};
  }
  // The trailing slash lets a picture name be appended directly, as Adder does with folder +
  // entry[6].
  std::string PictureFolder() const { return folder.Path("PicData") + "/"; }

  TempFolder folder;
};

// Case by case: IMG_0002 gets suffix a because the base name is already a file, and IMG_0001 then
// gets b. IMG_0003 has the bytes of kept.jpg. IMG_0004 has the bytes of IMG_0002 from this same
// batch, although its time differs. IMG_0005's own name is one an entry already uses. IMG_0006's
// base name is used only by an entry, with no file on disk, yet it still moves to suffix a.
TEST_F(PhotoPlanTest, DuplicatesAndClashesAreToldApart) {
  folder.Write("PicData/kept.jpg", "bytes of a photo kept before");
  folder.Write("PicData/20250503061512.jpg", "another photo, same second");
  const TakenAt second{2025, 5, 3, 6, 15, 12};
  const std::vector<Photo> photos{
      Original("IMG_0002.JPG", "second photo of the burst", second),
      Original("IMG_0001.JPG", "first photo of the burst!", second),
      Original("IMG_0003.JPG", "bytes of a photo kept before", {2025, 5, 3, 7, 0, 0}),
      Original("IMG_0004.JPG", "second photo of the burst", {2025, 5, 3, 8, 0, 0}),
      Original("IMG_0005.JPG", "a photo an entry already names", {2025, 5, 3, 9, 0, 0}),
      Original("IMG_0006.PNG", "a screenshot at 9", {2025, 5, 3, 9, 0, 0}),
  };
  // LookAt takes the picture folder and the picture names that entries already hold. The last
  // argument is a stop check: when it returns true, Plan gives no plan at all, as the final check
  // shows.
  const auto plan = Plan(photos, LookAt(PictureFolder(), {"IMG_0005.JPG", "20250503090000.png"}),
                         [] { return false; });
  ASSERT_TRUE(plan);
  const struct {
    Verdict verdict;
    const char* name;
    const char* reason;
  } expected[] = {
      {Verdict::Add, "20250503061512a.jpg", ""},
      {Verdict::Add, "20250503061512b.jpg", ""},
      {Verdict::Duplicate, nullptr, "画像フォルダの kept.jpg と同じ写真です"},
      {Verdict::Duplicate, nullptr, "IMG_0002.JPG と同じ写真です"},
      {Verdict::Duplicate, nullptr, "釣果の画像名 IMG_0005.JPG と同じ名前です"},
      {Verdict::Add, "20250503090000a.png", ""},
  };
  for (std::size_t i = 0; i < photos.size(); ++i) {
    SCOPED_TRACE(photos[i].path);
    EXPECT_EQ((*plan)[i].verdict, expected[i].verdict);
    if (expected[i].name) {
      EXPECT_EQ((*plan)[i].newName, expected[i].name);
    }
    // For Add rows the expected reason is empty, and find("") is 0, so this check only constrains
    // Duplicate rows.
    EXPECT_NE((*plan)[i].reason.find(Cp932(expected[i].reason)), std::string::npos)
        << (*plan)[i].reason;
  }
  EXPECT_FALSE(Plan(photos, LookAt(PictureFolder(), {}), [] { return true; }));
}

// Records the entries added, and checks that each one's photo is whole on disk by then.
struct Adder {
  // Returns how many entries it accepted. When refuse is set it returns 0, which the run treats as
  // a stop.
  std::size_t operator()(const std::vector<EntryTexts>& entries) {
    for (const EntryTexts& entry : entries) {
      // entry[6] is the picture name, so each photo must already be copied whole when its entry
      // arrives.
      EXPECT_TRUE(std::filesystem::is_regular_file(folder + entry[6])) << entry[6];
      added.push_back(entry);
    }
    return refuse ? 0 : entries.size();
  }
  std::string folder;
  std::vector<EntryTexts> added;
  bool refuse = false;
};

// a.jpg is copied to its planned name. gone.jpg does not exist: it counts in Done, adds a problem,
// and adds no entry. b.jpg's planned name is now a file on disk, and c.jpg's is listed among the
// entry names (the third argument), so each falls to its "a" suffix. The three copies plus the
// file that was there before give four files, and the original stays in DCIM.
TEST_F(PhotoPlanTest, ARunCopiesEachPhotoBeforeItsEntryAndNeverReplacesAFile) {
  Original("a.jpg", std::string(3 << 20, 'a'), {});
  Original("b.jpg", "photo b", {});
  Original("c.jpg", "photo c", {});
  folder.Write("PicData/20250503061513.jpg", "there before");
  Adder adder{PictureFolder()};
  // std::ref lets ImportRun call the test's own Adder, so its records are visible here.
  ImportRun run(PictureFolder(),
                {{folder.Path("DCIM/a.jpg"), {2025, 5, 3, 6, 15, 12}, "20250503061512.jpg"},
                 {folder.Path("DCIM/gone.jpg"), {2025, 5, 3, 6, 15, 12}, "20250503061512a.jpg"},
                 // The planned name taken by a file, then by an entry, since the plan.
                 {folder.Path("DCIM/b.jpg"), {2025, 5, 3, 6, 15, 13}, "20250503061513.jpg"},
                 {folder.Path("DCIM/c.jpg"), {2025, 5, 3, 6, 15, 14}, "20250503061514.jpg"}},
                {"20250503061514.jpg"}, std::ref(adder));
  // Each Step does one unit of the run and returns false once the run has ended.
  while (run.Step()) {
  }
  EXPECT_EQ(run.Done(), 4u);
  EXPECT_EQ(run.Added(), 3u);
  ASSERT_EQ(run.Problems().size(), 1u);
  EXPECT_NE(run.Problems()[0].find("gone.jpg"), std::string::npos);
  ASSERT_EQ(adder.added.size(), 3u);
  // An entry has seven texts: the date text at index 0, the picture name at index 6, and the rest
  // empty.
  EXPECT_EQ(adder.added[0], (EntryTexts{"2025/05/03", "", "", "", "", "", "20250503061512.jpg"}));
  EXPECT_EQ(adder.added[1][6], "20250503061513a.jpg");
  EXPECT_EQ(adder.added[2][6], "20250503061514a.jpg");
  EXPECT_EQ(folder.Read("PicData/20250503061512.jpg"), std::string(3 << 20, 'a'));
  EXPECT_EQ(folder.Read("PicData/20250503061513.jpg"), "there before");
  EXPECT_EQ(folder.Read("PicData/20250503061513a.jpg"), "photo b");
  EXPECT_EQ(folder.Read("DCIM/a.jpg"), std::string(3 << 20, 'a'));
  EXPECT_EQ(folder.Names("PicData").size(), 4u);
}

// With PicData not writable, the first Step cannot create the copy. It ends the run at once with
// one problem and never tries the second photo.
TEST_F(PhotoPlanTest, AFolderThatRefusesNewFilesEndsTheRunWithNothingAdded) {
  Original("a.jpg", "photo a", {});
  chmod(folder.Path("PicData").c_str(), 0555);
  Adder adder{PictureFolder()};
  ImportRun run(PictureFolder(),
                {{folder.Path("DCIM/a.jpg"), {2025, 5, 3, 0, 0, 0}, "x.jpg"},
                 {folder.Path("DCIM/a.jpg"), {2025, 5, 3, 0, 0, 0}, "y.jpg"}},
                {}, std::ref(adder));
  EXPECT_FALSE(run.Step());
  chmod(folder.Path("PicData").c_str(), 0755);
  EXPECT_EQ(run.Added(), 0u);
  EXPECT_TRUE(adder.added.empty());
  ASSERT_EQ(run.Problems().size(), 1u);
  EXPECT_NE(run.Problems()[0].find(Cp932("写真を作成できません")), std::string::npos);
  EXPECT_TRUE(folder.Names("PicData").empty());
}

// The adder's return of 0 ends the run after x.jpg is on disk. A further Step stays ended, and
// y.jpg is never copied.
TEST_F(PhotoPlanTest, AStopWhileAddingEndsTheRunWithThePhotoOnDisk) {
  Original("a.jpg", "photo a", {});
  Adder adder{PictureFolder()};
  adder.refuse = true;
  ImportRun run(PictureFolder(),
                {{folder.Path("DCIM/a.jpg"), {2025, 5, 3, 0, 0, 0}, "x.jpg"},
                 {folder.Path("DCIM/a.jpg"), {2025, 5, 3, 0, 0, 0}, "y.jpg"}},
                {}, std::ref(adder));
  EXPECT_FALSE(run.Step());
  EXPECT_FALSE(run.Step());
  EXPECT_EQ(run.Added(), 0u);
  EXPECT_EQ(folder.Names("PicData"), std::vector<std::string>{"x.jpg"});
}

// Cuts the original short while its copy is being written: a card pulled out, say.
class CutsTheOriginal final : public files::FileCalls {
 public:
  explicit CutsTheOriginal(std::string original) : original_(std::move(original)) {}
  // On the first write into the copy, the original is truncated to 10 bytes, so the source comes
  // up short mid-copy.
  ssize_t Write(int fd, const void* bytes, std::size_t count) override {
    if (!cut_) {
      cut_ = true;
      truncate(original_.c_str(), 10);
    }
    return FileCalls::Write(fd, bytes, count);
  }

 private:
  std::string original_;
  bool cut_ = false;
};

TEST_F(PhotoPlanTest, APhotoCutShortWhileCopiedLeavesNoPartOfItAndNoEntry) {
  Original("a.jpg", std::string(3 << 20, 'a'), {});
  CutsTheOriginal calls(folder.Path("DCIM/a.jpg"));
  // Every file call in CopyIntoNewFile now goes through calls until nullptr restores the default.
  files::UseFileCalls(&calls);
  // A source that shrinks during the copy gives SourceUnreadable, and the partial copy is removed.
  EXPECT_EQ(files::CopyIntoNewFile(folder.Path("DCIM/a.jpg"), PictureFolder(), "x.jpg"),
            files::NewCopy::SourceUnreadable);
  files::UseFileCalls(nullptr);
  EXPECT_TRUE(folder.Names("PicData").empty());
  // A name that stands, a link pointing nowhere among them, is never written through.
  symlink(folder.Path("elsewhere.jpg").c_str(), folder.Path("PicData/x.jpg").c_str());
  // A dangling link counts as a taken name, and its target is not created.
  EXPECT_EQ(files::CopyIntoNewFile(folder.Path("DCIM/a.jpg"), PictureFolder(), "x.jpg"),
            files::NewCopy::NameTaken);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("elsewhere.jpg")));
}

}  // namespace
