// The event block counter: once a run-time error or the end of the program has counted it up,
// no event of the window reaches a handler any more.
#pragma once

namespace marvek {

void BlockEvents();
bool EventsBlocked();

}  // namespace marvek
