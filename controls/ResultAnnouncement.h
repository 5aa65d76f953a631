#pragma once

#include <QLabel>

#include <string_view>

// Shows a result (CP932) in `label` and has a screen reader speak it, wherever the focus is:
// beside the label stands a notification for assistive technology that appears afresh with
// each result and holds its text, as a desktop notification does. An empty text clears the
// label and says nothing.
void AnnounceResult(QLabel& label, std::string_view cp932);
