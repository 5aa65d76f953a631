#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Failure.h"
#include "storage/CrashJournal.h"
#include "storage/PhotoImport.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/storage/CrashStates.h"

namespace {

using crash_states::Disk;
using crash_states::Loss;
using crash_states::Recorder;

// Entries no run here changes, enough for a save to write more than 4 KiB at once.
constexpr int kUntouched = 60;

std::string UntouchedName(int n) {
  return "f" + std::to_string(n);
}

std::string UntouchedRows() {
  std::string rows;
  for (int n = 0; n < kUntouched; ++n) {
    rows += "<ROW Date=\"20050501\" Weather=\"fine\" Name=\"" + UntouchedName(n) +
            "\" Size=\"20cm\" Place=\"lower\" Memo=\"kept as it was, line " + std::to_string(n) +
            "\" PicName=\"" + UntouchedName(n) + ".jpeg\"/>";
  }
  return rows;
}

const std::string kRows =
    "<ROW Date=\"20050612\" Weather=\"fine\" Name=\"ayu\" Memo=\"cold\" PicName=\"ayu.jpeg\"/>"
    "<ROW Date=\"20050613\" Weather=\"rain\" Name=\"iwana\"/>"
    "<ROW Date=\"20050614\" Name=\"koi\"/>" +
    UntouchedRows();
// The catch log as another program leaves it: one entry more, then another.
const std::string kTheirs = kRows + "<ROW Date=\"20050701\" Name=\"funa\"/>";
const std::string kTheirsAgain = kTheirs + "<ROW Date=\"20050702\" Name=\"hera\"/>";

CatchEntry Entry(const std::string& name) {
  return {"2006/07/01", "fine", name, "30cm", "pool", "memo of " + name, name + ".jpeg"};
}

// An add, an update and a deletion, each flushed to the journal as the window does.
void MakeChanges(RecordStore& store, CrashJournal& journal, bool newLog) {
  AddEntry(store, Entry("yamame"));
  journal.Flush();
  if (!newLog) {
    store.MoveCurrent(-store.CurrentRow());
    store.Edit();
    WriteEntry(store, Entry("ayu2"));
    store.Post();
    store.AcceptAllChanges();
    journal.Flush();
    store.MoveCurrent(1 - store.CurrentRow());
    store.Delete();
    store.AcceptAllChanges();
    journal.Flush();
  }
  AddEntry(store, Entry("ugui"));
  journal.Flush();
}

// What another program does: a new file renamed over the catch log.
void ReplaceBehind(files::FileCalls& calls, const std::string& folder, const std::string& rows) {
  const std::string temporary = folder + "/.other-program";
  const std::string bytes = CatchLogDocument(rows);
  const int fd = calls.Open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  calls.Write(fd, bytes.data(), bytes.size());
  calls.Sync(fd);
  close(fd);
  calls.Rename(temporary.c_str(), (folder + "/log.xml").c_str());
}

// Another program's entry, put into whatever catch log the file holds by a new file renamed
// over it; nothing when the file is no whole catch log.
std::vector<std::string> AddBehind(const std::string& folder) {
  std::ifstream in(folder + "/log.xml", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const std::size_t end = bytes.rfind("</ROWDATA></DATAPACKET>");
  if (end == std::string::npos) return {};
  bytes.insert(end, "<ROW Date=\"20050701\" Name=\"funa\"/>");
  std::ofstream(folder + "/.other-program", std::ios::binary) << bytes;
  std::rename((folder + "/.other-program").c_str(), (folder + "/log.xml").c_str());
  return {"funa"};
}

// A sync engine putting back the version the run opened, after whatever the crash left.
std::vector<std::string> PutBackOlder(const std::string& folder) {
  std::ofstream(folder + "/.other-program", std::ios::binary) << CatchLogDocument(kRows);
  std::rename((folder + "/.other-program").c_str(), (folder + "/log.xml").c_str());
  return {};
}

// A run through the hard-linked catch log's other name adds an entry and saves it in place,
// when that name holds a whole catch log.
std::vector<std::string> SaveThroughTwin(const std::string& folder) {
  std::ifstream in(folder + "/twin.xml", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (!bytes.ends_with("</ROWDATA></DATAPACKET>")) return {};
  bytes.insert(bytes.rfind("</ROWDATA>"), "<ROW Date=\"20050701\" Name=\"funa\"/>");
  const int fd = open((folder + "/twin.xml").c_str(), O_WRONLY | O_TRUNC);
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return written ? std::vector<std::string>{"funa"} : std::vector<std::string>{};
}

// Another program's entry put in during the save's last moments: once the file at the path holds
// it, no save may take it away.
std::vector<std::string> KeptOnceAtThePath(const std::string& folder) {
  std::ifstream in(folder + "/log.xml", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.find("Name=\"hera\"") == std::string::npos) return {};
  return {"hera"};
}

struct Workload {
  const char* name;
  const char* dataFile;
  // Prepares the folder, runs to the point the recording starts, and on.
  std::function<void(const std::string& folder, Recorder&)> run;
  std::vector<std::string> once;       // every posted change: an entry's name found once
  std::vector<std::string> never;      // entries this run updated or deleted
  std::vector<std::string> alsoThere;  // names besides the data file after the next close
  // What another program does after the crash, before the next open; gives the names of the
  // entries it added, each then expected once too.
  std::function<std::vector<std::string>(const std::string& folder)> afterCrash = {};
  // Photos the run copies beside the data file, by name: they may be there or not, but every
  // entry naming one finds it whole. Entries naming them are counted by 画像名, each once
  // after the run marked it posted.
  std::map<std::string, std::string> photos = {};
};

// A run of the catch log with its journal, opened on the folder's file.
struct Run {
  explicit Run(const std::string& path) {
    store.SetJournal(&journal);
    OpenOn(store, path);
    journal.Examine(store);
    journal.Start();
  }
  CrashJournal journal;
  RecordStore store{"cdsFish", StoredEmptyStructure()};
};

// This run's changes and the entries it left alone.
std::vector<std::string> Once(std::vector<std::string> names) {
  for (int n = 0; n < kUntouched; ++n)
    names.push_back(UntouchedName(n));
  return names;
}

const std::vector<std::string> kOnce = Once({"yamame", "ayu2", "ugui", "koi"});
const std::vector<std::string> kOnceMerged = Once({"yamame", "ayu2", "ugui", "koi", "funa"});
const std::vector<std::string> kNever{"ayu", "iwana"};

// Photos of one second, each over 4 KiB so that their writes can tear, the last two named on
// a clash.
std::map<std::string, std::string> ImportedPhotos() {
  std::map<std::string, std::string> photos;
  for (const char* name : {"20250503061512.jpg", "20250503061512a.jpg", "20250503061512b.jpg"})
    photos[name] = std::string(6000, name[14]) + name;
  return photos;
}

void PlainSave(const std::string& folder, Recorder& recorder) {
  std::ofstream(folder + "/log.xml") << CatchLogDocument(kRows);
  Run run(folder + "/log.xml");
  MakeChanges(run.store, run.journal, false);
  recorder.Start();
  run.store.Close();
}

void HardLinkedSave(const std::string& folder, Recorder& recorder) {
  std::ofstream(folder + "/log.xml") << CatchLogDocument(kRows);
  link((folder + "/log.xml").c_str(), (folder + "/twin.xml").c_str());
  Run run(folder + "/log.xml");
  MakeChanges(run.store, run.journal, false);
  recorder.Start();
  run.store.Close();
}

const Workload kWorkloads[] = {
    {"plain save", "log.xml", PlainSave, kOnce, kNever, {}},
    {"save, crash, then another writer adds an entry",
     "log.xml",
     PlainSave,
     kOnce,
     kNever,
     {},
     AddBehind},
    {"save, then a sync engine puts back the version opened",
     "log.xml",
     PlainSave,
     kOnce,
     kNever,
     {},
     PutBackOlder},
    {"hard-linked save", "log.xml", HardLinkedSave, kOnce, kNever, {"twin.xml"}},
    {"hard-linked save cut short, then a save through the other name",
     "log.xml",
     HardLinkedSave,
     kOnce,
     kNever,
     {"twin.xml"},
     SaveThroughTwin},
    {"file replaced by another program mid-run",
     "log.xml",
     [](const std::string& folder, Recorder& recorder) {
       std::ofstream(folder + "/log.xml") << CatchLogDocument(kRows);
       Run run(folder + "/log.xml");
       MakeChanges(run.store, run.journal, false);
       ReplaceBehind(files::Calls(), folder, kTheirs);
       recorder.Start();
       run.store.Close();
     },
     kOnceMerged,
     kNever,
     {}},
    {"file replaced during the merge",
     "log.xml",
     [](const std::string& folder, Recorder& recorder) {
       std::ofstream(folder + "/log.xml") << CatchLogDocument(kRows);
       Run run(folder + "/log.xml");
       MakeChanges(run.store, run.journal, false);
       ReplaceBehind(files::Calls(), folder, kTheirs);
       recorder.Start();
       recorder.BeforeRenameOnto("log.xml", [&] { ReplaceBehind(recorder, folder, kTheirsAgain); });
       run.store.Close();
     },
     kOnceMerged,
     kNever,
     {},
     KeptOnceAtThePath},
    {"the restore itself",
     "log.xml",
     [](const std::string& folder, Recorder& recorder) {
       std::ofstream(folder + "/log.xml") << CatchLogDocument(kRows);
       {
         Run crashed(folder + "/log.xml");
         MakeChanges(crashed.store, crashed.journal, false);
         crashed.store.SetFileName("");  // it ends without a save
       }
       ReplaceBehind(files::Calls(), folder, kTheirs);
       recorder.Start();
       CrashJournal journal;
       RecordStore store("cdsFish", StoredEmptyStructure());
       store.SetJournal(&journal);
       OpenOn(store, folder + "/log.xml");
       if (journal.Examine(store) == JournalFinding::Offered) journal.Restore(store);
       journal.Start();
       recorder.Stop();
       store.SetFileName("");
     },
     kOnceMerged,
     kNever,
     {}},
    {"photos turned into entries, then the save",
     "log.xml",
     [](const std::string& folder, Recorder& recorder) {
       std::ofstream(folder + "/log.xml") << CatchLogDocument(kRows);
       TempFolder originals;
       std::vector<photo_import::ToCopy> photos;
       for (const auto& [name, bytes] : ImportedPhotos()) {
         originals.Write(name, bytes);
         photos.push_back({originals.Path(name), {2025, 5, 3, 6, 15, 12}, name});
       }
       Run run(folder + "/log.xml");
       recorder.Start();
       // The picture folder is the data file's, so that one recording sees both.
       photo_import::ImportRun import(
           folder + "/", photos, {}, [&](const std::vector<photo_import::EntryTexts>& entries) {
             for (const auto& texts : entries) {
               AddEntry(run.store,
                        {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]});
             }
             run.journal.Flush();
             for (const auto& texts : entries)
               recorder.Mark(texts[6]);
             return entries.size();
           });
       while (import.Step()) {
       }
       run.store.Close();
     },
     Once({"ayu", "iwana", "koi"}),
     {},
     {},
     {},
     ImportedPhotos()},
    {"a new catch log",
     "new.xml",
     [](const std::string& folder, Recorder& recorder) {
       Run run(folder + "/new.xml");
       MakeChanges(run.store, run.journal, true);
       recorder.Start();
       run.store.Close();
     },
     {"yamame", "ugui"},
     {},
     {}},
};

// What the next open makes of a disk: the failure to record, or nothing. `posted` are the
// photos whose entries the run had posted by the crash.
std::string Recover(const Workload& workload, const std::string& folder,
                    const std::set<std::string>& posted) {
  std::vector<std::string> once = workload.once;
  if (workload.afterCrash) {
    const std::vector<std::string> added = workload.afterCrash(folder);
    once.insert(once.end(), added.begin(), added.end());
  }
  CrashJournal journal;
  RecordStore store("cdsFish", StoredEmptyStructure());
  store.SetJournal(&journal);
  try {
    OpenOn(store, folder + "/" + workload.dataFile);
  } catch (const Failure& failure) {
    return "the data file does not open: " + failure.Message();
  }
  const JournalFinding finding = journal.Examine(store);
  if (finding != JournalFinding::None && finding != JournalFinding::Offered)
    return "a needless box: finding " + std::to_string(static_cast<int>(finding));
  if (finding == JournalFinding::Offered) {
    journal.Restore(store);
    if (!journal.KeptPath().empty()) return "a journal kept aside: " + journal.KeptPath();
  }
  std::multiset<std::string> names;
  for (int row = 0; row < store.EntryCount(); ++row)
    names.insert(store.RowFieldText(row, 2).value_or(""));
  std::string wrong;
  for (const std::string& name : once) {
    if (names.count(name) != 1) wrong += " " + name + " x" + std::to_string(names.count(name));
  }
  for (const std::string& name : workload.never) {
    if (names.contains(name)) wrong += " " + name + " still there";
  }
  for (const std::string& name : names) {
    if (!name.empty() && names.count(name) > 1 && wrong.find(name) == std::string::npos)
      wrong += " " + name + " twice";
  }
  std::multiset<std::string> pictures;
  for (int row = 0; row < store.EntryCount(); ++row)
    pictures.insert(store.RowFieldText(row, 6).value_or(""));
  for (const auto& [photo, bytes] : workload.photos) {
    const bool there = std::filesystem::exists(folder + "/" + photo);
    std::ifstream file(folder + "/" + photo, std::ios::binary);
    const bool whole = there && std::string(std::istreambuf_iterator<char>(file), {}) == bytes;
    if (pictures.count(photo) > 0 && !whole) wrong += " " + photo + " named but not whole";
    if (pictures.count(photo) > 1) wrong += " " + photo + " named twice";
    if (posted.contains(photo) && pictures.count(photo) != 1) wrong += " " + photo + " lost";
  }
  if (!wrong.empty()) return "entries:" + wrong;
  journal.Start();
  try {
    store.Close();
  } catch (const Failure& failure) {
    return "the save after it failed: " + failure.Message();
  }
  // The journal of that save goes at the open after it, which finds its changes in the file.
  {
    CrashJournal again;
    RecordStore reopened("cdsFish", StoredEmptyStructure());
    reopened.SetJournal(&again);
    OpenOn(reopened, folder + "/" + workload.dataFile);
    if (again.Examine(reopened) != JournalFinding::None) return "offered again after the save";
    reopened.SetFileName("");
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(".other-program") && !workload.photos.contains(name))
      left.push_back(name);
  }
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = workload.alsoThere;
  expected.push_back(workload.dataFile);
  std::sort(expected.begin(), expected.end());
  if (left != expected) {
    std::string listed;
    for (const std::string& name : left)
      listed += " " + name;
    return "files left:" + listed;
  }
  for (const std::string& twin : workload.alsoThere) {
    std::ifstream a(folder + "/" + twin, std::ios::binary), b(folder + "/" + workload.dataFile);
    if (std::string(std::istreambuf_iterator<char>(a), {}) !=
        std::string(std::istreambuf_iterator<char>(b), {})) {
      return twin + " parted from the data file";
    }
  }
  return {};
}

// Each disk laid out once, however many ways of crashing lead to it.
std::string KeyOf(const Disk& disk) {
  std::string key;
  for (const auto& [name, file] : disk.names)
    key += name + '\0' + std::to_string(file) + '\0' + disk.files.at(file) + '\1';
  return key;
}

TEST(CrashStateTest, EveryDiskACrashMayLeaveGivesBackEveryPostedChangeOnce) {
  const Loss losses[] = {Loss::None, Loss::TornAt512, Loss::TornAt4096, Loss::NewRegionZero,
                         Loss::Unflushed};
  for (const Workload& workload : kWorkloads) {
    SCOPED_TRACE(workload.name);
    TempFolder recorded;
    Recorder recorder(recorded.Path());
    {
      struct InUse {
        explicit InUse(Recorder& recorder) { files::UseFileCalls(&recorder); }
        ~InUse() { files::UseFileCalls(nullptr); }
      } inUse(recorder);
      workload.run(recorded.Path(), recorder);
    }
    recorder.Stop();
    const auto& calls = recorder.Calls();
    ASSERT_FALSE(calls.empty());
    std::set<std::string> seen;
    int states = 0;
    for (std::size_t count = 0; count <= calls.size(); ++count) {
      for (const Loss loss : losses) {
        const auto disk = crash_states::DiskAfter(recorder.Before(), calls, count, loss);
        if (!disk || !seen.insert(KeyOf(*disk)).second) continue;
        ++states;
        TempFolder state;
        crash_states::Lay(*disk, state.Path());
        std::set<std::string> posted;
        for (std::size_t i = 0; i < count; ++i) {
          if (calls[i].kind == crash_states::Kind::Mark) posted.insert(calls[i].name);
        }
        const std::string failure = Recover(workload, state.Path(), posted);
        EXPECT_EQ(failure, "") << "after " << count << " of " << calls.size() << " calls, "
                               << crash_states::LossName(loss);
      }
    }
    std::printf("[ crash states ] %s: %zu calls, %d states\n", workload.name, calls.size(), states);
  }
}

}  // namespace
