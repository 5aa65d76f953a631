#pragma once

#include <QtGlobal>

// Guards the start of the window system: while it lives, a start that finds no display to
// show the windows on prints one line of our own and ends the process with exit code 1, where
// Qt would print its advice and abort. Qt's other messages of that time are held back and
// passed on when the guard goes. One instance at a time.
class DisplayRequired {
 public:
  DisplayRequired();
  DisplayRequired(const DisplayRequired&) = delete;
  DisplayRequired& operator=(const DisplayRequired&) = delete;
  ~DisplayRequired();

 private:
  QtMessageHandler previous_;
};
