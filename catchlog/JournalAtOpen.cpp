#include "catchlog/JournalAtOpen.h"

#include <string>
#include <vector>

#include "app/MessageDialog.h"
#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "storage/CrashJournal.h"

namespace {

// The question's end: what became of the data file since the journal's run opened it, and
// what a restore then does.
std::string QuestionEnd(CrashJournal::Since since) {
  switch (since) {
    case CrashJournal::Since::Changed:
      return Cp932(
          "データファイルはその後, ほかのプログラムによって変更されています。\r\n"
          "今の内容に反映して復元しますか？");
    case CrashJournal::Since::Removed:
      return Cp932(
          "データファイルはその後, 削除されています。\r\n"
          "空のデータファイルに復元しますか？");
    case CrashJournal::Since::Unchanged:
      break;
  }
  return Cp932("復元しますか？");
}

std::string Question(const CrashJournal& journal) {
  const std::string changes = std::to_string(journal.OfferedChanges());
  if (journal.OfferedSaved()) {
    // Saved, yet not in the file as it is now: the user knows whether that was meant.
    return FormatText(Cp932("前回保存した変更のうち %s 件が, 今のデータファイルにありません。\r\n"
                            "保存が終わらなかったか, ほかのコンピューターで削除されたか, "
                            "同期ソフトによって失われた可能性があります。\r\n"
                            "このデータファイルに戻しますか？"),
                      {changes});
  }
  const std::string offer =
      journal.OfferedDamaged()
          ? FormatText(Cp932("前回、保存されずに終了した変更のうち, 壊れていない %s 件を"
                             "復元できます。\r\n"),
                       {changes})
          : FormatText(Cp932("前回、保存されずに終了した変更が %s 件あります。\r\n"), {changes});
  return offer + QuestionEnd(journal.OfferedSince());
}

// What the information box says after a restore that left something out, merged into a file
// changed since, or kept the journal aside; empty when everything was made as it was.
std::string RestoreNotice(const CrashJournal& journal, const RecordStore& store, bool damaged,
                          const std::string& changes) {
  std::vector<std::string> lines;
  if (const auto& counts = journal.RestoredMerge()) {
    const bool removed = journal.OfferedSince() == CrashJournal::Since::Removed;
    lines.push_back(FormatText(
        removed ? Cp932("データファイル %s は, 前回の終了後に削除されていました。\r\n"
                        "前回の変更のうち %s 件を空のデータファイルに反映して復元しました。")
                : Cp932("データファイル %s は, 前回の終了後にほかのプログラムによって"
                        "変更されていました。\r\n前回の変更のうち %s 件をその内容に"
                        "反映して復元しました。"),
        {store.FileName(), std::to_string(counts->merged)}));
    if (counts->notApplied != 0) {
      lines.push_back(FormatText(Cp932("%s 件は元のデータが変わっていたため, そのままでは反映"
                                       "できませんでした（更新は新しいデータとして追加し, "
                                       "削除は行いませんでした）。"),
                                 {std::to_string(counts->notApplied)}));
    }
  }
  if (damaged) {
    lines.push_back(FormatText(Cp932("変更記録 %s は途中が壊れていたため, 壊れる前の %s 件だけを"
                                     "復元し, 記録全体を %s に残しました。"),
                               {journal.Path(), changes, journal.KeptPath()}));
  } else if (!journal.KeptPath().empty()) {
    lines.push_back(
        FormatText(Cp932("復元した変更記録を %s に残しました。"), {journal.KeptPath()}));
  }
  std::string notice;
  for (const std::string& line : lines)
    notice += (notice.empty() ? "" : "\r\n") + line;
  return notice;
}

// Asks about an offered journal and acts on the answer.
void AskAboutOffered(CrashJournal& journal, RecordStore& store) {
  const std::string changes = std::to_string(journal.OfferedChanges());
  const bool damaged = journal.OfferedDamaged();
  switch (ShowMessageDialog(Question(journal), DialogKind::Confirmation,
                            {DialogButton::Yes, DialogButton::No})) {
    case DialogResult::Yes: {
      journal.Restore(store);
      const std::string notice = RestoreNotice(journal, store, damaged, changes);
      if (!notice.empty()) ShowInformation(notice);
      return;
    }
    case DialogResult::No:
      journal.KeepAside();
      ShowInformation(
          FormatText(Cp932("復元しなかった変更記録を %s に残しました。"), {journal.KeptPath()}));
      return;
    default:
      journal.Leave();
      return;
  }
}

std::string KeptAsideText(const char* why, const CrashJournal& journal) {
  const std::string text = FormatText(Cp932(why), {journal.Path()});
  // With every kept name taken, the journal stays under its own name: the box says so rather
  // than naming that as the place it was moved to.
  if (journal.KeptPath() == journal.Path())
    return text + Cp932("元の名前のまま残しました（別の名前に移せませんでした）");
  return text + FormatText(Cp932(" %s に残しました"), {journal.KeptPath()});
}

}  // namespace

void SettleJournal(CrashJournal& journal, RecordStore& store) {
  std::string failure;
  switch (journal.Examine(store)) {
    case JournalFinding::Offered:
      AskAboutOffered(journal, store);
      break;
    case JournalFinding::Unfit:
      failure = KeptAsideText("変更記録 %s はこのデータファイルに合わないため, 使わずに", journal);
      break;
    case JournalFinding::Unreadable:
      failure = KeptAsideText("変更記録 %s は読めないため, 使わずに", journal);
      break;
    case JournalFinding::NotOwned:
      failure = KeptAsideText("変更記録 %s はほかのユーザーのものなので, 開かずに", journal);
      break;
    case JournalFinding::NotAFile:
      failure = KeptAsideText("変更記録 %s は普通のファイルではないため, 開かずに", journal);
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
