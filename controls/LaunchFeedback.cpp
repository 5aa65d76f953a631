#include "controls/LaunchFeedback.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "controls/X11Connection.h"

namespace {

constexpr char kLaunchIdVariable[] = "DESKTOP_STARTUP_ID";

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
      &std::free);
  return geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
}

// The window manager ties the window to its launch by this property, which holds the id as it
// stands.
void TagWithLaunch(xcb_connection_t* connection, xcb_window_t window, const std::string& id) {
  const xcb_atom_t property = InternAtom(connection, "_NET_STARTUP_ID");
  const xcb_atom_t utf8 = InternAtom(connection, "UTF8_STRING");
  if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, utf8, 8,
                      static_cast<uint32_t>(id.size()), id.data());
  xcb_flush(connection);
}

// A launch message to every client of the screen: in 20-byte pieces ended by a NUL byte, the
// first of type _NET_STARTUP_INFO_BEGIN and the rest _NET_STARTUP_INFO, from a window made to
// tell this message from others.
void Broadcast(xcb_connection_t* connection, xcb_window_t root, const std::string& message) {
  const xcb_atom_t begin = InternAtom(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = InternAtom(connection, "_NET_STARTUP_INFO");
  if (root == XCB_WINDOW_NONE || begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) return;
  const xcb_window_t sender = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  const std::string bytes = message + '\0';
  for (std::size_t at = 0; at < bytes.size(); at += 20) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = sender;
    event.type = at == 0 ? begin : more;
    bytes.copy(reinterpret_cast<char*>(event.data.data8), 20, at);
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&event));
  }
  xcb_destroy_window(connection, sender);
  xcb_flush(connection);
}

// Qt sends a window its show event before it maps it: the window is tagged then, and the launch
// ended once the map request has gone out.
class EndOnFirstShow : public QObject {
 public:
  EndOnFirstShow(QWidget& window, std::string id) : QObject(&window), id_(std::move(id)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    watched->removeEventFilter(this);
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return false;
    const auto window = static_cast<xcb_window_t>(static_cast<QWidget*>(watched)->winId());
    TagWithLaunch(connection, window, id_);
    QTimer::singleShot(0, this, [this, connection, window] {
      Broadcast(connection, RootOf(connection, window), LaunchRemoveMessage(id_));
    });
    return false;
  }

 private:
  std::string id_;
};

}  // namespace

LaunchFeedback::LaunchFeedback() {
  if (const char* id = std::getenv(kLaunchIdVariable)) {
    id_ = id;
    unsetenv(kLaunchIdVariable);
  }
}

void LaunchFeedback::EndWhenShown(QWidget& window) {
  if (!id_ || id_->empty()) return;
  window.installEventFilter(new EndOnFirstShow(window, *id_));
}

std::string LaunchRemoveMessage(std::string_view id) {
  std::string message = "remove: ID=";
  for (const char byte : id) {
    if (byte == ' ' || byte == '"' || byte == '\\') message += '\\';
    message += byte;
  }
  return message;
}
