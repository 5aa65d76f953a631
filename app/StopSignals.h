#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <csignal>

// Turns SIGTERM, SIGHUP and SIGINT (what systemd, a closing terminal and Ctrl+C send) into the
// orderly end of the run: every event loop stops, a modal box open at that moment closing as
// Dismissed, and the shell's teardown saves. The handler itself only writes the signal's
// number into a pipe; the event loop, woken by the pipe, does the rest. A signal cannot be
// refused, so no question is asked. Once the orderly end has begun (a stop signal came, or
// the run's loop ended), further stop signals are ignored, then and after this instance goes,
// so that nothing cuts the save short or turns a good end into a kill. One instance at a
// time; when no end has begun, the previous handlers come back when it goes.
class StopSignals : public QObject {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals() override;

  // Whether a signal has come; one that came while a start-up box was open ended only that
  // box's loop, and the main loop must then not start at all.
  bool Stopped() const { return stopped_; }

  // The orderly end has begun: stop signals are ignored from now on.
  void EndBegun();

  // Whether a stop signal has come to the current instance, even while the event loop is
  // busy. Long work on the loop's thread (a picture's decoding) asks it and gives up, so that
  // the loop comes back to the pipe and the end, with its save, follows at once.
  static bool StopRequested();

 private:
  void Stop();

  int readEnd_;
  QSocketNotifier notifier_;
  struct sigaction previous_[3];
  bool stopped_ = false;
  bool ending_ = false;
};
