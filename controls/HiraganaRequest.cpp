#include "controls/HiraganaRequest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>

namespace {

// Qt's IBus input context keeps its bus connection under this name. Asking over the same
// connection orders the request after the context's own focus-in.
const QString kIBusConnection = QStringLiteral("QIBusProxy");

// IBus passes an activated property to the focused context's engine; Mozc's hiragana mode
// is this property, and other engines pass over a name they do not know.
const QString kMozcHiraganaProperty = QStringLiteral("InputMode.Hiragana");
constexpr uint kPropertyChecked = 1;

void ActivateHiraganaOn(const QDBusConnection& ibus, const QString& inputContext) {
  QDBusMessage activate = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.IBus"), inputContext,
      QStringLiteral("org.freedesktop.IBus.InputContext"), QStringLiteral("PropertyActivate"));
  activate << kMozcHiraganaProperty << kPropertyChecked;
  ibus.call(activate, QDBus::NoBlock);
}

void AskIBus() {
  QDBusConnection ibus(kIBusConnection);
  QDBusMessage get = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.IBus"), QStringLiteral("/org/freedesktop/IBus"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QStringLiteral("org.freedesktop.IBus") << QStringLiteral("CurrentInputContext");
  auto* watcher = new QDBusPendingCallWatcher(ibus.asyncCall(get));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [ibus](QDBusPendingCallWatcher* done) {
                     const QDBusPendingReply<QDBusVariant> reply = *done;
                     if (reply.isValid()) {
                       const auto path = reply.value().variant().value<QDBusObjectPath>();
                       if (!path.path().isEmpty() && path.path() != QLatin1String("/")) {
                         ActivateHiraganaOn(ibus, path.path());
                       }
                     }
                     done->deleteLater();
                   });
}

// fcitx5 lets a program turn the input method of the focused input context on (from the
// keyboard layout to the group's input method, Mozc in a Japanese setup, which starts in
// hiragana); it has no request for a conversion mode. Without fcitx5 on the session bus the
// call goes unanswered.
void AskFcitx5() {
  QDBusConnection session = QDBusConnection::sessionBus();
  if (!session.isConnected()) {
    return;
  }
  session.call(QDBusMessage::createMethodCall(
                   QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
                   QStringLiteral("org.fcitx.Fcitx.Controller1"), QStringLiteral("Activate")),
               QDBus::NoBlock);
}

}  // namespace

void RequestHiraganaConversion() {
  // Headless platforms have no input method to ask.
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
    return;
  }
  if (QDBusConnection(kIBusConnection).isConnected()) {
    AskIBus();
  } else {
    AskFcitx5();
  }
}
