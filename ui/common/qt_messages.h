// Qt's messages on standard error, less one that says nothing about the
// program: Qt's interface for item views warns "QAccessibleTable::child:
// Invalid index" when an assistive tool asks an empty list for its first
// row, and then answers, rightly, that there is none.
#pragma once

namespace chaingen::ui {

// Passes every message to the handler installed before, but that one.
void filterQtWarnings();

}  // namespace chaingen::ui
