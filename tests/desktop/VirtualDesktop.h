#pragma once

#include <optional>
#include <string>

#include "tests/desktop/SpawnedProgram.h"

// A virtual X display with a real window manager on it (Xvfb and openbox), started for the
// tests and ended with them. Xvfb chooses a free display number itself.
class VirtualDesktop {
 public:
  VirtualDesktop();
  ~VirtualDesktop();
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  // Empty when the desktop runs; otherwise why it could not be started.
  const std::string& Missing() const { return missing_; }

 private:
  bool StartServer();
  bool StartWindowManager();

  std::string missing_;
  std::string display_;
  std::optional<SpawnedProgram> server_;
  std::optional<SpawnedProgram> windowManager_;
};
