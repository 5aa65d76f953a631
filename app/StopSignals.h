#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <csignal>

// Turns SIGTERM, SIGHUP and SIGINT (what systemd, a closing terminal and Ctrl+C send) into the
// orderly end of the run: every event loop stops, a modal box open at that moment closing as
// Dismissed, and the shell's teardown saves. The handler itself only writes the signal's
// number into a pipe; the event loop, woken by the pipe, does the rest. A signal cannot be
// refused, so no question is asked. One instance at a time; the previous handlers come back
// when it goes.
class StopSignals : public QObject {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals() override;

  // Whether a signal has come; one that came while a start-up box was open ended only that
  // box's loop, and the main loop must then not start at all.
  bool Stopped() const { return stopped_; }

 private:
  void Stop();

  int readEnd_;
  QSocketNotifier notifier_;
  struct sigaction previous_[3];
  bool stopped_ = false;
};
