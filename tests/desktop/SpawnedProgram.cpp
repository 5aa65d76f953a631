/*
 * Starts helper programs for the desktop tests and reads the first line they print. The
 * constructor forks: the parent keeps the child's pid, which the destructor ends with SIGTERM and
 * reaps, while the child sends its output to /dev/null, closes inherited descriptors except
 * keepOpen, adds the settings to its environment and execs.
 */
#include "tests/desktop/SpawnedProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The <= also tries the last folder, and an empty one after a trailing colon; for "/a:/b" the
  // candidates are /a/prog, then /b/prog.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::filesystem::path candidate =
        std::filesystem::path(folders.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

std::string FirstLineFrom(int fd, std::chrono::milliseconds limit) {
  std::string line;
  pollfd ready{fd, POLLIN, 0};
  char c = 0;
  // Each byte gets its own wait of up to limit, so reading stops at a line break, at end of file
  // or after a silent gap.
  while (poll(&ready, 1, static_cast<int>(limit.count())) == 1 && read(fd, &c, 1) == 1 &&
         c != '\n') {
    line += c;
  }
  return line;
}

SpawnedProgram::SpawnedProgram(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& settings, int keepOpen) {
  pid_ = fork();
  // The parent returns here, and so does a failed fork, with -1, which Started() then reports as
  // false.
  if (pid_ != 0) return;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const int quiet = open("/dev/null", O_WRONLY);
  dup2(quiet, STDOUT_FILENO);
  dup2(quiet, STDERR_FILENO);
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keepOpen) close(fd);
  }
  for (const std::string& setting : settings)
    putenv(const_cast<char*>(setting.c_str()));
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only when execv fails; 127 is the shell's exit code for a command that could not run.
  _exit(127);
}

SpawnedProgram::~SpawnedProgram() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}
