/*
 * Installs a QProxyStyle over the application's current style that draws push buttons and edit-box
 * frames in one of three colour schemes and hands everything else to the base style. SetXpLook
 * either makes the proxy over a fresh instance of the current style and installs it, or, when the
 * proxy already is the application's style, runs Repolish to unpolish every widget, switch the
 * scheme and polish again. polish turns on hover tracking for the controls the proxy draws and
 * marks the widget, so unpolish turns off only what polish turned on. A scheme of 0 means off, and
 * then every override falls through to the base style. Colours come from the kXpSchemes table
 * (index scheme - 1), the XP constants and the application palette.
 */
#include "qt/xp_look.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>

#include <algorithm>
#include <span>

#include "window/xp_colours.h"

namespace marvek {
namespace {

// Packs an XpColour's three channels into a QRgb with full alpha.
constexpr QRgb Rgb(XpColour c) { return qRgb(c.red, c.green, c.blue); }

constexpr QRgb kDisabledFace = Rgb(kXpDisabledFace);

// Set on a widget whose WA_Hover we switched on, so that unpolish() switches it off again.
constexpr char kHoverSetProperty[] = "_marvek_xp_hover";

// Only 1, 2 and 3 count as schemes, because colours() indexes kXpSchemes with scheme - 1; every
// other value means off.
bool IsOn(int scheme) { return scheme >= 1 && scheme <= 3; }

// Lowers each channel by 0x20 and clamps it at zero, e.g. (0x10, 0x80, 0xF0) gives (0x00, 0x60,
// 0xD0); the look uses this for the borders of disabled controls.
QColor Darker20(const QColor& c) {
    return QColor(std::max(c.red() - 0x20, 0), std::max(c.green() - 0x20, 0), std::max(c.blue() - 0x20, 0));
}

// Blends a and b channel by channel in floating point, with weightA of a and the rest of b. For
// example, weight 0.3 with a red of 1.0 and b red of 0.0 gives 0.3. The result always has full
// alpha.
QColor Mix(const QColor& a, const QColor& b, qreal weightA) {
    const qreal w = weightA, v = 1.0 - weightA;
    return QColor::fromRgbF(float(a.redF() * w + b.redF() * v), float(a.greenF() * w + b.greenF() * v),
                            float(a.blueF() * w + b.blueF() * v));
}

// The system colours the look uses, from the application's palette and not the control's own: a
// control may set its own colours (the edit boxes take the face colour as their background), and
// the look's rings stay the system's. A system colour does not change with the window's activation.
QColor ButtonFace() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }
// Base is the palette's text-entry background; only an enabled, writable edit box gets it as its
// inner ring.
QColor WindowColour() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }

// Decides which widgets get the edit frame, and it is asked again at polish, at the frame-width
// query and at every draw. A null widget is never an edit box, and the dynamic property counts
// before the class checks. A QLineEdit counts only when its parent is neither a spin box nor a
// combo box.
bool IsEditBox(const QWidget* w) {
    if (!w) return false;
    if (w->property(kXpEditBoxProperty).toBool()) return true;
    if (w->inherits("marvek::EditBox") || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return true;
    if (qobject_cast<const QLineEdit*>(w)) {
        // The edit part of a spin box or combo box belongs to that control, which the base draws.
        const QWidget* p = w->parentWidget();
        return !(qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p));
    }
    return false;
}

// A flat button is left to the base style, and so is one with no text and a non-null icon. A
// button with neither text nor icon still counts and is drawn as an empty face.
bool IsLookButton(const QWidget* w) {
    const auto* b = qobject_cast<const QPushButton*>(w);
    return b && !b->isFlat() && !(b->text().isEmpty() && !b->icon().isNull());
}

// A 1-px ring along the inside of r, corners included or left out.
void Ring(QPainter* p, const QRect& r, const QColor& c, bool corners = true) {
    // An empty or inverted rectangle draws nothing.
    if (r.width() <= 0 || r.height() <= 0) return;
    // With cut 1, the top and bottom rows lose one pixel at each end. The side columns always run
    // from top + 1 over height - 2 rows, so the four corner pixels stay unpainted. For a 10x6
    // rectangle at the origin, the rows cover x 1 to 8 and the columns cover y 1 to 4.
    const int cut = corners ? 0 : 1;
    p->fillRect(QRect(r.left() + cut, r.top(), r.width() - 2 * cut, 1), c);
    p->fillRect(QRect(r.left() + cut, r.bottom(), r.width() - 2 * cut, 1), c);
    p->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), c);
    p->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), c);
}

