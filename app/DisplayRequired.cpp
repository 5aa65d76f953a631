#include "app/DisplayRequired.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct HeldMessage {
  QtMsgType type;
  const char* file;  // the context's texts are the program's own constants
  int line;
  const char* function;
  const char* category;
  QString text;
};

std::vector<HeldMessage> held;

// Qt reports a platform it cannot start as a fatal message, and nothing else is fatal there.
void HoldOrStop(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fputs(
        "Tarnwick: no display to show the window on (DISPLAY is not set or cannot be reached); "
        "start it on a desktop or under Xvfb.\n",
        stderr);
    std::_Exit(1);
  }
  held.push_back({type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

DisplayRequired::DisplayRequired() : previous_(qInstallMessageHandler(HoldOrStop)) {}

DisplayRequired::~DisplayRequired() {
  qInstallMessageHandler(previous_);
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(message.file, message.line, message.function,
                                     message.category);
    previous_(message.type, context, message.text);
  }
  held.clear();
}
