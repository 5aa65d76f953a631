#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/FailureReport.h"
#include "app/MessageDialog.h"
#include "app/Startup.h"
#include "app/StopBox.h"
#include "catchlog/ToolWindows.h"
#include "catchlog/Utarnwick.h"
#include "controls/ByteLimitedEdit.h"
#include "controls/DatePicker.h"
#include "pictures/PictureControl.h"
#include "pictures/UpicNameEdit.h"
#include "pictures/UzoomUpPic.h"
#include "platform/Calendar.h"
#include "platform/Failure.h"
#include "platform/MessageText.h"
#include "tests/desktop/DesktopTest.h"
#include "tests/desktop/SpawnedProgram.h"
#include "tests/storage/CatchLogFixture.h"
#include "tests/support/KeyInput.h"
#include "tools/UcsvExport.h"
#include "tools/UcsvImport.h"
#include "tools/UfindCatch.h"

// What a screen reader hears, read where it reads it: the accessibility bus. The test starts a
// private D-Bus session (whose accessibility bus starts on demand), runs this program again on
// it with the windows shown (the case marked by kWindowsForReading), and walks the tree the
// application publishes there.
namespace {

constexpr char kWindowsForReading[] = "TARNWICK_WINDOWS_FOR_READING";

// A reference to an accessible object on the bus: its owner and its path.
struct ObjectRef {
  QString service;
  QDBusObjectPath path;
};

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectRef& ref) {
  argument.beginStructure();
  argument >> ref.service >> ref.path;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectRef& ref) {
  argument.beginStructure();
  argument << ref.service << ref.path;
  argument.endStructure();
  return argument;
}

struct Relation {
  uint type = 0;
  QList<ObjectRef> targets;
};

const QDBusArgument& operator>>(const QDBusArgument& argument, Relation& relation) {
  argument.beginStructure();
  argument >> relation.type >> relation.targets;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const Relation& relation) {
  argument.beginStructure();
  argument << relation.type << relation.targets;
  argument.endStructure();
  return argument;
}

}  // namespace

Q_DECLARE_METATYPE(ObjectRef)
Q_DECLARE_METATYPE(Relation)

namespace {

// The relation a labelled object has to its label, and the roles a screen reader tells.
constexpr uint kLabelledBy = 2;
constexpr uint kAlertRole = 2;
constexpr uint kDialogRole = 16;
constexpr uint kImageRole = 27;
constexpr uint kLabelRole = 29;
constexpr uint kSpinButtonRole = 52;
constexpr uint kTableRole = 55;
constexpr uint kTableCellRole = 56;
constexpr uint kSelectedState = 23;

// A private D-Bus session bus; its address is empty when it could not be started.
class SessionBus {
 public:
  SessionBus() {
    const std::string daemon = FindOnPath("dbus-daemon");
    if (daemon.empty()) return;
    int ends[2];
    if (pipe(ends) != 0) return;
    daemon_.emplace(std::vector<std::string>{daemon, "--session", "--nofork",
                                             "--print-address=" + std::to_string(ends[1])},
                    std::vector<std::string>{}, ends[1]);
    close(ends[1]);
    address_ = FirstLineFrom(ends[0], std::chrono::seconds(10));
    close(ends[0]);
  }
  const std::string& Address() const { return address_; }

 private:
  std::optional<SpawnedProgram> daemon_;
  std::string address_;
};

// Reads the accessible objects an application publishes on the accessibility bus.
class AccessibilityReader {
 public:
  explicit AccessibilityReader(const QDBusConnection& bus) : bus_(bus) {
    qDBusRegisterMetaType<ObjectRef>();
    qDBusRegisterMetaType<QList<ObjectRef>>();
    qDBusRegisterMetaType<Relation>();
    qDBusRegisterMetaType<QList<Relation>>();
  }

  struct Node {
    ObjectRef ref;
    QString name;
    uint role = 0;  // an AT-SPI role
    std::vector<Relation> relations;
    QString description;
  };

