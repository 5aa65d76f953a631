// The reference of the start-up benchmark: a minimal Qt Widgets program showing one window of
// the application's size with one Japanese label, having loaded the same Japanese fonts as the
// application (the gothic for the label, the mincho measured), so that the comparison leaves
// out what any Japanese window pays. It prints the monotonic clock at the window's first paint
// and quits.

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

class FirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    return false;
  }
};

// The fonts as the application asks for them.
QFont JapaneseFont(const char* family, int pixelSize) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixelSize);
  font.setStyleStrategy(QFont::NoFontMerging);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(948, 662);
  QLabel label(QString::fromUtf8("釣果記録"), &window);
  label.setFont(JapaneseFont("IPAGothic", 12));
  label.move(8, 8);
  // The mincho loaded and measured too, as the application's inputs use it.
  QFontMetrics(JapaneseFont("IPAMincho", 15)).horizontalAdvance(QString::fromUtf8("釣果"));
  FirstPaint watch;
  window.installEventFilter(&watch);
  window.show();
  return application.exec();
}
