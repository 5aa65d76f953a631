#include "tools/UfindCatch.h"

#include "controls/WindowLook.h"
#include "platform/MessageText.h"
#include "tools/CatchLogAccess.h"

TfrmFindCatch::TfrmFindCatch(CatchLogAccess& catchLog, QWidget* parent)
    : QWidget(parent, Qt::Window), catchLog_(catchLog) {
  ApplyWindowLook(*this, Cp932("検索"), WindowBorder::Sizeable);
}