  // The whole text of an object with a text interface.
  QString Text(const ObjectRef& ref) const {
    const QDBusMessage reply = Call(ref, "org.a11y.atspi.Text", "GetText", {0, -1});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().toString();
  }
  // The current value of an object with a value interface.
  std::optional<double> Value(const ObjectRef& ref) const {
    const QDBusMessage reply =
        Call(ref, "org.freedesktop.DBus.Properties", "Get",
             {QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant().toDouble();
  }
  // Whether an object is in an AT-SPI state.
  bool HasState(const ObjectRef& ref, uint state) const {
    const QDBusMessage reply = Call(ref, "org.a11y.atspi.Accessible", "GetState", {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    QList<uint> words;
    reply.arguments().first().value<QDBusArgument>() >> words;
    return state / 32 < static_cast<uint>(words.size()) && (words[state / 32] >> (state % 32)) & 1;
  }

  // The name of a table's header over `column`; empty when it has none.
  QString ColumnHeader(const ObjectRef& table, int column) const {
    const QDBusMessage reply = Call(table, "org.a11y.atspi.Table", "GetColumnHeader", {column});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    ObjectRef header;
    reply.arguments().first().value<QDBusArgument>() >> header;
    return Property(header, "Name");
  }

  // A text property of the accessible object itself.
  QString Property(const ObjectRef& ref, const char* property) const {
    const QDBusMessage reply =
        Call(ref, "org.freedesktop.DBus.Properties", "Get",
             {QStringLiteral("org.a11y.atspi.Accessible"), QLatin1String(property)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
  }

  // The role's name as AT-SPI gives it ("notification", "table", ...).
  QString RoleName(const ObjectRef& ref) const {
    const QDBusMessage reply = Call(ref, "org.a11y.atspi.Accessible", "GetRoleName", {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().toString();
  }

  QList<ObjectRef> Children(const ObjectRef& ref) const {
    const QDBusMessage reply = Call(ref, "org.a11y.atspi.Accessible", "GetChildren", {});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    QList<ObjectRef> children;
    reply.arguments().first().value<QDBusArgument>() >> children;
    return children;
  }

  Node Read(const ObjectRef& ref) const {
    Node node{ref, {}, 0, {}, {}};
    node.name = Property(ref, "Name");
    node.description = Property(ref, "Description");
    const QDBusMessage role = Call(ref, "org.a11y.atspi.Accessible", "GetRole", {});
    if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty())
      node.role = role.arguments().first().toUInt();
    const QDBusMessage relations = Call(ref, "org.a11y.atspi.Accessible", "GetRelationSet", {});
    if (relations.type() == QDBusMessage::ReplyMessage && !relations.arguments().isEmpty()) {
      QList<Relation> set;
      relations.arguments().first().value<QDBusArgument>() >> set;
      node.relations.assign(set.begin(), set.end());
    }
    return node;
  }

  // Every object below the registry's root, depth first.
  std::vector<Node> Everything() const {
    std::vector<Node> nodes;
    std::vector<ObjectRef> pending = {
        {QStringLiteral("org.a11y.atspi.Registry"),
         QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))}};
    while (!pending.empty() && nodes.size() < 5000) {
      const ObjectRef ref = pending.back();
      pending.pop_back();
      nodes.push_back(Read(ref));
      for (const ObjectRef& child : Children(ref))
        pending.push_back(child);
    }
    return nodes;
  }

 private:
  QDBusMessage Call(const ObjectRef& ref, const char* interface, const char* method,
                    const QVariantList& arguments) const {
    QDBusMessage message = QDBusMessage::createMethodCall(
        ref.service, ref.path.path(), QLatin1String(interface), QLatin1String(method));
    message.setArguments(arguments);
    return bus_.call(message, QDBus::Block, 2000);
  }

  QDBusConnection bus_;
};

// This program run again on a private D-Bus session, in its case `runCase` (disabled, so that
// a run of the suite leaves it out), which shows windows that publish themselves on the
// session's accessibility bus; `value` is handed to it in kWindowsForReading.
class PublishedRun {
 public:
  PublishedRun(const char* runCase, const std::string& value) {
    if (FindOnPath("dbus-daemon").empty()) {
      skip_ = "dbus-daemon is not installed";
      return;
    }
    if (access("/usr/libexec/at-spi-bus-launcher", X_OK) != 0) {
      skip_ = "at-spi2-core (the accessibility bus) is not installed";
      return;
    }
    if (session_.Address().empty()) {
      skip_ = "no private D-Bus session could be started";
      return;
    }
    run_.emplace(
        std::vector<std::string>{"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                 std::string("--gtest_filter=AccessibilityBus.") + runCase},
        std::vector<std::string>{
            "DBUS_SESSION_BUS_ADDRESS=" + session_.Address(), "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
            "ASAN_OPTIONS=detect_leaks=0", std::string(kWindowsForReading) + "=" + value});
    if (!run_->Started()) {
      failure_ = "the windows' run did not start";
      return;
    }
    // Each run its own connections: a name already used would give the last run's.
    static int runs = 0;
    const QString number = QString::number(++runs);
    QDBusConnection sessionBus =
        QDBusConnection::connectToBus(QString::fromStdString(session_.Address()),
                                      QStringLiteral("tarnwick-test-session") + number);
    if (!sessionBus.isConnected()) {
      failure_ = "no connection to the private session";
      return;
    }
    const QDBusMessage addressReply =
        sessionBus.call(QDBusMessage::createMethodCall(
                            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                        QDBus::Block, 10000);
    if (addressReply.type() != QDBusMessage::ReplyMessage || addressReply.arguments().isEmpty()) {
      skip_ = "the accessibility bus did not start: " + addressReply.errorMessage().toStdString();
      return;
    }
    bus_.emplace(QDBusConnection::connectToBus(addressReply.arguments().first().toString(),
                                               QStringLiteral("tarnwick-test-a11y") + number));
    if (!bus_->isConnected()) {
      failure_ = "no connection to the accessibility bus";
      return;
    }
    reader_.emplace(*bus_);
  }

  // Why the case cannot run here (it skips), or why it failed; both empty when it may read.
  const std::string& Skip() const { return skip_; }
  const std::string& Failure() const { return failure_; }

  // Every object on the bus once `ready` holds for them; what there is after half a minute (a
  // start on a busy machine) otherwise.
  std::vector<AccessibilityReader::Node> Read(
      const std::function<bool(const std::vector<AccessibilityReader::Node>&)>& ready) const {
    std::vector<AccessibilityReader::Node> nodes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      nodes = reader_->Everything();
      if (ready(nodes)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return nodes;
  }
  const AccessibilityReader& Reader() const { return *reader_; }
  // The accessibility bus, to listen to its events.
  QDBusConnection Bus() const { return *bus_; }

 private:
  SessionBus session_;
  std::optional<SpawnedProgram> run_;
  std::optional<QDBusConnection> bus_;
  std::optional<AccessibilityReader> reader_;
  std::string skip_;
  std::string failure_;
};

// Writes a 2 x 2 uncompressed 24-bit bitmap.
void WriteBitmap(const std::string& path) {
  const unsigned char header[54] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                                    2,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                                    0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
  const unsigned char pixels[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(header), sizeof header);
  file.write(reinterpret_cast<const char*>(pixels), sizeof pixels);
}

const AccessibilityReader::Node* Named(const std::vector<AccessibilityReader::Node>& nodes,
                                       const QString& name, uint role = 0) {
  for (const auto& node : nodes) {
    if (node.name == name && (role == 0 || node.role == role)) return &node;
  }
  return nullptr;
}

// Whether `input` names a label of the caption `label` (UTF-8) as its label.
bool LabelledBy(const std::vector<AccessibilityReader::Node>& nodes,
                const AccessibilityReader::Node& input, const char* label) {
  const auto* labelNode = Named(nodes, QString::fromUtf8(label), kLabelRole);
  if (labelNode == nullptr) return false;
  for (const Relation& relation : input.relations) {
    for (const ObjectRef& target : relation.targets) {
      if (relation.type == kLabelledBy && target.path == labelNode->ref.path) return true;
    }
  }
  return false;
}

}  // namespace

TEST(AccessibilityBus, InputsAreNamedAfterTheirLabelsAndThePictureIsAnImage) {
  if (std::getenv(kWindowsForReading) != nullptr) GTEST_SKIP() << "the windows' own run";
  if (!DesktopMissing().empty()) GTEST_SKIP() << DesktopMissing();
  const std::filesystem::path picture = std::filesystem::temp_directory_path() /
                                        ("tarnwick-a11y-" + std::to_string(getpid()) + ".bmp");
  WriteBitmap(picture);
  const PublishedRun run("DISABLED_WindowsForReading", picture.string());
  if (!run.Skip().empty()) {
    std::filesystem::remove(picture);
    GTEST_SKIP() << run.Skip();
  }
  ASSERT_TRUE(run.Failure().empty()) << run.Failure();
  const AccessibilityReader& reader = run.Reader();
  // The application publishes its windows once it has started.
  const std::vector<AccessibilityReader::Node> nodes = run.Read([&](const auto& read) {
    return Named(read, picture.filename().string().c_str(), kImageRole) != nullptr;
  });
  std::filesystem::remove(picture);

  struct Case {
    const char* name;
    const char* label;
  };
  const Case cases[] = {
      {"日付", "日　付"},
      {"天候", "天候(20)"},
      {"名称", "名称(40)"},
      {"サイズ", "サイズ(10)"},
      {"場所", "場所(40)"},
      {"メモ", " メ  モ              (200)"},
      {"画像名", "画像名(20)"},
      {"XmlData", "XmlData："},
      {"PicData", "PicData："},
      {"元のファイル名", "→→→　ファイル名変換　→→→"},
      {"新しいファイル名", "←←拡張子も必要"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* input = Named(nodes, QString::fromUtf8(c.name));
    ASSERT_NE(input, nullptr);
    EXPECT_NE(input->role, kLabelRole);
    EXPECT_TRUE(LabelledBy(nodes, *input, c.label)) << "no labelled-by relation to " << c.label;
  }
  // Named without a label beside them: the entry panel, the first stop after the start, the
  // grid, and the rename window's list.
  for (const char* name : {"データ入力", "釣果一覧", "画像ファイル"})
    EXPECT_NE(Named(nodes, QString::fromUtf8(name)), nullptr) << name;

  // The date picker tells the date and the part being edited (the year), and holds its
  // calendar, dropped down: the month's title and the chosen day.
  const auto* picker = Named(nodes, QString::fromUtf8("日付"), kSpinButtonRole);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(reader.Text(picker->ref), QStringLiteral("2005/06/12"));
  EXPECT_EQ(reader.Value(picker->ref), std::optional<double>(2005));
  EXPECT_NE(Named(nodes, QString::fromUtf8("カレンダー")), nullptr);
  EXPECT_NE(Named(nodes, QString::fromUtf8("2005年6月"), kLabelRole), nullptr);
  bool chosenDay = false;
  for (const auto& node : nodes) {
    if (node.role == kTableCellRole && node.name == QStringLiteral("12") &&
        reader.HasState(node.ref, kSelectedState)) {
      chosenDay = true;
      EXPECT_EQ(node.description, QString::fromUtf8("2005年6月")) << "the day's month";
    }
  }
  EXPECT_TRUE(chosenDay) << "no selected day 12 in the calendar";
  // Its columns are headed by the weekdays.
  QStringList weekdays;
  for (const auto& node : nodes) {
    if (node.role != kTableRole || reader.ColumnHeader(node.ref, 0) != QString::fromUtf8("日"))
      continue;
    for (int column = 0; column < 7; ++column)
      weekdays << reader.ColumnHeader(node.ref, column);
  }
  EXPECT_EQ(weekdays.join(u' '), QString::fromUtf8("日 月 火 水 木 金 土"));

  // The catch log window's empty picture after its panel's caption; the zoomed picture window's
  // after the file it shows.
  EXPECT_NE(Named(nodes, QStringLiteral("画像表示場所"), kImageRole), nullptr);
  EXPECT_NE(Named(nodes, picture.filename().string().c_str(), kImageRole), nullptr);
}

// Run by the case above on its private session: the windows shown, the zoomed picture window
// with a picture, until the case ends it. Disabled, so that a run of the suite neither runs nor
// skips it.
TEST(AccessibilityBus, DISABLED_WindowsForReading) {
  const char* picture = std::getenv(kWindowsForReading);
  if (picture == nullptr) GTEST_SKIP() << "run on its own session by the case above";
  Windows windows = CreateWindows();
  windows.catchLog->show();
  windows.zoomUpPic->show();
  windows.zoomUpPic->Image1->Picture().LoadFromFile(picture);
  windows.picNameEdit->show();
  // The date picker on, holding a date, its calendar dropped down.
  TfrmTarnwick& catchLog = *windows.catchLog;
  catchLog.SetInputsEnabled(1);
  catchLog.datePicker->SetDayNumber(*DayNumberFromCivil({2005, 6, 12}));
  catchLog.activateWindow();
  static_cast<void>(QTest::qWaitForWindowActive(&catchLog));  // the focus follows either way
  catchLog.datePicker->setFocus(Qt::TabFocusReason);
  QTest::keyClick(catchLog.datePicker, Qt::Key_F4);
  QTest::qWait(60000);
  CloseDown(std::move(windows));
}

namespace {

struct BoxCase {
  const char* what;
  std::function<void()> open;
  const char* text;  // as the box shows it
  uint role;
};

// Every kind of box, with the text each shows and its role for a screen reader: a dialog, which
// carries its text as its description, or an alert, whose label a screen reader reads whole.
const std::vector<BoxCase>& BoxCases() {
  static const std::vector<BoxCase> cases = {
      {"information",
       [] {
         ShowInformation(Cp932("ファイルが保存されていません。\r\nファイルを保存して下さい。"));
       },
       "ファイルが保存されていません。\nファイルを保存して下さい。", kDialogRole},
      {"confirmation", [] { Confirm(Cp932("データを削除してもよろしいですか？")); },
       "データを削除してもよろしいですか？", kDialogRole},
      {"failure", [] { ReportFailure(Failure(Cp932("JPEG エラー #53"))); }, "JPEG エラー #53.",
       kAlertRole},
      {"last resort (a failed save at the end)",
       [] {
         ShowStopBox(QStringLiteral("Application Error"),
                     QString::fromUtf8("Exception Failure in module Tarnwick at 0x1.\n"
                                       "ファイル log.xml を作成できません."));
       },
       "Exception Failure in module Tarnwick at 0x1.\nファイル log.xml を作成できません.",
       kAlertRole},
  };
  return cases;
}

}  // namespace

// A screen reader reads a dialog's loose labels only when they hold several space-separated
// words, which Japanese text never does: each dialog gives its whole text as its description,
// so that it is read out with the box's caption and role. An alert's label is read whatever it
// holds.
TEST(AccessibilityBus, EveryBoxIsReadWhole) {
  if (std::getenv(kWindowsForReading) != nullptr) GTEST_SKIP() << "the boxes' own run";
  if (!DesktopMissing().empty()) GTEST_SKIP() << DesktopMissing();
  const PublishedRun run("DISABLED_BoxesForReading", "boxes");
  if (!run.Skip().empty()) GTEST_SKIP() << run.Skip();
  ASSERT_TRUE(run.Failure().empty()) << run.Failure();
  // The box that says `text`: the dialog described by it, or the alert holding a label of it.
  const auto box = [&](const std::vector<AccessibilityReader::Node>& nodes, const BoxCase& c) {
    for (const auto& node : nodes) {
      if (node.role == kDialogRole && node.description == QString::fromUtf8(c.text)) return &node;
      if (node.role != kAlertRole) continue;
      for (const ObjectRef& child : run.Reader().Children(node.ref)) {
        const AccessibilityReader::Node label = run.Reader().Read(child);
        if (label.role == kLabelRole && label.name == QString::fromUtf8(c.text)) return &node;
      }
    }
    return static_cast<const AccessibilityReader::Node*>(nullptr);
  };
  const std::vector<AccessibilityReader::Node> nodes =
      run.Read([&](const auto& read) { return box(read, BoxCases().back()) != nullptr; });
  for (const BoxCase& c : BoxCases()) {
    SCOPED_TRACE(c.what);
    const auto* found = box(nodes, c);
    ASSERT_NE(found, nullptr) << "no box that says its text";
    EXPECT_EQ(found->role, c.role);
    EXPECT_FALSE(found->name.isEmpty()) << "the box has no caption";
  }
}

// Run by the case above on its own session: every box open at once, each opened inside the one
// before it a second later (so that a screen reader listening has read it), until the case ends
// it.
TEST(AccessibilityBus, DISABLED_BoxesForReading) {
  if (std::getenv(kWindowsForReading) == nullptr) GTEST_SKIP() << "run on its own session";
  std::function<void(std::size_t)> openFrom = [&](std::size_t next) {
    if (next == BoxCases().size()) {
      QTest::qWait(60000);
      std::_Exit(0);
    }
    QTimer::singleShot(1000, [&, next] { openFrom(next + 1); });
    BoxCases()[next].open();
  };
  openFrom(0);
}

namespace {

// Records the state changes the accessibility bus carries: which object, which state, on or
// off.
class StateChanges : public QObject {
  Q_OBJECT

 public:
  struct Change {
    ObjectRef source;
    QString state;
    int on = 0;
  };

  explicit StateChanges(QDBusConnection bus) {
    bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                QStringLiteral("StateChanged"), this, SLOT(Record(QDBusMessage)));
  }

  std::vector<Change> changes;

 public slots:
  void Record(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2) return;
    changes.push_back({{message.service(), QDBusObjectPath(message.path())},
                       arguments[0].toString(),
                       arguments[1].toInt()});
  }
};

}  // namespace

TEST(AccessibilityBus, ToolWindowInputsAreNamedAndResultsAnnounced) {
  if (std::getenv(kWindowsForReading) != nullptr) GTEST_SKIP() << "the windows' own run";
  if (!DesktopMissing().empty()) GTEST_SKIP() << DesktopMissing();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarnwick-a11y-tools-" + std::to_string(getpid()));
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "log.xml") << CatchLogDocument(
      "<ROW Date=\"20050612\" Name=\"ayu\" Size=\"21cm\"/>"
      "<ROW Date=\"20060701\" Name=\"iwana\" Size=\"28cm\"/>");
  struct RemoveFolder {
    std::filesystem::path path;
    ~RemoveFolder() { std::filesystem::remove_all(path); }
  } removeFolder{folder};
  const PublishedRun run("DISABLED_ToolWindowsForReading", folder.string());
  if (!run.Skip().empty()) GTEST_SKIP() << run.Skip();
  ASSERT_TRUE(run.Failure().empty()) << run.Failure();
  const AccessibilityReader& reader = run.Reader();
  const std::vector<AccessibilityReader::Node> nodes = run.Read(
      [](const auto& read) { return Named(read, QStringLiteral("読み込んだ行")) != nullptr; });
  ASSERT_NE(Named(nodes, QStringLiteral("読み込んだ行")), nullptr);

  // The CSV file fields after their labels; the preview table and the 期間 dates named.
  for (const char* name : {"書き出し先", "読み込むファイル"}) {
    SCOPED_TRACE(name);
    const AccessibilityReader::Node* input = nullptr;
    for (const auto& node : nodes) {
      if (node.name == QString::fromUtf8(name) && node.role != kLabelRole) input = &node;
    }
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(LabelledBy(nodes, *input, name));
  }
  EXPECT_EQ(reader.RoleName(Named(nodes, QStringLiteral("読み込んだ行"))->ref),
            QStringLiteral("table"));
  for (const char* name : {"期間の開始日", "期間の終了日"}) {
    // One in 検索, one in 集計.
    const auto count = std::count_if(nodes.begin(), nodes.end(), [&](const auto& node) {
      return node.name == QString::fromUtf8(name) && node.role == kSpinButtonRole;
    });
    EXPECT_EQ(count, 2) << name;
  }
  // 集計's fish choice is a combo box that names its label.
  bool fishLabelled = false;
  for (const auto& node : nodes) {
    if (reader.RoleName(node.ref) == QStringLiteral("combo box") && LabelledBy(nodes, node, "魚"))
      fishLabelled = true;
  }
  EXPECT_TRUE(fishLabelled);

  // The application sends events only while someone listens for them.
  StateChanges states(run.Bus());
  run.Bus().call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                QStringLiteral("/org/a11y/atspi/registry"),
                                                QStringLiteral("org.a11y.atspi.Registry"),
                                                QStringLiteral("RegisterEvent"))
                     << QStringLiteral("object:"),
                 QDBus::Block, 5000);
  QTest::qWait(1000);
  std::ofstream(folder / "go") << "go";

  // Each result appears as a notification holding its text, as the screen reader hears it.
  const auto announced = [&] {
    std::vector<QString> texts;
    for (const auto& change : states.changes) {
      if (change.state != QStringLiteral("showing") || change.on != 1) continue;
      if (reader.RoleName(change.source) != QStringLiteral("notification")) continue;
      for (const ObjectRef& child : reader.Children(change.source))
        texts.push_back(reader.Read(child).name);
    }
    return texts;
  };
  const std::vector<QString> expected = {
      QStringLiteral("1 件"), QStringLiteral("2 件を書き出しました"),
      QStringLiteral("追加 0 行、既にある釣果と同じ 2 行、問題のある 0 行")};
  const auto allAnnounced = [&] {
    const std::vector<QString> texts = announced();
    return std::all_of(expected.begin(), expected.end(), [&](const QString& text) {
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    });
  };
  EXPECT_TRUE(QTest::qWaitFor(allAnnounced, 30000));
  // Typing in 検索 selected no result for the screen reader to read out.
  for (const auto& change : states.changes)
    EXPECT_NE(change.state.toStdString(), "selected") << change.source.path.path().toStdString();
}

// Run by the case above on its private session: the four tool windows open over a catch log,
// and once the case listens (its file "go" appears), a word typed into 検索, the log written
// out by CSV 書き出し and read back by CSV 読み込み.
TEST(AccessibilityBus, DISABLED_ToolWindowsForReading) {
  const char* folderValue = std::getenv(kWindowsForReading);
  if (folderValue == nullptr) GTEST_SKIP() << "run on its own session by the case above";
  const std::string folder = folderValue;
  Windows windows = CreateWindows();
  TfrmTarnwick& catchLog = *windows.catchLog;
  catchLog.show();
  catchLog.OpenDataFileAt(folder + "/log.xml");
  ToolWindows& tools = catchLog.toolWindows;
  tools.OpenSeason();
  tools.OpenCsvExport();
  tools.OpenCsvImport();
  tools.OpenFind();
  static_cast<void>(
      QTest::qWaitFor([&] { return std::filesystem::exists(folder + "/go"); }, 60000));
  TfrmFindCatch& find = *tools.Find();
  find.activateWindow();
  static_cast<void>(QTest::qWaitForWindowActive(&find));
  find.edtFindText->setFocus();
  TypeText(*find.edtFindText, QStringLiteral("ayu"));
  tools.CsvExport()->edtFileName->SetText(folder + "/out.csv");
  tools.CsvExport()->btnExport->click();
  tools.CsvImport()->edtFileName->SetText(folder + "/out.csv");
  tools.CsvImport()->btnRead->click();
  QTest::qWait(60000);
  CloseDown(std::move(windows));
}

#include "AccessibilityBusTest.moc"
