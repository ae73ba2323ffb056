// The run-time error box: shown once, then the process ends with exit code -1.
#pragma once

#include <cstdint>

#include "window/program_shell.h"

namespace marvek {

// The box's part of the shell's steps.
class ErrorBoxSteps : public ShellSteps {
public:
    void claimErrorBox() override;
    void showErrorBox(std::u16string_view text) override;
    [[noreturn]] void endProcess(std::int32_t exitCode) override;
};

}  // namespace marvek
