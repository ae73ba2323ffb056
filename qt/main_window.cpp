#include "qt/main_window.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "qt/choice_menu.h"
#include "window/garble_menu.h"
#include "qt/code_page.h"
#include "qt/edit_box.h"
#include "qt/push_button.h"
#include "qt/status_bar.h"
#include "qt/window_surface.h"
#include "window/byte_form_menu.h"
#include "window/code_page_menu.h"
#include "window/event_gate.h"
#include "window/listing_wrap.h"
#include "window/start_code_page.h"
#include "window/window_description.h"
#include "window/window_keys.h"
#include "window/window_logic.h"

namespace marvek {
namespace {

QPointer<MainWindow> g_window;

QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QColor FaceColour() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }

QColor ColourOf(Colour colour) {
    if (colour.IsSystemFace()) return FaceColour();
    return QColor((colour.rgb >> 16) & 0xFF, (colour.rgb >> 8) & 0xFF, colour.rgb & 0xFF);
}

QIcon IconFromImage(const QString& path) {
    const QImage image(path);
    if (image.isNull()) return {};
    QIcon icon;
    // The large and the small icon are both made from the one image.
    for (int side : {128, 48, 32, 16})
        icon.addPixmap(QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return icon;
}

// A screen reader announces the window as a window (a frame), not as a bare client area.
QAccessibleInterface* MakeWindowAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String("marvek::MainWindow")) {
        if (auto* w = qobject_cast<MainWindow*>(object)) return new QAccessibleWidget(w, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

QPoint StartPosition(QSize screen) {
    // Integer division in C++ truncates toward zero, as the placement wants.
    return {(screen.width() - kWindowOuterWidth) / 2, (screen.height() - kWindowOuterHeight) / 2};
}

MainWindow::MainWindow(const WindowDescription& description) : QWidget(nullptr), description_(description) {
    static const bool accessible = (QAccessible::installFactory(&MakeWindowAccessible), true);
    (void)accessible;
    setAttribute(Qt::WA_DeleteOnClose);
}

MainWindow::~MainWindow() {
    if (qApp) qApp->removeEventFilter(this);
}

QWidget* MainWindow::control(std::string_view name) const {
    for (const auto& [entry, widget] : controls_)
        if (entry->name == name) return widget;
    return nullptr;
}

std::vector<KeyedControl> MainWindow::keyedControls() const {
    std::vector<KeyedControl> keyed;
    keyed.reserve(controls_.size());
    for (const auto& [entry, widget] : controls_) {
        const auto* box = qobject_cast<const EditBox*>(widget);
        keyed.push_back({.tabStop = entry->TabStop(),
                         .visible = widget->isVisibleTo(this),
                         .enabled = widget->isEnabled(),
                         .defaultButton = entry->DefaultButton(),
                         .takesEnter = box && !box->isReadOnly()});
    }
    return keyed;
}

std::vector<QWidget*> MainWindow::tabOrder() const {
    std::vector<QWidget*> order;
    for (std::size_t i : TabOrder(keyedControls())) order.push_back(controls_[i].second);
    return order;
}

QWidget* MainWindow::createControl(const ControlEntry& entry) {
    QWidget* widget = nullptr;
    if (const EditBoxSettings* settings = entry.EditBox()) {
        auto* box = new EditBox(this);
        QPalette pal = box->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::Base, ColourOf(settings->background));
            pal.setColor(group, QPalette::Window, ColourOf(settings->background));
            pal.setColor(group, QPalette::Text, ColourOf(settings->textColour));
        }
        box->setPalette(pal);
        if (settings->thinSunkenEdge) {
            box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            box->setLineWidth(1);
        }
        box->setWrapRule(WrapRuleOf(settings->box));
        box->setText(FromUtf8(settings->text));
        box->setSelection(settings->selectionStart, settings->selectionLength);
        editBoxes_[Index(settings->box)] = box;
        widget = box;
    } else if (const PushButtonSettings* settings = entry.PushButton()) {
        auto* button = new PushButton(FromUtf8(settings->caption), this);
        button->setDefault(settings->isDefault);
        button->setFocusPolicy(Qt::StrongFocus);
        connect(button, &QPushButton::clicked, this, [this, handler = settings->onClick] { runHandler(handler); });
        buttons_[Index(settings->button)] = button;
        widget = button;
    } else if (const StatusBarSettings* settings = entry.StatusBar()) {
        auto* bar = new StatusBar(this);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, ColourOf(settings->background));
        bar->setPalette(pal);
        statusBar_ = bar;
        widget = bar;
    }
    widget->setObjectName(FromUtf8(entry.name));
    widget->setAccessibleName(FromUtf8(AccessibleName(entry.accessible)));
    widget->setGeometry(entry.design.left, entry.design.top, entry.design.width, entry.design.height);
    widget->hide();
    return widget;
}

