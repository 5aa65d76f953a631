#include <QApplication>

#include <cstdlib>

#include <gtest/gtest.h>

#include "controls/JapaneseDesktop.h"
#include "tests/desktop/DesktopTest.h"
#include "tests/desktop/VirtualDesktop.h"

namespace {
const VirtualDesktop* desktop = nullptr;
}

const std::string& DesktopMissing() {
  return desktop->Missing();
}

// These tests need frames, so they run on a desktop of their own with a real window manager
// rather than on the offscreen platform; without Xvfb or openbox every test skips.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  VirtualDesktop virtualDesktop;
  desktop = &virtualDesktop;
  setenv("QT_QPA_PLATFORM", virtualDesktop.Missing().empty() ? "xcb" : "offscreen", 1);
  // The tests' desktop has no session bus and no input method: never reach the user's. Only
  // the run that publishes the windows to a test's own accessibility bus keeps the private
  // session that test gave it.
  if (std::getenv("TARNWICK_WINDOWS_FOR_READING") == nullptr)
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  unsetenv("QT_IM_MODULE");
  QApplication application(argc, argv);
  SetUpJapaneseDesktop();
  return RUN_ALL_TESTS();
}
