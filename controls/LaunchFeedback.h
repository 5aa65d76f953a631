#pragma once

#include <optional>
#include <string>
#include <string_view>

class QWidget;

// The end of a launch that the desktop's launcher announced (its panel shows a busy cursor
// until then): the launch's id comes in DESKTOP_STARTUP_ID, and the program sends "remove"
// with it once its main window shows. Qt would send the id as it stands, but a launcher may put
// spaces, quotes and backslashes in it (one that adds the file name it opens does), and then
// no panel knows the message: the program sends it itself, escaped.
class LaunchFeedback {
 public:
  // Takes the id out of the environment, before Qt starts and reads it.
  LaunchFeedback();
  LaunchFeedback(const LaunchFeedback&) = delete;
  LaunchFeedback& operator=(const LaunchFeedback&) = delete;

  // Tags `window` with the launch (for the window manager) when it is first shown, and ends the
  // launch then. Only X11 has these messages.
  void EndWhenShown(QWidget& window);

 private:
  std::optional<std::string> id_;
};

// The message that ends the launch `id`: "remove: ID=" and the id with each space, double
// quote and backslash escaped by a backslash, as launch messages write their values.
std::string LaunchRemoveMessage(std::string_view id);