void MainWindow::runHandler(Handler handler) {
    if (handler && !EventsBlocked()) (logic_.get()->*handler)();
}

bool MainWindow::build() {
    if (!DescribesEveryControl(description_)) return false;
    const WindowEntry& self = description_.window;
    const auto& controls = description_.controls;

    // The start position, from the full primary screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    startPosition_ = StartPosition(screen ? screen->size() : QSize(kWindowOuterWidth, kWindowOuterHeight));

    // Hidden, with a caption, a system menu and the buttons the description asks for, in a
    // frame of fixed size.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (self.minimiseButton) flags |= Qt::WindowMinimizeButtonHint;
    if (self.maximiseButton) flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    setObjectName(FromUtf8(self.name));
    setWindowTitle(FromUtf8(self.caption));
    setAccessibleName(FromUtf8(AccessibleName(self.accessible)));
    // Until the window system tells the frame, the client area is the whole outer size.
    setFixedSize(self.design.width, self.design.height);
    move(startPosition_);

    // The icon and the font; the background is the described colour.
    setWindowIcon(IconFromImage(FromUtf8(self.icon)));
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColourOf(self.background));
    setPalette(pal);
    setAutoFillBackground(true);

    // The controls, in the reverse of the description order.
    controls_.clear();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        QWidget* widget = createControl(*it);
        if (!widget) return false;
        controls_.emplace_back(&*it, widget);
    }
    std::reverse(controls_.begin(), controls_.end());

    // Stacking in description order, the first on top: raise from the bottom up.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) it->second->raise();
    // The toolkit's own focus chain agrees with the window's Tab order.
    std::vector<QWidget*> order;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (it->first->TabStop()) order.push_back(it->second);
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    statusBar_->dock();

    surface_ = std::make_unique<QtWindowSurface>(*this, editBoxes_, *statusBar_,
                                                 [this](CodePageId id) { describe(id); });
    // The code page of the user's locale, as Windows would take it for that locale.
    logic_ = std::make_unique<WindowLogic>(*surface_, codePage_, CodePageOfLocale(CtypeLocale(std::getenv)));
    surface_->reportTo(*logic_);
    codePageMenu_ = std::make_shared<const ChoiceMenu>(CodePageMenu(*logic_));
    for (EditBox* box : editBoxes_) box->setChoiceMenu(codePageMenu_);
    byteFormCommands_ = std::make_shared<const BoxCommands>(ByteFormCommands(*logic_));
    editBox(Box::编辑框2)->setCommands(byteFormCommands_);
    // 乱码还原 works on 编辑框1's text, just above 代码页.
    garbleMenu_ = std::make_shared<const ChoiceMenu>(GarbleMenu(*logic_));
    editBox(Box::编辑框1)->setChoiceMenus({garbleMenu_, codePageMenu_});
    connect(statusBar_, &StatusBar::clicked, this, &MainWindow::statusBarClicked);
    describe(logic_->codePage());

    // Every control is shown; the window stays hidden.
    for (const auto& [entry, widget] : controls_) widget->show();
    editBox(Box::编辑框1)->setFocus(Qt::OtherFocusReason);

    qApp->installEventFilter(this);
    return true;
}

