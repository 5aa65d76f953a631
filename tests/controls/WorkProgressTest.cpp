/*
 * Drives a never-ending count through WorkProgress: Work counts until SliceOver ends a slice, runs
 * an optional hook, then stops when Continue returns false, recording whether the window showed
 * and its visible bar's accessible name. The cases check that dismissing the window cancels the
 * work and that a stop request ends it uncancelled.
 */
#include <QProgressBar>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "controls/WorkProgress.h"
#include "platform/MessageText.h"
#include "platform/StopRequest.h"
#include "tests/support/ModalAnswer.h"

namespace {

// At 2^62 the count never finishes, so only Continue returning false ends Work.
constexpr std::size_t kTotal = std::size_t{1} << 62;

struct WorkDone {
  std::size_t done = 0;
  bool showed = false;
  QString barName;
};

// Work that would go on for ages, counting items a slice at a time as the windows use it.
WorkDone Work(WorkProgress& progress, const std::function<void(WorkProgress&)>& between = {}) {
  WorkDone run;
  while (run.done < kTotal) {
    while (!progress.SliceOver())
      ++run.done;
    if (between) between(progress);
    if (!progress.Continue(run.done, kTotal)) break;
  }
  // The window stays until the work has ended.
  run.showed = progress.Showing();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    // Empty when no visible window holds a progress bar.
    if (auto* bar = window->findChild<QProgressBar*>()) run.barName = bar->accessibleName();
  }
  return run;
}

}  // namespace

TEST(WorkProgress, ChoosingStopInTheProgressWindowEndsTheWork) {
  QWidget parent;
  parent.show();
  const ModalAnswer::Action answers[] = {ModalAnswer::Click(QStringLiteral("中止")),
                                         ModalAnswer::Key(Qt::Key_Escape), ModalAnswer::Close()};
  // A click on 中止, Escape and closing the window must each cancel alike.
  for (const auto& answer : answers) {
    ModalAnswer answering(answer);
    WorkProgress progress(&parent, Cp932("追加しています"));
    const WorkDone run = Work(progress);
    EXPECT_EQ(answering.Answered(), 1);
    EXPECT_TRUE(run.showed);
    EXPECT_EQ(run.barName, QStringLiteral("追加しています"));
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_LT(run.done, kTotal);
  }
}

TEST(WorkProgress, AStopRequestEndsTheWorkWithoutAWord) {
  QWidget parent;
  parent.show();
  WorkProgress progress(&parent, Cp932("追加しています"));
  int slices = 0;
  const WorkDone run = Work(progress, [&](WorkProgress&) {
    if (++slices == 3) stop_request::Set();
  });
  // Cleared at once so the request cannot end work in later tests.
  stop_request::Clear();
  EXPECT_FALSE(progress.Cancelled());
  EXPECT_FALSE(run.showed);  // a few slices: it ended before its window was due
  EXPECT_LT(run.done, kTotal);
}
