#pragma once

#include <cstddef>

// Whether the run has been asked to end (a stop signal came), readable from any thread and
// settable inside a signal handler. Long work asks it every so many items and gives up, so
// that the end of the run, with its save, follows within a second even at a million entries.
namespace stop_request {

// Only a lock-free store: safe inside a signal handler.
void Set();
void Clear();
bool Requested();

// Ends the work that calls it with an AbortFailure (no message) once a stop is requested.
void ThrowIfRequested();

// Asks every `stride` calls, so that a loop over entries pays one load per stride.
class Poll {
 public:
  explicit Poll(std::size_t stride = 4096) : stride_(stride) {}
  // Throws as ThrowIfRequested does, every `stride` calls.
  void Check() {
    if (++count_ % stride_ == 0) ThrowIfRequested();
  }

 private:
  std::size_t stride_;
  std::size_t count_ = 0;
};

}  // namespace stop_request