void MainWindow::describe(CodePageId id) {
    setAccessibleDescription(FromUtf8(AccessibleDescription(description_.window.accessible, id)));
    for (const auto& [entry, widget] : controls_)
        widget->setAccessibleDescription(FromUtf8(AccessibleDescription(entry->accessible, id)));
}

// The bar shows which code page converts; a click there offers the others, as editors'
// encoding indicators do.
void MainWindow::statusBarClicked(QPoint globalPos) {
    if (EventsBlocked()) return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddChoiceItems(*menu, codePageMenu_);
    menu->popup(globalPos);
}

void MainWindow::fitOuterSize() {
    if (!windowHandle() || isMinimized()) return;
    const QMargins m = windowHandle()->frameMargins();
    const QSize client(kWindowOuterWidth - m.left() - m.right(), kWindowOuterHeight - m.top() - m.bottom());
    if (!client.isValid() || client == size()) return;
    // The frame is known only now: size the client so that the outer rectangle is the
    // described one, and put that rectangle where it was placed.
    setFixedSize(client);
    if (!outerSizeFitted_) move(startPosition_);
    outerSizeFitted_ = true;
}

bool MainWindow::event(QEvent* event) {
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
    case QEvent::UpdateRequest:
        fitOuterSize();
        break;
    default:
        break;
    }
    return result;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (statusBar_) statusBar_->dock();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && statusBar_ && !isMinimized()) statusBar_->dock();
}

bool MainWindow::onBackground(QPoint pos) const {
    // A press that a control leaves unhandled (on an edit box's frame, say) still reaches the
    // window; inside a control's rectangle it is a press on that control all the same.
    for (const auto& [entry, widget] : controls_)
        if (widget->isVisible() && widget->geometry().contains(pos)) return false;
    return rect().contains(pos);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // The bare background moves the window as its caption bar would.
    if (description_.window.dragByBackground && event->button() == Qt::LeftButton && windowHandle() &&
        onBackground(event->position().toPoint()))
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    // Keys are looked at once, when they reach the focused widget (or the window itself).
    QWidget* focus = QApplication::focusWidget();
    if (widget != (focus ? focus : this)) return false;
    // The control that holds the focus, even where the focus sits inside one of its parts.
    QWidget* control = widget;
    while (control && control != this && control->parentWidget() != this) control = control->parentWidget();
    return handleKey(control, static_cast<QKeyEvent*>(event));
}

bool MainWindow::handleKey(QWidget* focus, QKeyEvent* key) {
    const int k = key->key();
    KeyPress press{.shift = (key->modifiers() & Qt::ShiftModifier) != 0,
                   .ctrlOrAlt = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0};
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
        press.key = WindowKey::Tab;
        press.shift = press.shift || k == Qt::Key_Backtab;  // Shift+Tab comes as Backtab
    } else if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        press.key = WindowKey::Enter;
    }

    std::optional<std::size_t> focused;
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].second == focus) focused = i;
    return TakeWindowKey(press, keyedControls(), focused,
                         {.focus = [this](std::size_t i, bool backwards) {
                              controls_[i].second->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                          },
                          .click = [this](std::size_t i) { static_cast<PushButton*>(controls_[i].second)->click(); }});
}

MainWindow* TheMainWindow() { return g_window.data(); }

bool CreateMainWindow(const WindowDescription& description) {
    auto* window = new MainWindow(description);
    g_window = window;
    if (!window->build()) {
        delete window;
        return false;
    }
    // The created event, while the window is still hidden.
    window->runHandler(description.window.onCreated);
    // Shown and activated; the focus goes to the first edit box.
    if (MainWindow* w = TheMainWindow()) {
        w->show();
        w->activateWindow();
    }
    return true;
}

}  // namespace marvek
