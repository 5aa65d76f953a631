#include "controls/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "controls/QtText.h"
#include "platform/FileSystem.h"
#include "platform/MessageText.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempFolder.h"

namespace {

// What the dialog's detail view showed of one file.
struct Row {
  QString size, date;
  bool cut = false;       // a column narrower than what it shows
  bool inSight = false;   // all four columns within the view's width
  bool placesCut = true;  // the places list narrower than its widest entry
};

class OpenDialogTest : public testing::Test {
 protected:
  ~OpenDialogTest() override { files::SetCurrentDirectory(startedIn_); }

  // Opens the dialog on the folder, shows its details and reads the row of `name`.
  Row ReadRow(const QString& name) {
    Row row;
    ModalAnswer answer([&](QWidget& dialog) {
      auto& files = static_cast<QFileDialog&>(dialog);
      font = files.font();
      files.setViewMode(QFileDialog::Detail);
      auto* details = files.findChild<QTreeView*>(QStringLiteral("treeView"));
      QModelIndex found;
      for (int waited = 0; waited < 3000 && !found.isValid(); waited += 20) {
        QTest::qWait(20);
        const QModelIndexList hits =
            details->model()->match(details->model()->index(0, 0, details->rootIndex()),
                                    Qt::DisplayRole, name, 1, Qt::MatchExactly);
        if (!hits.isEmpty()) found = hits.first();
      }
      if (found.isValid()) {
        QTest::qWait(50);  // the columns take their widths at the next layout
        row.size = found.siblingAtColumn(1).data().toString();
        row.date = found.siblingAtColumn(3).data().toString();
        // An item's text is drawn inside a margin on either side.
        const int margins =
            2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
        int columnsWidth = 0;
        for (const int column : {0, 1, 2, 3})
          columnsWidth += details->columnWidth(column);
        row.inSight = columnsWidth <= details->viewport()->width();
        auto* places = files.findChild<QListView*>(QStringLiteral("sidebar"));
        row.placesCut = places->viewport()->width() < places->sizeHintForColumn(0);
        for (const int column : {1, 2, 3}) {
          const QString text = found.siblingAtColumn(column).data().toString();
          if (details->fontMetrics().horizontalAdvance(text) + margins >
              details->columnWidth(column))
            row.cut = true;
        }
      }
      ModalAnswer::Key(Qt::Key_Escape)(dialog);
    });
    OpenDialog(Cp932("XMLデータ|*.xml"), folder.Path()).Execute(nullptr);
    EXPECT_EQ(answer.Answered(), 1);
    return row;
  }

  const std::string startedIn_ = files::CurrentDirectory();
  TempFolder folder;
  QFont font;
};

}  // namespace

TEST_F(OpenDialogTest, ShowsJapaneseDatesAndSizesInColumnsWideEnoughInTheWindowsFont) {
  folder.Write("demo.xml", std::string(608, 'x'));
  const QDateTime modified = QFileInfo(ToQt(folder.Path("demo.xml"))).lastModified();
  const Row row = ReadRow(QStringLiteral("demo.xml"));
  EXPECT_EQ(row.date,
            QLocale(QLocale::Japanese, QLocale::Japan).toString(modified, QLocale::ShortFormat));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$"))
                  .match(row.date)
                  .hasMatch())
      << row.date.toStdString();
  EXPECT_EQ(row.size, QString::fromUtf8("608 バイト"));
  EXPECT_FALSE(row.cut);
  EXPECT_TRUE(row.inSight);
  EXPECT_FALSE(row.placesCut);
  EXPECT_EQ(font.family(), QStringLiteral("IPAGothic"));
  EXPECT_EQ(font.pixelSize(), 12);
}

// The application keeps no settings: Qt's dialog neither writes its own settings file (which
// it flushes to disk as it goes) nor brings back what a dialog before it was left showing.
TEST_F(OpenDialogTest, KeepsNothingFromOneDialogToTheNext) {
  const auto open = [&](const std::function<void(QFileDialog&)>& look) {
    ModalAnswer answer([&](QWidget& dialog) {
      look(static_cast<QFileDialog&>(dialog));
      ModalAnswer::Key(Qt::Key_Escape)(dialog);
    });
    OpenDialog(Cp932("XMLデータ|*.xml"), folder.Path()).Execute(nullptr);
    EXPECT_EQ(answer.Answered(), 1);
  };
  QFileDialog::ViewMode first = QFileDialog::List;
  open([&](QFileDialog& dialog) {
    first = dialog.viewMode();
    dialog.setViewMode(first == QFileDialog::List ? QFileDialog::Detail : QFileDialog::List);
  });
  QFileDialog::ViewMode second = QFileDialog::List;
  open([&](QFileDialog& dialog) { second = dialog.viewMode(); });
  EXPECT_EQ(second, first);
}
