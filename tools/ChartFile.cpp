#include "tools/ChartFile.h"

#include <QBuffer>
#include <QFileDialog>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

#include "controls/QtText.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/MessageText.h"

namespace {

bool EndsInSvg(const std::string& path) {
  return path.size() >= 4 &&
         QString::fromLatin1(path.substr(path.size() - 4)).toLower() == QLatin1String(".svg");
}

QByteArray SvgOf(QWidget& chart) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(chart.size());
  generator.setViewBox(QRect(QPoint(0, 0), chart.size()));
  generator.setTitle(chart.windowTitle());
  QPainter painter(&generator);
  chart.render(&painter);
  painter.end();
  return buffer.data();
}

QByteArray PngOf(QWidget& chart) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!chart.grab().save(&buffer, "PNG")) {
    throw Failure(Cp932("グラフを画像にできませんでした。"));
  }
  return bytes;
}

}  // namespace

void SaveChart(QWidget& chart, const std::string& path) {
  const QByteArray bytes = EndsInSvg(path) ? SvgOf(chart) : PngOf(chart);
  files::WriteWholeFile(path, std::string_view(bytes.constData(), bytes.size()));
}

void SaveChartAs(QWidget& chart, const std::string& caption) {
  QFileDialog dialog(chart.window(), ToQt(caption));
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
  SaveChart(chart, PathFromQt(dialog.selectedFiles().first()));
}
