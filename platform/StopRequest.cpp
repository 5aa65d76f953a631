/*
 * Keeps one process-wide stop flag in a lock-free atomic with relaxed loads and stores;
 * ThrowIfRequested turns a set flag into an AbortFailure for the running work.
 */
#include "platform/StopRequest.h"

#include <atomic>

#include "platform/Failure.h"

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set inside a signal handler");

}  // namespace

namespace stop_request {

void Set() {
  requested.store(true, std::memory_order_relaxed);
}

void Clear() {
  requested.store(false, std::memory_order_relaxed);
}

bool Requested() {
  return requested.load(std::memory_order_relaxed);
}

void ThrowIfRequested() {
  if (Requested()) throw AbortFailure();
}

}  // namespace stop_request
