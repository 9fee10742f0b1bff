// The engine's names for the stop and budget checks that every search uses
// (run_control.h). Internal to the core.
#pragma once

#include "grammar/core/run_control.h"

namespace chaingen::detail {

using Stopped = Cancelled;  // what `checkStop` throws

}  // namespace chaingen::detail
