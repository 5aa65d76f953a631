#include "app/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/StopRequest.h"

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Written by the handler, so set before the handlers are and never changed while they are.
std::atomic<int> wakeEnd{-1};

// Only what is safe inside a handler: a lock-free store and one write, errno left as it was.
void WakeEventLoop(int signal) {
  const int saved = errno;
  stop_request::Set();
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = write(wakeEnd.load(), &number, 1);
  errno = saved;
}

int MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
  wakeEnd.store(ends[1]);
  return ends[0];
}

}  // namespace

StopSignals::StopSignals() : readEnd_(MakePipe()), notifier_(readEnd_, QSocketNotifier::Read) {
  stop_request::Clear();
  connect(&notifier_, &QSocketNotifier::activated, this, &StopSignals::Stop);
  struct sigaction action {};
  action.sa_handler = WakeEventLoop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &action, &previous_[i]);
  }
}

StopSignals::~StopSignals() {
  if (!ending_) {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
      sigaction(kStopSignals[i], &previous_[i], nullptr);
    }
  }
  close(wakeEnd.exchange(-1));
  close(readEnd_);
  stop_request::Clear();
}

bool StopSignals::StopRequested() {
  return stop_request::Requested();
}

void StopSignals::EndBegun() {
  ending_ = true;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signal : kStopSignals)
    sigaction(signal, &ignore, nullptr);
}

void StopSignals::Stop() {
  unsigned char numbers[16];
  while (read(readEnd_, numbers, sizeof numbers) > 0) {
  }
  stopped_ = true;
  EndBegun();
  // Unlike quit(), exit() asks no window whether it may close, and it ends the loops of the
  // modal boxes too.
  QCoreApplication::exit(0);
}
