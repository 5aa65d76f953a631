#include "controls/WorkProgress.h"

#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/QtText.h"
#include "controls/WindowLook.h"
#include "platform/MessageText.h"
#include "platform/StopRequest.h"

WorkProgress::WorkProgress(QWidget* parent, std::string caption)
    : parent_(parent), caption_(std::move(caption)) {
  clock_.start();
  slice_.start();
}

WorkProgress::~WorkProgress() = default;

bool WorkProgress::Showing() const {
  return window_ && window_->isVisible();
}

void WorkProgress::Show() {
  window_ = std::make_unique<QDialog>(parent_ ? parent_->window() : nullptr);
  ApplyWindowLook(*window_, caption_, WindowBorder::Fixed);
  window_->setModal(true);
  auto* layout = new QVBoxLayout(window_.get());
  bar_ = new QProgressBar(window_.get());
  bar_->setAccessibleName(ToQt(caption_));
  bar_->setMinimumWidth(320);
  // Whole thousandths, so that the range fits an int at any count.
  bar_->setRange(0, 1000);
  auto* stop = new QPushButton(ToQt(Cp932("中止")), window_.get());
  stop->setDefault(true);
  layout->addWidget(bar_);
  layout->addWidget(stop, 0, Qt::AlignHCenter);
  // 中止, Escape and the close box all end the work; the window goes with the work.
  QObject::connect(stop, &QPushButton::clicked, window_.get(), [this] { cancelled_ = true; });
  QObject::connect(window_.get(), &QDialog::rejected, window_.get(), [this] {
    cancelled_ = true;
    window_->show();  // it stays until the work has stopped
  });
  window_->show();
  stop->setFocus();
}

bool WorkProgress::Continue(std::size_t done, std::size_t total) {
  if (!window_ && clock_.hasExpired(kQuietMilliseconds)) Show();
  if (bar_) bar_->setValue(total == 0 ? 1000 : static_cast<int>(done * 1000 / total));
  // Before the window shows, nothing typed or clicked reaches the other windows in the middle
  // of the work; once it shows, its modality keeps them out.
  QApplication::processEvents(window_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  slice_.restart();
  return !cancelled_ && !stop_request::Requested();
}