// Fills only the four corner pixels that a corner-less Ring left out, with a colour of their own.
void Corners(QPainter* p, const QRect& r, const QColor& c) {
    for (const QPoint& pt : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        p->fillRect(QRect(pt, QSize(1, 1)), c);
}

// Maps the style state onto XpButtonFace's inputs. The hot input depends on State_MouseOver, which
// reaches the option only while the button has WA_Hover, the attribute that polish switches on.
XpFace FaceFor(const QStyleOptionButton& b) {
    const QStyle::State s = b.state;
    return XpButtonFace({.pressed = (s & QStyle::State_Sunken) != 0,
                         .hot = (s & QStyle::State_MouseOver) != 0,
                         .checked = (s & QStyle::State_On) != 0,
                         .focused = (s & QStyle::State_HasFocus) != 0,
                         .isDefault = (b.features & QStyleOptionButton::DefaultButton) != 0});
}

// Keeps the stops in the order the scheme gives them.
QGradientStops Stops(std::span<const XpStop> stops) {
    QGradientStops g;
    for (const XpStop& s : stops) g.append({s.at, QColor(Rgb(s.colour))});
    return g;
}

class XpLookStyle : public QProxyStyle {
public:
    explicit XpLookStyle(QStyle* base) : QProxyStyle(base) {}

    // Anything out of range is stored as 0, which keeps colours() from indexing outside
    // kXpSchemes.
    void setScheme(int scheme) { scheme_ = IsOn(scheme) ? scheme : 0; }
    bool on() const { return scheme_ != 0; }

    // WA_Hover is set and marked only where the widget did not already have it. As a result,
    // unpolish never clears hover tracking that the widget asked for itself.
    void polish(QWidget* w) override {
        QProxyStyle::polish(w);
        if (on() && (IsEditBox(w) || IsLookButton(w)) && !w->testAttribute(Qt::WA_Hover)) {
            w->setAttribute(Qt::WA_Hover, true);
            w->setProperty(kHoverSetProperty, true);
        }
    }
    // The marker is removed by setting an empty QVariant before the base style unpolishes, so a
    // later polish can mark the widget afresh.
    void unpolish(QWidget* w) override {
        if (w->property(kHoverSetProperty).toBool()) {
            w->setAttribute(Qt::WA_Hover, false);
            w->setProperty(kHoverSetProperty, QVariant());
        }
        QProxyStyle::unpolish(w);
    }
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // Two pixels make room for the one-pixel border and the one-pixel ring that drawEditFrame
    // paints, so the contents start inside both.
    int pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const override {
        if (m == PM_DefaultFrameWidth && on() && IsEditBox(w)) return 2;
        return QProxyStyle::pixelMetric(m, opt, w);
    }

    // A line edit's panel is filled with its own Base brush 2 px in from the edge, then framed. A
    // panel with lineWidth 0, a frameless line edit, goes to the base style. The frame-only
    // primitives draw just the two rings.
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
        if (on() && IsEditBox(w)) {
            const auto* f = qstyleoption_cast<const QStyleOptionFrame*>(opt);
            if (pe == PE_PanelLineEdit && f && f->lineWidth > 0) {
                p->fillRect(opt->rect.adjusted(2, 2, -2, -2), opt->palette.brush(QPalette::Base));
                drawEditFrame(opt, p, w);
                return;
            }
            if (pe == PE_FrameLineEdit || pe == PE_Frame) {
                drawEditFrame(opt, p, w);
                return;
            }
        }
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }

    // Only a StyledPanel shaped frame gets the edit frame, and other shapes go to the base style.
    // A look button is painted whole here, face and label together.
    void drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
        if (on()) {
            if (ce == CE_ShapedFrame && IsEditBox(w)) {
                const auto* f = qstyleoption_cast<const QStyleOptionFrame*>(opt);
                if (f && f->frameShape == QFrame::StyledPanel) {
                    drawEditFrame(opt, p, w);
                    return;
                }
            }
            if (ce == CE_PushButton && IsLookButton(w)) {
                if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(opt)) {
                    drawButton(*b, p, w);
                    return;
                }
            }
        }
        QProxyStyle::drawControl(ce, opt, p, w);
    }

