// The event gate: once a run-time error or the end of the program has closed it, no event of
// the window reaches a handler any more. Both front ends ask it before they run a handler.
#pragma once

namespace marvek {

// From now on events reach no handler.
void BlockEvents();
// Whether events are kept from the handlers: after a run-time error or the exit step.
bool EventsBlocked();

}  // namespace marvek
