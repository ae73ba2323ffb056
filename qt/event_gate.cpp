#include "qt/event_gate.h"

namespace marvek {
namespace {
// Only the user-interface thread reads and writes it.
int g_blockCount = 0;
}  // namespace

void BlockEvents() { ++g_blockCount; }
bool EventsBlocked() { return g_blockCount != 0; }

}  // namespace marvek
