#pragma once

#include <QDate>
#include <QTableView>

#include <functional>

class MonthDays;

// The days of one month in a table, a week to a row from Sunday, with the weekday names
// (日 月 火 水 木 金 土) as its column headers, the days before and after the month greyed,
// and today framed in red. One day is chosen: the arrows move it by a day or a week, PageUp and
// PageDown by a month, Home and End to the month's first and last day, turning the month
// shown where it leaves it. Enter, Space or a click on a day takes that day.
//
// For a screen reader each day is named by its number and described by its month ("2005年6月"):
// the month is announced when the table is first focused (AnnounceMonth) and each time it
// turns, as a change of the chosen day's description.
class MonthTable : public QTableView {
 public:
  explicit MonthTable(QWidget* parent);
  ~MonthTable() override;

  QDate selectedDate() const { return selected_; }
  // Chooses `date` (kept within the range) and shows its month.
  void setSelectedDate(QDate date);
  void setDateRange(QDate first, QDate last);
  int yearShown() const;
  int monthShown() const;
  // The same day of the next or previous month (the month's last day where it has fewer).
  void showNextMonth();
  void showPreviousMonth();

  // Runs when another month is shown, with its year and month.
  void SetOnMonthShown(std::function<void(int year, int month)> onMonthShown);
  // Runs when a day is taken (Enter, Space, a click).
  void SetOnTaken(std::function<void(QDate day)> onTaken);
  // Tells a screen reader the month shown, as the chosen day's description.
  void AnnounceMonth();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // A press of the mouse on a day chooses it too, so that Enter then takes the day it shows.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void Choose(QDate date);

  MonthDays* days_;  // owned by the table
  QDate selected_;
  QDate first_;
  QDate last_;
  std::function<void(int, int)> onMonthShown_;
  std::function<void(QDate)> onTaken_;
};

// The month as its title and a screen reader give it: "2005年6月".
QString MonthTitle(int year, int month);
