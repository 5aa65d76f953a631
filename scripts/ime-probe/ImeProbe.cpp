// Types romaji with xdotool into each input of the application on a real X desktop with the
// user's input method, and prints the bytes each input stored: `scripts/ime-check.sh` runs it
// under Xvfb with IBus and Mozc. Closed inputs must store the keys as typed; hiragana inputs
// must store hiragana, even after the user turned the input method off in one of them.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <functional>
#include <string>

#include "app/Startup.h"
#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/DatePicker.h"
#include "controls/JapaneseDesktop.h"
#include "controls/MemoEdit.h"
#include "controls/QtText.h"
#include "pictures/UpicNameEdit.h"
#include "platform/CodePage.h"
#include "platform/MessageText.h"

namespace {

// Waits while still handling events, so the windows keep reacting to input and to the input
// method.
void Settle(int milliseconds) {
  QTest::qWait(milliseconds);
}

void Xdotool(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  // Polling in 20 ms slices keeps this process's event loop running, so the application handles
  // the keys while xdotool is still typing them; the 300 ms after lets the input method finish.
  while (!xdotool.waitForFinished(20))
    QApplication::processEvents();
  Settle(300);
}

// Romaji typed on the keyboard, then Return, which commits what Mozc holds.
void TypeWithXdotool(const QString& romaji) {
  Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), romaji});
  Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

// Each byte becomes two uppercase hex digits with one space between bytes, e.g. A then a newline
// gives 41 0A; empty text gives an empty string.
std::string Hex(const std::string& bytes) {
  std::string hex;
  char two[4];
  for (unsigned char byte : bytes) {
    std::snprintf(two, sizeof two, "%02X ", byte);
    hex += two;
  }
  if (!hex.empty()) hex.pop_back();
  return hex;
}

// What the user does with the 半角/全角 key: the focused input context in direct input. With
// IBus that is Mozc's direct mode; with fcitx5 the context's input method turned off.
void TurnInputMethodOff() {
  // Without a connected connection of that name IBus is taken to be absent, and fcitx5's
  // controller on the session bus is asked to deactivate, its reply unchecked.
  QDBusConnection ibus(QStringLiteral("QIBusProxy"));
  if (!ibus.isConnected()) {
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.fcitx.Fcitx5"), QStringLiteral("/controller"),
        QStringLiteral("org.fcitx.Fcitx.Controller1"), QStringLiteral("Deactivate")));
    Settle(300);
    return;
  }
  QDBusMessage get = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.IBus"), QStringLiteral("/org/freedesktop/IBus"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QStringLiteral("org.freedesktop.IBus") << QStringLiteral("CurrentInputContext");
  const QDBusMessage reply = ibus.call(get);
  // No reply arguments means the Get failed; the probe then goes on with the input method still
  // on.
  if (reply.arguments().isEmpty()) {
    std::printf("  (no IBus input context: %s)\n", qPrintable(reply.errorMessage()));
    return;
  }
  // The reply is a variant holding the object path of the focused input context.
  const QString context =
      reply.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
  QDBusMessage off = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.IBus"), context,
      QStringLiteral("org.freedesktop.IBus.InputContext"), QStringLiteral("PropertyActivate"));
  off << QStringLiteral("InputMode.Direct") << 1u;
  ibus.call(off);
  Settle(300);
}

// One input under test: what stored() returns must equal expected, which is CP932, while name and
// mode are only printed.
struct Probe {
  const char* name;
  const char* mode;
  QWidget* input;
  QString typed;
  std::string expected;  // CP932
  std::function<std::string()> stored;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  SetUpJapaneseDesktop();
  Windows windows = CreateWindows();
  TfrmTarnwick& main = *windows.catchLog;
  TfrmPicNameEdit& rename = *windows.picNameEdit;
  main.SetInputsEnabled(1);
  main.show();
  main.activateWindow();
  // A window that does not become active is only reported; the run goes on and any wrong input
  // shows up as a difference.
  if (!QTest::qWaitForWindowActive(&main)) std::printf("  (the main window was not activated)\n");
  Settle(500);

