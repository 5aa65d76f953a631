#pragma once

#include <QWidget>

class CatchLogAccess;

// The find window: the catches of the open catch log whose texts hold what the user types,
// within an optional date range; a chosen result becomes the catch log window's current entry.
class TfrmFindCatch : public QWidget {
 public:
  explicit TfrmFindCatch(CatchLogAccess& catchLog, QWidget* parent = nullptr);

 private:
  CatchLogAccess& catchLog_;
};
