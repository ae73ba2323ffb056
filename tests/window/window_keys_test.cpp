// The window's own keys and the status bar's pane edges, the rules both front ends follow.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "window/status_panes.h"
#include "window/window_keys.h"

namespace marvek {
namespace {

using Kind = KeyRoute::Kind;

// The window's controls in description order: 按钮4, 按钮3, 状态条1, 按钮2, 按钮1 (default),
// 编辑框3, 编辑框2, 编辑框1.
constexpr std::size_t k按钮4 = 0, k状态条1 = 2, k按钮2 = 3, k按钮1 = 4, k编辑框3 = 5, k编辑框1 = 7;

// Builds the eight controls in description order. Only 按钮1 is the default button, and only the
// three boxes take Enter. The status bar at index 2 is visible and enabled but has no tab stop.
std::vector<KeyedControl> Window() {
    const KeyedControl button{.tabStop = true, .visible = true, .enabled = true};
    const KeyedControl box{.tabStop = true, .visible = true, .enabled = true, .takesEnter = true};
    KeyedControl defaultButton = button;
    defaultButton.defaultButton = true;
    return {button, button, KeyedControl{.visible = true, .enabled = true}, button, defaultButton, box, box, box};
}

TEST(TabOrder, ReverseOfTheDescriptionWithoutTheStatusBarOrHiddenOrDisabledControls) {
    // Tab order runs from index 7 down to 0 and skips 2, which has no tab stop. Disabling 3 and
    // hiding 6 then drops both, leaving {7, 5, 4, 1, 0}.
    std::vector<KeyedControl> controls = Window();
    EXPECT_EQ(TabOrder(controls), (std::vector<std::size_t>{7, 6, 5, 4, 3, 1, 0}));
    controls[k按钮2].enabled = false;
    controls[6].visible = false;
    EXPECT_EQ(TabOrder(controls), (std::vector<std::size_t>{7, 5, 4, 1, 0}));
}

// One row of the key table: the key, the focused index (nullopt when the window itself has focus),
// an optional change to the controls, and the expected route.
struct KeyCase {
    const char* name;
    KeyPress key;
    std::optional<std::size_t> focus;
    void (*change)(std::vector<KeyedControl>&);  // the controls' state, from the window's
    KeyRoute route;
};

// Tab steps through the tab order of the changed controls. In TabSkipsADisabledButton, disabling 3
// gives 7, 6, 5, 4, 1, 0, so Tab from 4 lands on 1. Shift-Tab from 7 wraps to 0. A focus index of
// 99 gets the same Enter route as the window having focus.
const KeyCase kKeyCases[] = {
    {"TabFromTheFirstBox", {WindowKey::Tab}, k编辑框1, nullptr, {Kind::Focus, 6}},
    {"TabWrapsToTheFirstBox", {WindowKey::Tab}, k按钮4, nullptr, {Kind::Focus, k编辑框1}},
    {"ShiftTabWrapsBack", {WindowKey::Tab, true}, k编辑框1, nullptr, {Kind::Focus, k按钮4}},
    {"TabOnTheWindow", {WindowKey::Tab}, std::nullopt, nullptr, {Kind::Focus, k编辑框1}},
    {"ShiftTabOnTheWindow", {WindowKey::Tab, true}, std::nullopt, nullptr, {Kind::Focus, k按钮4}},
    {"TabFromAControlOutOfTheOrder", {WindowKey::Tab}, k状态条1, nullptr, {Kind::Focus, k编辑框1}},
    {"TabSkipsADisabledButton", {WindowKey::Tab}, k按钮1, [](auto& c) { c[k按钮2].enabled = false; },
     {Kind::Focus, 1}},
    {"TabWithNoStopIsConsumed", {WindowKey::Tab}, k编辑框1,
     [](auto& c) { for (auto& x : c) x.enabled = false; }, {Kind::Consumed}},
    {"CtrlTabGoesToTheControl", {WindowKey::Tab, false, true}, k编辑框1, nullptr, {Kind::ToControl}},
    {"EnterInABoxIsALineBreak", {WindowKey::Enter}, k编辑框3, nullptr, {Kind::ToControl}},
    {"EnterInAReadOnlyBoxClicksTheDefault", {WindowKey::Enter}, k编辑框3,
     [](auto& c) { c[k编辑框3].takesEnter = false; }, {Kind::Click, k按钮1}},
    {"EnterOnTheDefaultButton", {WindowKey::Enter}, k按钮1, nullptr, {Kind::Click, k按钮1}},
    {"EnterOnAnotherButtonClicksTheDefault", {WindowKey::Enter}, k按钮2, nullptr, {Kind::Click, k按钮1}},
    {"EnterOnTheWindowClicksTheDefault", {WindowKey::Enter}, std::nullopt, nullptr, {Kind::Click, k按钮1}},
    {"EnterWithTheDefaultDisabledGoesToTheControl", {WindowKey::Enter}, k按钮2,
     [](auto& c) { c[k按钮1].enabled = false; }, {Kind::ToControl}},
    {"ShiftEnterGoesToTheControl", {WindowKey::Enter, true}, k按钮2, nullptr, {Kind::ToControl}},
    {"AltEnterGoesToTheControl", {WindowKey::Enter, false, true}, k按钮2, nullptr, {Kind::ToControl}},
    {"OtherKeysGoToTheControl", {WindowKey::Other}, k按钮2, nullptr, {Kind::ToControl}},
    {"AFocusOutOfRange", {WindowKey::Enter}, 99, nullptr, {Kind::Click, k按钮1}},
};

// gtest uses this to print a failing row by its name rather than as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class RouteKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RouteKey, AsTheWindowHandlesIt) {
    const KeyCase& c = GetParam();
    std::vector<KeyedControl> controls = Window();
    if (c.change) c.change(controls);
    // Rows with a change are routed against the altered copy; every other row uses the window as
    // built.
    const KeyRoute route = RouteWindowKey(c.key, controls, c.focus);
    EXPECT_EQ(route.kind, c.route.kind);
    // The control is compared only for Focus and Click rows, because the other rows leave the
    // expected control unset.
    if (route.kind == Kind::Focus || route.kind == Kind::Click) {
        EXPECT_EQ(route.control, c.route.control);
    }
}

// Each instantiated test is named after its row, so row names must be unique and usable as test
// names.
INSTANTIATE_TEST_SUITE_P(Cases, RouteKey, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The width is the only member these cases give each pane passed to PaneRightEdges.
struct Pane {
    std::int32_t width;
};

// Edges are running sums: {100, 30, 0, 50} gives 100, 130, 130, 180. In {40, -1, 60, -1}, the
// first -1 width keeps -1 as its edge, and every pane after it gets 0.
TEST(PaneRightEdges, RunningSumToTheFirstPaneThatReachesTheEnd) {
    EXPECT_EQ(PaneRightEdges(std::vector<Pane>{}), std::vector<std::int32_t>{});
    EXPECT_EQ(PaneRightEdges(std::vector<Pane>{{100}, {30}, {0}, {50}}), (std::vector<std::int32_t>{100, 130, 130, 180}));
    EXPECT_EQ(PaneRightEdges(std::vector<Pane>{{40}, {-1}, {60}, {-1}}), (std::vector<std::int32_t>{40, -1, 0, 0}));
    // Sums past 32 bits stay at the largest edge instead of wrapping around.
    EXPECT_EQ(PaneRightEdges(std::vector<Pane>{{INT32_MAX}, {1}, {-1}}),
              (std::vector<std::int32_t>{INT32_MAX, INT32_MAX, -1}));
}

}  // namespace
}  // namespace marvek
