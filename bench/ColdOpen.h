#pragma once

#include <string>
#include <string_view>

// An open of a catch log in a fresh copy of the benchmark, for the record store and for
// pugixml alike: nothing either did before is warm, neither its memory nor its code.
namespace bench {

inline constexpr std::string_view kColdOpenOursArgument = "--cold-open-store";
inline constexpr std::string_view kColdOpenPugixmlArgument = "--cold-open-pugixml";

// Runs a fresh copy of this program that opens `path` once the given way; gives the seconds
// of processor time (the program's and the system's for it) the open took.
double ColdOpenSeconds(std::string_view argument, const std::string& path);

// The child's side: opens `path` the way `argument` says and prints the seconds on stdout;
// gives the exit status.
int PrintColdOpen(std::string_view argument, const std::string& path);

}  // namespace bench
