#pragma once

#include <QElapsedTimer>
#include <QPointer>

#include <cstddef>
#include <memory>
#include <string>

class QDialog;
class QProgressBar;
class QWidget;

// Long work on the window's thread, done in slices so that the windows keep repainting:
// once it has run half a second, a small window over `parent` shows how far it is, with a
// 中止 button (Escape and the close box too). While it shows, it is modal, so nothing else
// can be clicked into the work. The work runs while SliceOver() is false, then ends its
// batch and calls Continue(); it stops, keeping what it did, once Continue() says so.
//
//   WorkProgress progress(window, Cp932("追加しています"));
//   while (done < total) {
//     while (done < total && !progress.SliceOver()) ... one item ...
//     if (!progress.Continue(done, total)) break;
//   }
class WorkProgress {
 public:
  // `caption` (CP932) is the window's title and what a screen reader hears.
  WorkProgress(QWidget* parent, std::string caption);
  ~WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // Whether the current slice has had its time (a few hundredths of a second).
  bool SliceOver() const { return slice_.hasExpired(kSliceMilliseconds); }
  // Between slices: shows the window once the work has run half a second, moves the bar to
  // `done` of `total`, lets the windows repaint and take 中止. False once 中止 was chosen or a
  // stop signal came: the work ends there.
  bool Continue(std::size_t done, std::size_t total);
  // Whether 中止 was chosen (rather than the run being asked to end).
  bool Cancelled() const { return cancelled_; }
  // Whether the progress window is showing.
  bool Showing() const;

  static constexpr int kSliceMilliseconds = 40;
  static constexpr int kQuietMilliseconds = 500;

 private:
  void Show();

  QPointer<QWidget> parent_;
  std::string caption_;
  QElapsedTimer clock_;
  QElapsedTimer slice_;
  std::unique_ptr<QDialog> window_;
  QProgressBar* bar_ = nullptr;
  bool cancelled_ = false;
};
