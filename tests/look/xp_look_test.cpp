// The XP-like look, checked on grabbed pixels.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>

#include <climits>
#include <memory>

#include "state_button.h"
#include "qt/edit_box.h"
#include "qt/main_window.h"
#include "qt/xp_look.h"
#include "tests/support/controls.h"

namespace {

// Border colours indexed by scheme number 1 to 3; slot 0 is an invalid QColor and is never
// compared.
const QColor kEditBorder[] = {{}, {123, 158, 189}, {164, 185, 127}, {198, 197, 215}};
const QColor kButtonBorder[] = {{}, {0, 60, 115}, {55, 98, 6}, {0, 60, 116}};

// Face is the active Button colour and WindowColour the active Base colour; the expected ring and
// disabled colours are derived from these at run time.
QColor Face() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }
QColor WindowColour() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }
// The expected border of a disabled box or button: the face colour with 0x20 taken off each
// channel, so a face of (236, 233, 216) gives (204, 201, 184).
QColor Less20(const QColor& c) { return QColor(c.red() - 0x20, c.green() - 0x20, c.blue() - 0x20); }

// A bare scroll area flagged as an edit box: the property alone gives it the look.
class ScrollAreaBox : public QAbstractScrollArea {
public:
    explicit ScrollAreaBox(QWidget* parent) : QAbstractScrollArea(parent) {
        setProperty(marvek::kXpEditBoxProperty, true);
        // A one-pixel sunken frame, so the frameWidth of 2 checked in editBorder can only come
        // from the look.
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setLineWidth(1);
    }
};

// Any name other than the first three, "ScrollArea" included, gives a ScrollAreaBox.
QWidget* MakeEdit(const QString& kind, QWidget* parent) {
    if (kind == "EditBox") return new marvek::EditBox(parent);
    if (kind == "QLineEdit") return new QLineEdit(parent);
    if (kind == "QTextEdit") return new QTextEdit(parent);
    return new ScrollAreaBox(parent);
}

// grab paints the widget alone, so every pixel coordinate in the tests is relative to the widget's
// own top-left corner.
QImage Grab(QWidget* w) { return w->grab().toImage(); }

