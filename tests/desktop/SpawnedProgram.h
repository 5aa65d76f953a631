#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// The path of `program` in one of PATH's folders; empty when none holds it.
std::string FindOnPath(const std::string& program);

// The first line a program writes to the descriptor `fd` (it says where it listens), without
// its line break; empty when it writes nothing for `limit`.
std::string FirstLineFrom(int fd, std::chrono::milliseconds limit);

// A program started for the tests that ends with them: its output out of the way except for
// the descriptor `keepOpen`, its environment the test's with `settings` ("NAME=value") added,
// and ended by SIGTERM when the holder goes (or, should the test process die, by the system).
class SpawnedProgram {
 public:
  SpawnedProgram(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& settings = {}, int keepOpen = -1);
  ~SpawnedProgram();
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};
