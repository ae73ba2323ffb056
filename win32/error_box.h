// The run-time error box: shown once, then the process ends with exit code -1.
#pragma once

#include <cstdint>
#include <string>

#include "core/text.h"

namespace marvek {

// Shows the error box, then ends the process with exit code -1; the exit routine does not run.
[[noreturn]] void ReportRuntimeError(std::int32_t code, const Text& message);
[[noreturn]] void ReportAllocFailure(std::int64_t bytes);
// The text of the error box, lines ended by CR LF.
std::wstring RuntimeErrorText(std::int32_t code, const Text& message);

}  // namespace marvek
