#pragma once

#include <new>

#include "platform/Failure.h"

// Running out of memory is reported like any other failure, in the standard failure box:
// an allocation that fails deep inside a reading or a save must never leave our code as
// std::bad_alloc, which nothing between the event loop and the handlers would catch.
Failure MemoryShortage();

// Runs `work`, turning a failed allocation into the failure above.
template <typename Work>
decltype(auto) ReportingMemoryShortage(Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    throw MemoryShortage();
  }
}
