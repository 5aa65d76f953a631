#include "controls/TaskBarEntry.h"

#include <QEvent>

#include <cstdlib>
#include <memory>
#include <vector>

#include "controls/X11Connection.h"

namespace {

// Adds the skip-taskbar state to the window while it is not yet mapped, when a client may
// set _NET_WM_STATE itself; Qt keeps the states it finds there when it maps the window.
void AddSkipTaskbarState(QWidget& window) {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
  const xcb_atom_t skipTaskbar = InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) return;
  const auto cookie = xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  std::vector<xcb_atom_t> states;
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    states.assign(held, held + xcb_get_property_value_length(reply.get()) / 4);
  }
  for (xcb_atom_t held : states) {
    if (held == skipTaskbar) return;
  }
  states.push_back(skipTaskbar);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(states.size()), states.data());
  xcb_flush(connection);
}

// Qt sends a window its show event before it maps it.
class SkipTaskbarOnShow : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) AddSkipTaskbarState(*static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

void KeepOffTheTaskBar(QWidget& window) {
  window.installEventFilter(new SkipTaskbarOnShow(&window));
}
