// Panes of the status bar: defaults, clamping, border styles, right edges, simple mode.
#include <QtTest>

#include "core/text.h"
#include "qt/status_bar.h"

using namespace marvek;

namespace {
// Picks which AddStatusPane form a row calls: the full form with tip and border when allGiven is
// set, the width form when widthGiven is set, and the text-only form otherwise.
struct PaneArgs {
    bool widthGiven = false;
    std::int32_t width = 0;
    bool allGiven = false;  // tip and border as well
    PaneBorder border = PaneBorder::Sunken;
};
}  // namespace
// QTest data columns can hold only registered metatypes, so these vectors must be declared.
Q_DECLARE_METATYPE(std::vector<PaneArgs>)
Q_DECLARE_METATYPE(std::vector<std::int32_t>)
Q_DECLARE_METATYPE(std::vector<PaneBorder>)

class StatusPaneTest : public QObject {
    Q_OBJECT
private slots:
    // A docked bar with no panes is in simple mode and sits along the bottom of its parent at full
    // width. Adding the first pane returns index 0 and leaves simple mode.
    void simpleModeUntilFirstPane() {
        QWidget parent;
        parent.resize(300, 200);
        StatusBar bar(&parent);
        bar.dock();
        QVERIFY(bar.isSimpleMode());
        QCOMPARE(bar.paneCount(), 0);
        QCOMPARE(bar.geometry(), QRect(0, 200 - bar.height(), 300, bar.height()));
        QCOMPARE(AddStatusPane(bar), 0);
        QVERIFY(!bar.isSimpleMode());
        QCOMPARE(AddStatusPane(bar, Text("second")), 1);
    }

    void panes_data() {
        QTest::addColumn<std::vector<PaneArgs>>("args");
        QTest::addColumn<std::vector<std::int32_t>>("edges");
        QTest::addColumn<std::vector<PaneBorder>>("borders");
        using B = PaneBorder;
        // A pane added without a width is 50 wide, so its right edge is 50.
        QTest::newRow("width left out: 50") << std::vector<PaneArgs>{{}}
            << std::vector<std::int32_t>{50} << std::vector<B>{B::Sunken};
        // Right edges are a running sum of widths: 100, then 100 + 30 = 130, then 130 + the
        // default 50 = 180.
        QTest::newRow("running sum") << std::vector<PaneArgs>{{true, 100}, {true, 30}, {}}
            << std::vector<std::int32_t>{100, 130, 180}
            << std::vector<B>{B::Sunken, B::Sunken, B::Sunken};
        // A negative width is stored as edge -1, and the panes after it get edge 0 instead of a
        // running sum.
        QTest::newRow("-5 counts as -1, panes after it get 0") << std::vector<PaneArgs>{{true, 40}, {true, -5}, {true, 60}, {}}
            << std::vector<std::int32_t>{40, -1, 0, 0}
            << std::vector<B>{B::Sunken, B::Sunken, B::Sunken, B::Sunken};
        QTest::newRow("width 0") << std::vector<PaneArgs>{{true, 0}, {true, 10}}
            << std::vector<std::int32_t>{0, 10} << std::vector<B>{B::Sunken, B::Sunken};
        // Border 0 gives Sunken, 1 None and 2 Raised; the out-of-range values 3 and -9 fall back
        // to Sunken.
        QTest::newRow("border styles") << std::vector<PaneArgs>{
                {true, 10, true, B(1)}, {true, 10, true, B(2)}, {true, 10, true, B(0)}, {true, 10, true, B(3)},
                {true, 10, true, B(-9)}}
            << std::vector<std::int32_t>{10, 20, 30, 40, 50}
            << std::vector<B>{B::None, B::Raised, B::Sunken, B::Sunken, B::Sunken};
    }
    void panes() {
        QFETCH(std::vector<PaneArgs>, args);
        QFETCH(std::vector<std::int32_t>, edges);
        QFETCH(std::vector<PaneBorder>, borders);
        QWidget parent;
        parent.resize(300, 200);
        StatusBar bar(&parent);
        bar.dock();
        for (std::size_t i = 0; i < args.size(); ++i) {
            const PaneArgs& a = args[i];
            const std::int32_t index = a.allGiven ? AddStatusPane(bar, Text("p"), a.width, Text("tip"), a.border)
                                       : a.widthGiven ? AddStatusPane(bar, Text("p"), a.width)
                                                      : AddStatusPane(bar, Text("p"));
            // Each added pane's index must equal the number of panes added before it.
            QCOMPARE(index, static_cast<std::int32_t>(i));
        }
        QCOMPARE(bar.rightEdges(), edges);
        for (std::size_t i = 0; i < args.size(); ++i) {
            QCOMPARE(bar.pane(int(i)).border, borders[i]);
        }
    }

    void paneRects() {
        QWidget parent;
        parent.resize(300, 200);
        StatusBar bar(&parent);
        bar.dock();
        AddStatusPane(bar, Text("a"), 100);
        AddStatusPane(bar, Text("b"), -1);
        AddStatusPane(bar, Text("c"), 40);
        QCOMPARE(bar.paneRect(0).left(), 0);
        QVERIFY(bar.paneRect(0).right() < 100);
        // Pane 1, whose edge is -1, runs from the previous edge (100) to the bar's last pixel, 300
        // - 1 = 299; the pane after it gets an empty rectangle.
        QCOMPARE(bar.paneRect(1).left(), 100);
        QCOMPARE(bar.paneRect(1).right(), 299);  // to the right end
        QVERIFY(bar.paneRect(2).isEmpty());      // after a pane that reaches the end
        // A pane wider than the bar is cut at its end.
        StatusBar wide(&parent);
        wide.dock();
        AddStatusPane(wide, Text("banner"), 416);
        QCOMPARE(wide.paneRect(0).right(), 299);
    }

    void refusedListKeepsMode() {
        QWidget parent;
        parent.resize(300, 200);
        StatusBar bar(&parent);
        // This bar is never docked. It is filled to kMaxPanes panes, each 1 wide.
        for (int i = 0; i < StatusBar::kMaxPanes; ++i) AddStatusPane(bar, Text(), 1);
        QCOMPARE(bar.rightEdges().size(), std::size_t(StatusBar::kMaxPanes));
        // One more is kept in the list and gets its index, but the bar shows the old list.
        QCOMPARE(AddStatusPane(bar, Text(), 1), StatusBar::kMaxPanes);
        QCOMPARE(bar.paneCount(), StatusBar::kMaxPanes + 1);
        QCOMPARE(bar.rightEdges().size(), std::size_t(StatusBar::kMaxPanes));
        QVERIFY(!bar.isSimpleMode());
    }

    // Pane text and tip are given as code page 936 bytes and stored decoded, so D6 D0 reads back
    // as 中.
    void tipAndText() {
        QWidget parent;
        StatusBar bar(&parent);
        AddStatusPane(bar, Text("\xD6\xD0"), 50, Text("tip \xD6\xD0"));
        QCOMPARE(bar.pane(0).text, QString::fromUtf8("中"));
        QCOMPARE(bar.pane(0).tip, QString::fromUtf8("tip 中"));
    }
};

QTEST_MAIN(StatusPaneTest)
#include "status_pane_test.moc"
