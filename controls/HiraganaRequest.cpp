#include "controls/HiraganaRequest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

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
  if (!ibus.isConnected()) {
    return;
  }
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

}  // namespace

void RequestHiraganaConversion() {
  AskIBus();
}
