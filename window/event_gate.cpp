#include "window/event_gate.h"

#include <atomic>

namespace marvek {
namespace {
// Counts run-time errors and the exit step: while not 0, no handler runs. A refusal of memory
// on another thread may count it up too.
std::atomic<int> g_blockCount{0};
}  // namespace

void BlockEvents() { ++g_blockCount; }
bool EventsBlocked() { return g_blockCount.load() != 0; }

}  // namespace marvek
