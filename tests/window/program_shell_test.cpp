// The order of the program's start and end, and the one way a run-time error ends it, run
// against a front end that only records what it is asked to do.
#include "window/program_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/event_gate.h"

namespace marvek {
namespace {

// How the process would have ended.
struct ProcessEnded {
    std::int32_t code;
};

class RecordingSteps : public ShellSteps {
public:
    std::vector<std::string> log;
    std::u16string boxText;
    bool windowBuilds = true;
    bool loaded = false;

    void prepareRuntime() override { log.push_back("prepare"); }
    void afterStartStep() override { log.push_back("after step"); }
    bool createStartWindow(const WindowDescription&) override {
        log.push_back("create");
        loaded = windowBuilds;
        return windowBuilds;
    }
    bool windowLoaded() const override { return loaded; }
    void runLoop() override { log.push_back("loop"); }
    void releaseWindow() override { log.push_back("release"); }
    void claimErrorBox() override { log.push_back("claim"); }
    void showErrorBox(std::u16string_view text) override {
        log.push_back("box");
        boxText = text;
    }
    [[noreturn]] void endProcess(std::int32_t exitCode) override {
        log.push_back("end " + std::to_string(exitCode));
        throw ProcessEnded{exitCode};
    }
};

// An exit routine that counts its runs, in place of the program's own, which does nothing
// anyone could see.
int g_exitRuns = 0;
void CountExit() { ++g_exitRuns; }

class ProgramShell : public ::testing::Test {
protected:
    void SetUp() override { SetShellSteps(steps); }
    RecordingSteps steps;
};

TEST_F(ProgramShell, StartsInOrderAndRunsTheExitRoutineOnce) {
    EXPECT_EQ(ProgramMain(MainWindowDescription()), 0);
    EXPECT_EQ(steps.log, (std::vector<std::string>{"prepare", "after step", "create", "after step", "loop"}));
    EXPECT_TRUE(MessageLoopRunning());

    g_exitRuns = 0;
    SetExitRoutine(&CountExit);
    EndProgram(0);
    EndProgram(0);  // a second end step runs the routine no more
    EXPECT_EQ(g_exitRuns, 1);
    EXPECT_TRUE(EventsBlocked());
}

TEST_F(ProgramShell, AWindowThatCannotBeBuiltEndsInTheBoxWithoutTheLoop) {
    steps.windowBuilds = false;
    try {
        ProgramMain(MainWindowDescription());
        FAIL() << "the program went on";
    } catch (const ProcessEnded& e) {
        EXPECT_EQ(e.code, -1);
    }
    EXPECT_EQ(steps.log, (std::vector<std::string>{"prepare", "after step", "create", "claim", "box", "release", "end -1"}));
    EXPECT_EQ(steps.boxText, u"运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
    EXPECT_TRUE(EventsBlocked());
}

TEST_F(ProgramShell, ARunTimeErrorEndsWithoutTheExitRoutine) {
    g_exitRuns = 0;
    SetExitRoutine(&CountExit);
    EXPECT_THROW(ReportRuntimeError(1, u"数组成员引用下标超出定义范围"), ProcessEnded);
    EXPECT_EQ(steps.log, (std::vector<std::string>{"claim", "box", "release", "end -1"}));
    EXPECT_EQ(g_exitRuns, 0);
}

TEST_F(ProgramShell, OnlyTheMainWindowIsAStartWindow) {
    WindowDescription other = MainWindowDescription();
    other.window.name = "OtherWindow";
    EXPECT_THROW(ProgramMain(other), ProcessEnded);
    EXPECT_EQ(steps.log, (std::vector<std::string>{"prepare", "after step", "claim", "box", "release", "end -1"}));
}

// The message of a refused request is made only once the box is claimed: making it may need
// the memory the claim gives back.
TEST_F(ProgramShell, TheBoxIsClaimedBeforeItsMessageIsMade) {
    EXPECT_THROW(ReportRuntimeErrorWith(1, [this] {
                     steps.log.push_back("message");
                     return std::u16string(u"数组成员引用下标超出定义范围");
                 }),
                 ProcessEnded);
    EXPECT_EQ(steps.log, (std::vector<std::string>{"claim", "message", "box", "release", "end -1"}));
    EXPECT_EQ(steps.boxText, u"运行时出错!\r\n\r\n错误代码：1\r\n\r\n错误信息：数组成员引用下标超出定义范围\r\n");

    steps.log.clear();
    EXPECT_THROW(ReportAllocFailure(5000000000), ProcessEnded);
    EXPECT_EQ(steps.boxText, u"运行时出错!\r\n\r\n错误信息：分配 5000000000 字节内存失败!\r\n");
}

}  // namespace
}  // namespace marvek
