// The event block counter: once a run-time error or the end of the program has counted it up,
// no event of the window reaches a handler any more.
#pragma once

#include "ui/window_description.h"

namespace marvek {

void BlockEvents();
bool EventsBlocked();

// Runs the handler unless events are blocked.
void RaiseEvent(Handler handler);

}  // namespace marvek
