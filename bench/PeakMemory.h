#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bench {

// The hidden argument that makes the benchmark a child measuring one Open.
inline constexpr std::string_view kOpenPeakArgument = "--open-peak";

// What an Open in a fresh process adds to its resident memory at the peak, whether the Open
// succeeded or failed, told apart by kind: the program's own code and tables that the Open
// pages in for the first time (file-backed, shared, and in a running program paged in long
// before), and everything else, which is what the store itself takes.
struct PeakGrowth {
  std::size_t data = 0;
  std::size_t code = 0;
};

// Runs a fresh copy of this program that opens the catch log at `path`.
PeakGrowth OpenPeakGrowth(const std::string& path);

// The child's side: opens `path` and prints that growth on stdout; gives the exit status.
int PrintOpenPeakGrowth(const std::string& path);

}  // namespace bench
