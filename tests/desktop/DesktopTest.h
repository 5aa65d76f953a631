#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/Startup.h"

// Empty when the tests' own desktop (Xvfb with openbox) runs; otherwise why it does not.
const std::string& DesktopMissing();

// The application's windows, made for each case on the tests' desktop and closed down after
// it; the case skips where there is no desktop.
class WindowsOnTheDesktop : public testing::Test {
 protected:
  void SetUp() override {
    if (!DesktopMissing().empty()) GTEST_SKIP() << DesktopMissing();
    created.emplace(CreateWindows());
  }
  void TearDown() override {
    if (created) CloseDown(std::move(*created));
  }

  std::optional<Windows> created;
};
