#pragma once

#include <QAbstractItemView>

// Makes a table one stop in its window's Tab order: Tab and Shift+Tab go on to the next or
// previous control, the arrows and Page keys move within the table. Coming in, the current
// row (the first when there is none) is selected, so that reading starts at a row.
void KeepOneTabStop(QAbstractItemView& table);
