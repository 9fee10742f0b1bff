/*
 * Places a window beside the source's host, passing `placeBeside` its keep-clear area.
 */
#include "ui/common/grammar_source.h"

#include "ui/common/window_placement.h"

namespace chaingen::ui {

void GrammarSource::placeBesideHost(QWidget& window) const {
  placeBeside(window, host(), keepClearArea());
}

}  // namespace chaingen::ui
