// The run-time error box: shown once, then the process ends with exit code -1.
#pragma once

#include <cstdint>

#include "core/text.h"
#include "window/program_shell.h"

namespace marvek {

// Shows the error box, then ends the process with exit code -1; the exit routine does not run.
[[noreturn]] void ReportRuntimeError(std::int32_t code, const Text& message);

// The box's part of the shell's steps.
class ErrorBoxSteps : public ShellSteps {
public:
    void claimErrorBox() override;
    void showErrorBox(std::u16string_view text) override;
    [[noreturn]] void endProcess(std::int32_t exitCode) override;
};

}  // namespace marvek