// Bounding box of the dark (text) pixels inside the face, border and focus ring left out.
QRect DarkBox(const QImage& img) {
    // Four pixels are skipped on each side; every pixel with a gray level under 80 is united into
    // the box, which stays an empty QRect when none is found.
    QRect box;
    for (int y = 4; y < img.height() - 4; ++y)
        for (int x = 4; x < img.width() - 4; ++x)
            if (qGray(img.pixel(x, y)) < 80) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

class XpLookTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> host_;  // widgets made before the look was ever on
    QWidget* old_edit_ = nullptr;
    QPushButton* old_button_ = nullptr;
    QStatusBar* old_bar_ = nullptr;
    // Taken before any SetXpLook call, then compared after SetXpLook(0) to show that the base
    // drawing comes back pixel for pixel.
    QImage base_edit_, base_button_, base_bar_;
    int base_frame_width_ = 0;

    QWidget* NewHost() {
        auto* host = new QWidget;
        host->resize(300, 200);
        return host;
    }

private slots:
    // QTest runs this once before the other slots, so these widgets exist before the look is first
    // switched on.
    void initTestCase() {
        host_.reset(NewHost());
        old_edit_ = new marvek::EditBox(host_.get());
        old_edit_->setGeometry(0, 0, 120, 40);
        old_button_ = new QPushButton(QStringLiteral("去空格"), host_.get());
        old_button_->setGeometry(0, 50, 72, 20);
        old_bar_ = new QStatusBar(host_.get());
        old_bar_->setGeometry(0, 80, 200, 20);
        old_bar_->showMessage(QStringLiteral("Marvek"));
        host_->show();
        base_edit_ = Grab(old_edit_);
        base_button_ = Grab(old_button_);
        base_bar_ = Grab(old_bar_);
        base_frame_width_ = static_cast<QFrame*>(old_edit_)->frameWidth();
    }

    void returnValues() {
        // Schemes 1 to 3 return 1; 0, 4, -1 and both int extremes return 0.
        for (int s : {1, 2, 3}) QCOMPARE(marvek::SetXpLook(s), 1);
        for (int s : {0, 4, -1, INT_MIN, INT_MAX}) QCOMPARE(marvek::SetXpLook(s), 0);
    }

    void existingWidgetsGetTheLookAndGiveItBack() {
        QCOMPARE(marvek::SetXpLook(2), 1);
        const QImage edit = Grab(old_edit_), button = Grab(old_button_);
        // Column 0 is the outermost edge, where scheme 2's border must appear on a widget made
        // before the look.
        QCOMPARE(edit.pixelColor(0, 20), kEditBorder[2]);
        QCOMPARE(button.pixelColor(1, 10), kButtonBorder[2]);
        QCOMPARE(static_cast<QFrame*>(old_edit_)->frameWidth(), 2);
        QCOMPARE(Grab(old_bar_), base_bar_);  // the status bar keeps the base style's drawing

        QCOMPARE(marvek::SetXpLook(0), 0);
        // Checking the change away from the styled grab first shows the widgets were repainted,
        // not merely left as they were.
        QVERIFY(Grab(old_edit_) != edit);
        QVERIFY(Grab(old_button_) != button);
        QCOMPARE(Grab(old_edit_), base_edit_);
        QCOMPARE(Grab(old_button_), base_button_);
        QCOMPARE(static_cast<QFrame*>(old_edit_)->frameWidth(), base_frame_width_);
    }

    void editBorder_data() {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QString>("kind");
        for (int s = 1; s <= 3; ++s)
            for (const char* kind : {"EditBox", "QLineEdit", "QTextEdit", "ScrollArea"})
                QTest::addRow("scheme %d %s", s, kind) << s << QString::fromLatin1(kind);
    }
    void editBorder() {
        QFETCH(int, scheme);
        QFETCH(QString, kind);
        QCOMPARE(marvek::SetXpLook(scheme), 1);
        std::unique_ptr<QWidget> host(NewHost());  // made after SetXpLook
        QWidget* edit = MakeEdit(kind, host.get());
        edit->setGeometry(10, 10, 120, 40);
        host->show();
        const QImage img = Grab(edit);
        // The outer pixel at the middle of each edge (x 0 and 119, y 0 and 39 on a 120×40 box) is
        // the border; one pixel in on the left and bottom is the Base-coloured ring.
        QCOMPARE(img.pixelColor(0, 20), kEditBorder[scheme]);
        QCOMPARE(img.pixelColor(119, 20), kEditBorder[scheme]);
        QCOMPARE(img.pixelColor(60, 0), kEditBorder[scheme]);
        QCOMPARE(img.pixelColor(60, 39), kEditBorder[scheme]);
        QCOMPARE(img.pixelColor(1, 20), WindowColour());
        QCOMPARE(img.pixelColor(60, 38), WindowColour());
        // Only kinds that are QFrames have their frame width checked; QLineEdit is not one and is
        // skipped.
        if (auto* frame = qobject_cast<QFrame*>(edit)) QCOMPARE(frame->frameWidth(), 2);
    }

    void buttonBorder_data() {
        QTest::addColumn<int>("scheme");
        for (int s = 1; s <= 3; ++s) QTest::addRow("scheme %d", s) << s;
    }
    void buttonBorder() {
        QFETCH(int, scheme);
        QCOMPARE(marvek::SetXpLook(scheme), 1);
        std::unique_ptr<QWidget> host(NewHost());
        auto* button = new QPushButton(QStringLiteral("去空格"), host.get());
        button->setGeometry(10, 10, 72, 20);
        host->show();
        const QImage img = Grab(button);
        const QColor border = kButtonBorder[scheme];
        // On a 72×20 button the border sits one pixel in (x 1 and 70, y 1 and 18), with a
        // face-coloured outer ring at x 0 and y 19.
        QCOMPARE(img.pixelColor(1, 10), border);
        QCOMPARE(img.pixelColor(70, 10), border);
        QCOMPARE(img.pixelColor(36, 1), border);
        QCOMPARE(img.pixelColor(36, 18), border);
        QCOMPARE(img.pixelColor(0, 10), Face());  // the outer ring
        QCOMPARE(img.pixelColor(36, 19), Face());
        QVERIFY(img.pixelColor(1, 1) != border);  // rounded corners
        QVERIFY(img.pixelColor(70, 18) != border);
        QVERIFY(img.pixelColor(0, 0) != border);
    }

    // The edit boxes as the window configures them, their background set to the face colour:
    // the ring is still the system's window colour, the face colour only when disabled or read-only.
    void windowEditBoxes_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("enabled");
        for (int n = 1; n <= 3; ++n) QTest::addRow("编辑框%d", n) << n << false << true;
        QTest::newRow("编辑框2 read-only") << 2 << true << true;
        QTest::newRow("编辑框3 disabled") << 3 << false << false;
        QTest::newRow("编辑框1 read-only and disabled") << 1 << true << false;
    }
    void windowEditBoxes() {
        QFETCH(int, box);
        QFETCH(bool, readOnly);
        QFETCH(bool, enabled);
        QVERIFY(marvek::CreateMainWindow());  // its created handler switches on scheme 3
        // The window is handed to a unique_ptr, so each data row builds and deletes its own main
        // window.
        std::unique_ptr<marvek::MainWindow> window(marvek::TheMainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        marvek::EditBox* edit = marvek::test::EditBoxNo(*window, box);
        edit->setReadOnly(readOnly);
        edit->setEnabled(enabled);
        const QImage img = Grab(edit);
        // A disabled box gets the darkened face border whether read-only or not, and the ring
        // shows the window colour only when the box is both enabled and editable.
        const QColor border = enabled ? kEditBorder[3] : Less20(Face());
        const QColor ring = enabled && !readOnly ? WindowColour() : Face();
        QVERIFY(WindowColour() != Face());  // else the rings could not be told apart
        // The inside shows the face colour the window gave the box, while the ring checked below
        // is drawn separately.
        QCOMPARE(img.pixelColor(10, 30), Face());  // the box's own background, as configured
        // The coordinates expect a box of about 400×150: border at x 0 and y 0, ring one pixel in,
        // and ring at x 398 and y 148 on the far sides.
        QCOMPARE(img.pixelColor(0, 75), border);
        QCOMPARE(img.pixelColor(200, 0), border);
        QCOMPARE(img.pixelColor(1, 75), ring);
        QCOMPARE(img.pixelColor(200, 1), ring);
        QCOMPARE(img.pixelColor(398, 75), ring);
        QCOMPARE(img.pixelColor(200, 148), ring);
    }

    void disabledAndReadOnly() {
        QCOMPARE(marvek::SetXpLook(3), 1);
        std::unique_ptr<QWidget> host(NewHost());
        auto* line = new QLineEdit(host.get());
        line->setGeometry(0, 100, 100, 24);
        line->setReadOnly(true);
        auto* button = new QPushButton(QStringLiteral("OK"), host.get());
        button->setGeometry(0, 130, 72, 20);
        button->setEnabled(false);
        host->show();

        QImage img = Grab(line);
        // A read-only line edit keeps the scheme's enabled border; only its ring turns to the face
        // colour.
        QCOMPARE(img.pixelColor(0, 12), kEditBorder[3]);
        QCOMPARE(img.pixelColor(1, 12), Face());
        img = Grab(button);
        QCOMPARE(img.pixelColor(1, 10), Less20(Face()));
        // The disabled button face is a fixed colour, not one taken from the palette.
        QCOMPARE(img.pixelColor(4, 4), QColor(245, 244, 234));
        QCOMPARE(DarkBox(img), QRect());  // the disabled text is not black
    }

    void buttonStates() {
        QCOMPARE(marvek::SetXpLook(3), 1);
        std::unique_ptr<QWidget> host(NewHost());
        // Hover and focus are forced through StateButton, while pressed, checked and default use
        // the button's real state.
        auto make = [&](QStyle::State extra) {
            auto* b = new StateButton(QStringLiteral("OK"), extra, host.get());
            b->setGeometry(0, 0, 88, 28);
            return b;
        };
        QPushButton* normal = make({});
        QPushButton* hover = make(QStyle::State_MouseOver);
        QPushButton* pressed = make({});
        pressed->setDown(true);
        QPushButton* checked = make({});
        checked->setCheckable(true);
        checked->setChecked(true);
        QPushButton* focused = make(QStyle::State_HasFocus);
        QPushButton* fallback = make({});
        fallback->setDefault(true);
        host->show();
        // WA_Hover has to be on for a plain button, or real mouse movement would never repaint it
        // in the hover state.
        QVERIFY(normal->testAttribute(Qt::WA_Hover));

        const QImage n = Grab(normal), h = Grab(hover), p = Grab(pressed), c = Grab(checked), f = Grab(focused),
                     d = Grab(fallback);
        // Gradient faces: a pixel near the top of the face, and the inner edge glow.
        QVERIFY(p.pixelColor(20, 3) != n.pixelColor(20, 3));
        QVERIFY(c.pixelColor(20, 3) != n.pixelColor(20, 3));
        QVERIFY(c.pixelColor(20, 3) != p.pixelColor(20, 3));
        QVERIFY(h.pixelColor(2, 14) != n.pixelColor(2, 14));
        QVERIFY(h.pixelColor(2, 14) != d.pixelColor(2, 14));
        // The default and focused buttons share the same inner edge glow, which differs from the
        // hover glow.
        QCOMPARE(d.pixelColor(2, 14), f.pixelColor(2, 14));
        // Precedence: pressed wins over hover.
        auto* pressed_hover = make(QStyle::State_MouseOver);
        pressed_hover->setDown(true);
        // The whole image must match the pressed one, so hover adds nothing while the button is
        // down.
        QCOMPARE(Grab(pressed_hover), p);
        // A focused button has the dotted focus rectangle inside the face; the default one not.
        QCOMPARE(f.pixelColor(3, 3), QColor(Qt::black));
        QVERIFY(f.pixelColor(4, 3) != QColor(Qt::black));
        QVERIFY(d.pixelColor(3, 3) != QColor(Qt::black));
        // The text moves one pixel right and down while pressed.
        const QRect text = DarkBox(n);
        QVERIFY(!text.isEmpty());
        // The shift must be exactly one pixel right and one down, box for box.
        QCOMPARE(DarkBox(p), text.translated(1, 1));
    }

    // At a device pixel ratio of 2 the 72×20 button fills 144×40 device pixels; logical column 1
    // becomes device columns 2 and 3, so the border stays one logical pixel wide, on row 20, which
    // is logical row 10.
    void oneDevicePixelRatioIndependentPixel() {
        QCOMPARE(marvek::SetXpLook(1), 1);
        std::unique_ptr<QWidget> host(NewHost());
        auto* button = new QPushButton(QStringLiteral("OK"), host.get());
        button->setGeometry(0, 0, 72, 20);
        host->show();
        QImage img(144, 40, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(2);
        // The white fill makes any pixel the button fails to paint stand out.
        img.fill(Qt::white);
        button->render(&img);
        QCOMPARE(img.pixelColor(1, 20), Face());
        QCOMPARE(img.pixelColor(2, 20), kButtonBorder[1]);
        QCOMPARE(img.pixelColor(3, 20), kButtonBorder[1]);
        QVERIFY(img.pixelColor(4, 20) != kButtonBorder[1]);
    }

    // The box is a separate top-level window made after the look is on, and its Ok button must get
    // the scheme's border like any other button.
    void messageBoxButton() {
        QCOMPARE(marvek::SetXpLook(3), 1);
        QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), QStringLiteral("运行时出错!"), QMessageBox::Ok);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        QVERIFY(ok);
        const QImage img = Grab(ok);
        // The border is checked at the middle of the left and top edges; (1, 1) must differ
        // because the corner is rounded.
        QCOMPARE(img.pixelColor(1, img.height() / 2), kButtonBorder[3]);
        QCOMPARE(img.pixelColor(img.width() / 2, 1), kButtonBorder[3]);
        QVERIFY(img.pixelColor(1, 1) != kButtonBorder[3]);
    }

    void cleanupTestCase() {
        // The look is switched off before host_ and its widgets are destroyed.
        marvek::SetXpLook(0);
        host_.reset();
    }
};

// QTEST_MAIN makes the QApplication and runs the private slots in declaration order, so
// initTestCase runs before existingWidgetsGetTheLookAndGiveItBack.
QTEST_MAIN(XpLookTest)
#include "xp_look_test.moc"