  // cp gives the CP932 bytes the hiragana inputs must store; shown turns bytes back to UTF-8 for
  // printing, or a marker when they are not CP932.
  const auto cp = [](const char* utf8) { return Cp932(utf8); };
  const auto shown = [](const std::string& bytes) {
    return cp932::ToUtf8(bytes).value_or("(no CP932 text)");
  };
  const Probe probes[] = {
      {"datePicker", "closed", main.datePicker, "2011", "2011/06/08",
       [&] { return main.datePicker->DateText(); }},
      {"edtWeather", "hiragana", main.edtWeather, "hare", cp("はれ"),
       [&] { return main.edtWeather->Text(); }},
      {"edtName", "hiragana", main.edtName, "ayu", cp("あゆ"),
       [&] { return main.edtName->Text(); }},
      {"edtSize", "closed", main.edtSize, "ayu 21", "ayu 21", [&] { return main.edtSize->Text(); }},
      {"edtPlace", "hiragana", main.edtPlace, "kawa", cp("かわ"),
       [&] { return main.edtPlace->Text(); }},
      {"mmMemo", "hiragana", main.mmMemo, "ami", cp("あみ"), [&] { return main.mmMemo->Text(); }},
      {"edtPicName", "closed", main.edtPicName, "ayu01", "ayu01",
       [&] { return main.edtPicName->Text(); }},
      {"edtNewFileName", "closed", rename.edtNewFileName, "ayu01.jpeg", "ayu01.jpeg",
       [&] { return rename.edtNewFileName->Text(); }},
  };

  std::printf("The user turns the input method off (direct input) in edtWeather first.\n");
  main.edtWeather->setFocus(Qt::TabFocusReason);
  Settle(500);
  TurnInputMethodOff();
  TypeWithXdotool("off");
  // This text is printed for a person to read but never compared, so it cannot count as a failure.
  const std::string whileOff = main.edtWeather->Text();
  std::printf(
      "%-15s %-8s typed %-12s stored %-12s (input method off: direct input, as the user chose)\n",
      "edtWeather", "hiragana", "off", whileOff.c_str());
  // Clearing means the later edtWeather probe sees only what it types; moving focus away and back
  // then checks that hiragana input returns after direct input.
  main.edtWeather->SetText("");
  main.datePicker->setFocus(Qt::TabFocusReason);
  Settle(300);

  int failures = 0;
  for (const Probe& probe : probes) {
    QWidget* window = probe.input->window();
    // edtNewFileName sits in the rename window, which is shown and activated here before it can
    // take focus.
    if (!window->isVisible()) {
      window->show();
      window->activateWindow();
      if (!QTest::qWaitForWindowActive(window)) std::printf("  (%s not activated)\n", probe.name);
    }
    probe.input->setFocus(Qt::TabFocusReason);
    Settle(500);
    TypeWithXdotool(probe.typed);
    // The pause after typing lets the committed text reach the input before stored() reads it.
    Settle(500);
    const std::string stored = probe.stored();
    const bool ok = stored == probe.expected;
    failures += ok ? 0 : 1;
    std::printf("%-15s %-8s typed %-12s stored %-12s [%s]  expected %-12s %s\n", probe.name,
                probe.mode, qPrintable(probe.typed), shown(stored).c_str(), Hex(stored).c_str(),
                shown(probe.expected).c_str(), ok ? "OK" : "DIFFERS");
  }
  std::printf("%s\n", failures == 0 ? "ime-check: all inputs as expected"
                                    : "ime-check: some inputs differ");
  CloseDown(std::move(windows));
  // The exit status is 1 when any probe differs, so the calling script can fail.
  return failures == 0 ? 0 : 1;
}
