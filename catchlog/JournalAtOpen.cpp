#include "catchlog/JournalAtOpen.h"

#include <string>

#include "app/MessageDialog.h"
#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "storage/CrashJournal.h"

namespace {

// Asks about an offered journal and acts on the answer; gives the failure to report, if any.
std::string AskAboutOffered(CrashJournal& journal, RecordStore& store) {
  const std::string changes = std::to_string(journal.OfferedChanges());
  const bool damaged = journal.OfferedDamaged();
  const std::string question =
      damaged ? FormatText(Cp932("前回、保存されずに終了した変更のうち, 壊れていない %s 件を"
                                 "復元できます。\r\n復元しますか？"),
                           {changes})
              : FormatText(Cp932("前回、保存されずに終了した変更が %s 件あります。\r\n"
                                 "復元しますか？"),
                           {changes});
  switch (ShowMessageDialog(question, DialogKind::Confirmation,
                            {DialogButton::Yes, DialogButton::No})) {
    case DialogResult::Yes:
      journal.Restore(store);
      if (!damaged) return {};
      return FormatText(Cp932("変更記録 %s は途中が壊れていたため, 壊れる前の %s 件だけを"
                              "復元し, 記録全体を %s に残しました"),
                        {journal.Path(), changes, journal.KeptPath()});
    case DialogResult::No:
      journal.KeepAside();
      ShowInformation(
          FormatText(Cp932("復元しなかった変更記録を %s に残しました。"), {journal.KeptPath()}));
      return {};
    default:
      journal.Leave();
      return {};
  }
}

std::string KeptAsideText(const char* why, const CrashJournal& journal) {
  return FormatText(Cp932(why), {journal.Path(), journal.KeptPath()});
}

}  // namespace

void SettleJournal(CrashJournal& journal, RecordStore& store) {
  std::string failure;
  switch (journal.Examine(store)) {
    case JournalFinding::Offered:
      failure = AskAboutOffered(journal, store);
      break;
    case JournalFinding::Unfit:
      failure = KeptAsideText(
          "変更記録 %s はこのデータファイルに合わないため, 使わずに %s に残しました", journal);
      break;
    case JournalFinding::Unreadable:
      failure = KeptAsideText("変更記録 %s は読めないため, 使わずに %s に残しました", journal);
      break;
    case JournalFinding::NotOwned:
      failure = KeptAsideText("変更記録 %s はほかのユーザーのものなので, 開かずに %s に残しました",
                              journal);
      break;
    case JournalFinding::NotAFile:
      failure = KeptAsideText("変更記録 %s は普通のファイルではないため, 開かずに %s に残しました",
                              journal);
      break;
    case JournalFinding::None:
    case JournalFinding::Held:
      break;
  }
  if (!journal.Start()) {
    ShowInformation(FormatText(Cp932("変更記録 %s を作成できません。\r\nこのデータファイルへの"
                                     "変更は, ウィンドウを閉じて保存されるまで守られません。"),
                               {journal.Path()}));
  }
  if (!failure.empty()) throw Failure(failure);
}