private:
    // Valid only while on() holds, since scheme_ 0 would index -1; every caller is reached only
    // behind an on() check.
    const XpScheme& colours() const { return kXpSchemes[scheme_ - 1]; }

    // Paints the border ring on the option's edge and a second ring one pixel inside it. The
    // border uses the scheme's colour, or the darkened face colour when disabled. The inner ring
    // takes the window colour only when the box is enabled and writable, and the face colour
    // otherwise. Read-only is taken from the state flag or from a "readOnly" property on the
    // widget.
    void drawEditFrame(const QStyleOption* opt, QPainter* p, const QWidget* w) const {
        const bool enabled = opt->state & State_Enabled;
        const bool readOnly = (opt->state & State_ReadOnly) || (w && w->property("readOnly").toBool());
        const QColor face = ButtonFace();
        const QColor border = enabled ? QColor(Rgb(colours().editBorder)) : Darker20(face);
        const QColor ring = (enabled && !readOnly) ? WindowColour() : face;
        p->save();
        Ring(p, opt->rect, border);
        Ring(p, opt->rect.adjusted(1, 1, -1, -1), ring);
        p->restore();
    }

    // Paints in layers: parent background over the whole rectangle, then a corner-less ring of
    // face colour, then the gradient face 2 px in. After that come the border 1 px in with blended
    // corners, the focus dots and finally the label.
    void drawButton(const QStyleOptionButton& b, QPainter* p, const QWidget* w) const {
        const QRect r = b.rect;
        const bool enabled = b.state & State_Enabled;
        const bool pressed = b.state & State_Sunken;
        const QColor faceColour = ButtonFace();
        // The parent's background shows through the outer ring's missing corners. Without a
        // parent, the button's own Window colour stands in.
        const QWidget* parent = w ? w->parentWidget() : nullptr;
        const QColor parentBackground = parent ? parent->palette().color(parent->backgroundRole())
                                        : b.palette.color(QPalette::Window);
        const QColor border = enabled ? QColor(Rgb(colours().buttonBorder)) : Darker20(faceColour);
        const QRect inner = r.adjusted(1, 1, -1, -1);  // the border
        const QRect face = r.adjusted(2, 2, -2, -2);

        p->save();
        // Antialiasing is off so that every one-pixel ring lands on whole pixels.
        p->setRenderHint(QPainter::Antialiasing, false);
        p->fillRect(r, parentBackground);
        Ring(p, r, faceColour, /*corners=*/false);
        // The face is invalid, and only rings are drawn, when the button is narrower or shorter
        // than 5 px.
        if (face.isValid()) {
            if (!enabled) {
                p->fillRect(face, QColor(kDisabledFace));
            } else {
                const XpFace f = FaceFor(b);
                // QRect::bottom() is top + height - 1, so ending the gradient at bottom + 1
                // spreads the stops over the face's full height.
                QLinearGradient g(0, face.top(), 0, face.bottom() + 1);
                g.setStops(Stops(f.gradient));
                p->fillRect(face, g);
                // The glow paints 2-px side strips with its own vertical gradient. It also paints
                // the top two and bottom two rows with its first two and last two stop colours.
                // The outer rows stop one pixel short of each corner and the inner rows two. The
                // more-than-4-px check keeps the inset rows' widths positive.
                if (!f.glow.empty() && face.width() > 4 && face.height() > 4) {
                    const auto row = [&f](std::size_t i) { return QColor(Rgb(f.glow[i].colour)); };
                    const std::size_t last = f.glow.size() - 1;
                    QLinearGradient side(0, face.top(), 0, face.bottom() + 1);
                    side.setStops(Stops(f.glow));
                    p->fillRect(QRect(face.left(), face.top(), 2, face.height()), side);
                    p->fillRect(QRect(face.right() - 1, face.top(), 2, face.height()), side);
                    p->fillRect(QRect(face.left() + 1, face.top(), face.width() - 2, 1), row(0));
                    p->fillRect(QRect(face.left() + 2, face.top() + 1, face.width() - 4, 1), row(1));
                    p->fillRect(QRect(face.left() + 2, face.bottom() - 1, face.width() - 4, 1), row(last - 1));
                    p->fillRect(QRect(face.left() + 1, face.bottom(), face.width() - 2, 1), row(last));
                }
            }
        }
        // The border with its corner pixels rounded off: blended towards the ring outside and the
        // face inside, so the corner reads as a curve.
        Ring(p, inner, border, /*corners=*/false);
        // The border's corner pixels are 30 % border and 70 % face colour. The face's own corners
        // are 45 % border and 55 % white, or the disabled face colour.
        Corners(p, inner, Mix(border, faceColour, 0.3));
        if (face.width() > 2 && face.height() > 2) {
            const QColor faceCorner = enabled ? QColor(255, 255, 255) : QColor(kDisabledFace);
            Corners(p, face, Mix(border, faceCorner, 0.45));
        }

        // The dots sit one pixel inside the face and need a face over 4 px in each direction.
        if (enabled && (b.state & State_HasFocus) && face.width() > 4 && face.height() > 4)
            drawFocusDots(p, face.adjusted(1, 1, -1, -1));

        QRect content = face;
        // A pressed button shifts its label one pixel right and down.
        if (pressed) content.translate(1, 1);
        drawLabel(b, p, content, enabled);
        p->restore();
    }

    // A dotted rectangle: every other pixel along the perimeter, as a checkerboard.
    static void drawFocusDots(QPainter* p, const QRect& r) {
        const QColor c(0, 0, 0);
        // w and h are the last offsets, and a pixel at offset (x, y) is lit when x + y is even.
        // For a 5x4 rectangle, the top row lights x 0, 2 and 4, and the bottom row x 1 and 3. Each
        // side column lights only y 2, because the side loops skip the corner rows the row loop
        // already covered.
        const int w = r.width() - 1, h = r.height() - 1;
        for (int x = 0; x <= w; ++x) {
            if (x % 2 == 0) p->fillRect(QRect(r.left() + x, r.top(), 1, 1), c);
            if ((x + h) % 2 == 0) p->fillRect(QRect(r.left() + x, r.bottom(), 1, 1), c);
        }
        for (int y = 1; y < h; ++y) {
            if (y % 2 == 0) p->fillRect(QRect(r.left(), r.top() + y, 1, 1), c);
            if ((y + w) % 2 == 0) p->fillRect(QRect(r.right(), r.top() + y, 1, 1), c);
        }
    }

    // Mnemonics are hidden when the style's hint says not to underline. With an icon, icon and
    // text are centred as one group: the text starts 5 px right of the icon and is 4 px wider than
    // its bounds. For a 100-px rect, a 16-px icon and 40-px text, the icon covers x + 20 to x + 35
    // and the text starts at x + 40 with width 44.
    void drawLabel(const QStyleOptionButton& b, QPainter* p, const QRect& rect, bool enabled) const {
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (!proxy()->styleHint(SH_UnderlineShortcut, &b, nullptr)) flags |= Qt::TextHideMnemonic;
        QRect textRect = rect;
        if (!b.icon.isNull()) {
            const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
            const QPixmap pm = b.icon.pixmap(b.iconSize, p->device()->devicePixelRatio(), mode,
                                             (b.state & State_On) ? QIcon::On : QIcon::Off);
            const QSize iconSize = pm.deviceIndependentSize().toSize();
            const int textWidth = b.text.isEmpty() ? 0 : p->fontMetrics().boundingRect(rect, flags, b.text).width() + 4;
            const int left = rect.x() + (rect.width() - iconSize.width() - textWidth) / 2;
            const QRect iconRect(left, rect.y() + (rect.height() - iconSize.height()) / 2, iconSize.width(),
                                  iconSize.height());
            p->drawPixmap(iconRect, pm);
            textRect.setLeft(iconRect.right() + 5);
            textRect.setWidth(textWidth);
        }
        // The arrow takes a strip as wide as PM_MenuButtonIndicator at the right of the label
        // area, and the text ends one pixel before that strip.
        if (b.features & QStyleOptionButton::HasMenu) {
            const int ind = proxy()->pixelMetric(PM_MenuButtonIndicator, &b, nullptr);
            QStyleOption arrow = b;
            arrow.rect = QRect(rect.right() - ind, rect.y(), ind, rect.height());
            proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, p, nullptr);
            textRect.setRight(arrow.rect.left() - 1);
        }
        // The text colour comes from the XP constants, not from the palette.
        p->setPen(QColor(Rgb(enabled ? kXpText : kXpDisabledText)));
        p->drawText(textRect, flags, b.text);
    }

    int scheme_ = 0;
};

