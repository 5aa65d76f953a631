#include "tools/BarChart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFontInfo>
#include <QValueAxis>

#include <algorithm>

#include "controls/JapaneseDesktop.h"
#include "controls/QtText.h"
#include "platform/MessageText.h"
#include "storage/ChartAxes.h"

namespace {

// The windows' font by the name of the font it is drawn with: a drawing saved as SVG names a
// font that holds every character of its texts, so that no text is split between fonts.
QFont ChartFont(int pixelHeight, bool bold = false) {
  QFont font(QFontInfo(WindowsFont(FontFace::ProportionalGothic, pixelHeight)).family());
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

}  // namespace

std::unique_ptr<QChart> MakeBarChart(const BarChartData& data, ChartUse use) {
  const bool file = use == ChartUse::File;
  const int textPixels = file ? 18 : 12;
  auto chart = std::make_unique<QChart>();
  chart->setTitleFont(ChartFont(textPixels + 2, true));
  chart->setTitle(
      ToQt(file ? FormatText(Cp932("%s（%s）"), {data.title, data.period}) : data.title));
  chart->legend()->hide();
  if (file) chart->setMargins(QMargins(24, 12, 32, 12));
  auto* bars = new QBarSet(ToQt(Cp932("釣果")));
  int highest = 0;
  for (int count : data.counts) {
    *bars << count;
    highest = std::max(highest, count);
  }
  auto* series = new QBarSeries();
  series->append(bars);
  series->setBarWidth(0.9);
  chart->addSeries(series);

  // Bars stand at 0, 1, 2 ...; only the labelled ones get a tick and their category.
  auto* xAxis = new QCategoryAxis();
  xAxis->setLabelsFont(ChartFont(textPixels));
  xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  xAxis->setGridLineVisible(false);
  xAxis->setRange(-0.5, std::max<double>(static_cast<double>(data.counts.size()) - 0.5, 0.5));
  for (std::size_t bar : data.labelled) {
    xAxis->append(ToQt(data.categories[bar]), static_cast<double>(bar));
  }
  // Up to eight labels of "2024/04" stand side by side in the window's chart.
  xAxis->setLabelsAngle(data.labelled.size() > 8 ? -90 : 0);
  chart->addAxis(xAxis, Qt::AlignBottom);
  series->attachAxis(xAxis);

  const CountAxis counts = CountAxisFor(highest);
  auto* yAxis = new QValueAxis();
  yAxis->setLabelsFont(ChartFont(textPixels));
  yAxis->setLabelFormat(QStringLiteral("%d"));
  yAxis->setRange(0, counts.top);
  yAxis->setTickType(QValueAxis::TicksDynamic);
  yAxis->setTickAnchor(0);
  yAxis->setTickInterval(counts.step);
  yAxis->setMinorTickCount(0);
  chart->addAxis(yAxis, Qt::AlignLeft);
  series->attachAxis(yAxis);
  return chart;
}

std::string BarChartText(const BarChartData& data) {
  std::string text = FormatText(Cp932("%s（%s）："), {data.title, data.period});
  if (data.counts.empty()) return text + Cp932("釣果はありません。");
  for (std::size_t bar = 0; bar < data.counts.size(); ++bar) {
    if (bar > 0) text += Cp932("、");
    text += FormatText(Cp932("%s %s 匹"), {data.categories[bar], std::to_string(data.counts[bar])});
  }
  return text + Cp932("。");
}
