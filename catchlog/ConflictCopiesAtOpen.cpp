#include "catchlog/ConflictCopiesAtOpen.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/MessageDialog.h"
#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "storage/ConflictCopyName.h"
#include "storage/ConflictCopyTakeIn.h"
#include "storage/CrashJournal.h"
#include "storage/RecordStore.h"

namespace {

constexpr std::size_t kMostNamesShown = 10;

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whose a copy another user owns is, for the question: " （ユーザー NAME のもの）"; empty for
// the user's own.
std::string OwnerOf(const std::string& path) {
  const auto systemPath = cp932::ToSystemName(path);
  struct stat status {};
  if (!systemPath || lstat(systemPath->c_str(), &status) != 0 || status.st_uid == geteuid())
    return {};
  const passwd* user = getpwuid(status.st_uid);
  const std::string who = user != nullptr && cp932::FromUtf8(user->pw_name)
                              ? *cp932::FromUtf8(user->pw_name)
                              : std::to_string(status.st_uid);
  return FormatText(Cp932(" （ユーザー %s のもの）"), {who});
}

// One line per file, the first few only; the question also says whose another user's copy is.
std::string Lines(const std::vector<std::string>& paths, bool namesOnly) {
  std::string lines;
  for (std::size_t i = 0; i < paths.size() && i < kMostNamesShown; ++i)
    lines += "\r\n" + (namesOnly ? NameOf(paths[i]) + OwnerOf(paths[i]) : paths[i]);
  if (paths.size() > kMostNamesShown) {
    lines +=
        "\r\n" + FormatText(Cp932("ほか %s 個"), {std::to_string(paths.size() - kMostNamesShown)});
  }
  return lines;
}

}  // namespace

void TakeInConflictCopies(RecordStore& store, CrashJournal& journal) {
  const auto systemPath = cp932::ToSystemName(store.FileName());
  if (store.FileName().empty() || !systemPath) return;
  std::vector<std::string> copies;
  for (const std::string& copy : ConflictCopiesBeside(*systemPath))
    copies.push_back(cp932::FromSystemName(copy));
  if (copies.empty()) return;
  const std::string question =
      FormatText(Cp932("このデータファイルには, 同期ソフトが別のコンピューターでの変更を残した"
                       "競合コピーが %s 個あります:%s\r\n\r\nこのデータファイルにないデータを"
                       "取り込みますか？"),
                 {std::to_string(copies.size()), Lines(copies, true)});
  if (!Confirm(question)) return;
  // A copy is set aside only once its entries are safe in the journal; without one they are
  // safe only when the log is saved, and the copy stays until then.
  const bool journalled = journal.Start();
  std::size_t added = 0;
  std::vector<std::string> unreadable;
  std::vector<std::string> staying;
  std::vector<std::string> setAside;
  for (const std::string& copy : copies) {
    std::vector<EntryValues> missing;
    try {
      missing = EntriesMissingFrom(store, copy);
    } catch (const Failure&) {
      unreadable.push_back(copy);
      continue;
    }
    // A failure here (the journal cannot be written) is the run's to report; the copy stays.
    AddEntries(store, journal, missing);
    added += missing.size();
    const std::string aside = journalled ? SetConflictCopyAside(copy) : std::string();
    (aside.empty() ? staying : setAside).push_back(aside.empty() ? copy : aside);
  }
  std::string notice =
      FormatText(Cp932("競合コピーから %s 件のデータを取り込みました。"), {std::to_string(added)});
  if (!setAside.empty()) {
    notice +=
        Cp932("\r\n取り込んだコピーは, 次の見えない名前で残しました:") + Lines(setAside, false);
  }
  if (!unreadable.empty()) {
    notice += Cp932("\r\n次のコピーは読めないため, 取り込まずにそのまま残しました:") +
              Lines(unreadable, false);
  }
  if (!staying.empty()) {
    notice += Cp932("\r\n次のコピーはそのまま残しました（次に開くときにまた確認します）:") +
              Lines(staying, false);
  }
  ShowInformation(notice);
}