// Becomes null once the style object is deleted, so SetXpLook never compares with or repolishes a
// dead style.
QPointer<XpLookStyle> g_style;

// Gives every widget drawn by the style its polish again and redraws it, frame width included.
void Repolish(XpLookStyle* style, int scheme) {
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (w->style() == style && w->testAttribute(Qt::WA_WState_Polished)) style->unpolish(w);
    style->setScheme(scheme);
    for (QWidget* w : all)
        if (w->style() == style && w->testAttribute(Qt::WA_WState_Polished)) style->polish(w);
    for (QWidget* w : all) {
        if (w->style() != style) continue;
        QEvent e(QEvent::StyleChange);
        QCoreApplication::sendEvent(w, &e);
        w->update();
    }
}

}  // namespace

// With a QApplication, the result is 1 exactly when scheme is 1, 2 or 3. An installed proxy is
// kept even when switched off and only repolished. Without one, a proxy is made only when
// switching on, so SetXpLook(0) before any SetXpLook(2) changes nothing.
std::int32_t SetXpLook(std::int32_t scheme) {
    const bool on = IsOn(scheme);
    // Without an application there is nothing to draw, so nothing is switched on.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    // When another style has replaced the proxy since, g_style is no longer the application's
    // style, and a new proxy is made over whatever style is current.
    if (g_style && QApplication::style() == g_style) {
        Repolish(g_style, scheme);
    } else if (on) {
        // A fresh instance of the current style becomes the base; setStyle() repolishes every
        // widget and sends each a StyleChange.
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        auto* style = new XpLookStyle(base);  // a null base means the default style
        // The scheme is set before setStyle because setStyle polishes every widget, and polish
        // checks on().
        style->setScheme(scheme);
        g_style = style;
        QApplication::setStyle(style);
    }
    return on ? 1 : 0;
}

}  // namespace marvek
