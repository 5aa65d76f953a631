#include "tools/ChartFile.h"

#include <QBuffer>
#include <QChart>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QWidget>

#include "controls/QtText.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/MessageText.h"
#include "tools/BarChart.h"

namespace {

bool EndsInSvg(const std::string& path) {
  return path.size() >= 4 &&
         QString::fromLatin1(path.substr(path.size() - 4)).toLower() == QLatin1String(".svg");
}

// The chart drawn afresh at the saved size, on a scene of its own.
class SavedChart {
 public:
  explicit SavedChart(const BarChartData& data) {
    QChart* chart = MakeBarChart(data, ChartUse::File).release();
    scene_.addItem(chart);  // the scene owns it from here
    chart->setGeometry(kArea);
    chart->layout()->activate();
    scene_.setSceneRect(kArea);
  }
  void Draw(QPainter& painter) { scene_.render(&painter, kArea, kArea); }

 private:
  static constexpr QRectF kArea{0, 0, kSavedChartWidth, kSavedChartHeight};
  QGraphicsScene scene_;
};

// Qt writes a text as one element per run of one script (kana, kanji, Latin), each placed by
// this machine's font: where the reader's font differs, the runs overlap or gap. Runs that
// follow each other on one line in one style become one element, laid out by the reader.
QByteArray JoinTextRuns(const QByteArray& svg) {
  static const QRegularExpression textElement(
      QStringLiteral(R"re(<text ([^>]*?) x="([^"]*)" y="([^"]*)"([^>]*)>([^<]*)</text>\s*)re"));
  const QString text = QString::fromUtf8(svg);
  QString joined;
  qsizetype copied = 0;
  QRegularExpressionMatch run;  // the first element of the run being joined
  QString runText;
  qsizetype runEnd = -1;
  const auto closeRun = [&] {
    if (!run.hasMatch()) return;
    joined += QStringLiteral("<text %1 x=\"%2\" y=\"%3\"%4>%5</text>\n")
                  .arg(run.captured(1), run.captured(2), run.captured(3), run.captured(4), runText);
    run = {};
  };
  for (auto it = textElement.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch element = it.next();
    const bool continues = run.hasMatch() && element.capturedStart() == runEnd &&
                           element.captured(1) == run.captured(1) &&
                           element.captured(3) == run.captured(3) &&
                           element.captured(4) == run.captured(4);
    if (continues) {
      runText += element.captured(5);
    } else {
      closeRun();
      joined += text.mid(copied, element.capturedStart() - copied);
      run = element;
      runText = element.captured(5);
    }
    runEnd = copied = element.capturedEnd();
  }
  closeRun();
  joined += text.mid(copied);
  return joined.toUtf8();
}

QByteArray SvgOf(const BarChartData& data) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  // 1200 × 600 where the reader draws at 96 dpi, as browsers do.
  generator.setResolution(96);
  generator.setSize(QSize(kSavedChartWidth, kSavedChartHeight));
  generator.setViewBox(QRect(0, 0, kSavedChartWidth, kSavedChartHeight));
  generator.setTitle(ToQt(data.title));
  generator.setDescription(ToQt(BarChartText(data)));
  SavedChart chart(data);
  QPainter painter(&generator);
  chart.Draw(painter);
  painter.end();
  return JoinTextRuns(buffer.data());
}

QByteArray PngOf(const BarChartData& data) {
  QImage image(kSavedChartWidth, kSavedChartHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  SavedChart chart(data);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  chart.Draw(painter);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    throw Failure(Cp932("グラフを画像にできませんでした。"));
  }
  return bytes;
}

}  // namespace

void SaveChart(const BarChartData& data, const std::string& path) {
  const QByteArray bytes = EndsInSvg(path) ? SvgOf(data) : PngOf(data);
  files::WriteWholeFile(path, std::string_view(bytes.constData(), bytes.size()));
}

void SaveChartAs(QWidget& parent, const BarChartData& data, const std::string& caption) {
  QFileDialog dialog(parent.window(), ToQt(caption));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({ToQt(Cp932("PNG 画像 (*.png)")), ToQt(Cp932("SVG 図 (*.svg)"))});
  dialog.setDefaultSuffix(QStringLiteral("png"));
  // The suffix follows the kind chosen, for a name typed without one.
  QObject::connect(
      &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter.contains(QLatin1String("*.svg")) ? QStringLiteral("svg")
                                                                        : QStringLiteral("png"));
      });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  SaveChart(data, PathFromQt(dialog.selectedFiles().first()));
}
