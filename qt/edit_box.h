// EditBox: the multi-line edit box of the main window.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "editing/box_commands.h"
#include "editing/choice_menu.h"
#include "editing/edit_controller.h"
#include "editing/utf16.h"

class QMenu;
class QMimeData;
class QTextLayout;

namespace marvek {

class BoxClipboard;

// A word-wrapping plain-text box without scroll bars, built for texts of many megabytes. Its
// text, one byte a character while every character is ASCII (editing/box_text.h), is the
// shared EditController's, which wraps it from cached character widths and lists the lines in
// view; the box translates Qt's events into the controller's calls, lays out and paints only
// those lines and does for it what only Qt can (EditHost).
//
// The text is held exactly as given. "\r\n" is a line break and Enter inserts
// one; a lone "\r" or "\n" also breaks the line and is given back unchanged.
// Offsets count UTF-16 code units of text(), so a "\r\n" counts two, and the
// caret never stops inside a "\r\n" or a surrogate pair.
class EditBox : public QAbstractScrollArea, private EditHost, private CommandBox {
    Q_OBJECT
    // The look draws a read-only box's inner ring in the button face colour.
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
public:
    explicit EditBox(QWidget* parent = nullptr);
    ~EditBox() override;

    // The whole content as the user sees it; changes nothing in the box.
    QString text() const;
    // Replaces the content: caret at the start, view at the top, not undoable.
    BoxText setText(BoxText text);
    void setText(const QString& text);
    // How its lines wrap: the rule for what it holds.
    void setWrapRule(std::shared_ptr<const WrapRule> rule) { ctl_.setWrapRule(std::move(rule)); }
    // Adds at the end: caret after it, view following, not undoable; takes over the text's
    // buffer when the box is empty.
    void appendText(BoxText&& text);

    // Caret and selection as offsets into text(), so a line break counts two.
    qsizetype caretPosition() const;
    QString selectedText() const;
    // Selects from `start` to `start + length` (the caret's end), clamped to the
    // text and brought into view; a negative length selects backwards.
    void setSelection(qsizetype start, qsizetype length);
    qsizetype selectionStart() const;
    qsizetype selectionEnd() const;
    // The caret's rectangle in viewport coordinates.
    QRect caretRect() const;

    // A read-only box takes no edits from the user; setText and appendText still work.
    bool isReadOnly() const { return ctl_.isReadOnly(); }
    void setReadOnly(bool readOnly);

    // What the box edits: text, lines, caret and history. Read-only access;
    // edits go through the box, which shows and announces them.
    const EditBoxModel& model() const { return ctl_.model(); }
    // Replaces [pos, pos + length) as one undoable step, as the user's own
    // edits do; nothing in a read-only box.
    void replace(qsizetype pos, qsizetype length, const QString& with);

    // Undo, Redo, Cut, Copy, Paste, Delete and Select All, then the box's own commands, then
    // the choice as a submenu when the box has one; the caller owns it.
    QMenu* createStandardContextMenu();
    // A choice offered at the end of the context menu; null for none.
    void setChoiceMenu(std::shared_ptr<const ChoiceMenu> choice) { choices_ = {std::move(choice)}; }
    // Submenus at the menu's end, in this order.
    void setChoiceMenus(std::vector<std::shared_ptr<const ChoiceMenu>> choices) { choices_ = std::move(choices); }
    // Commands offered after the edit items; null for none.
    void setCommands(std::shared_ptr<const BoxCommands> commands) { commands_ = std::move(commands); }

    // A second, quieter highlight under the text, for what belongs to a selection in another
    // box: [from, to), clamped to the text, empty for none; linkedTo names that box for
    // screen readers. Brought into view when set; the box's own selection draws over it.
    void setLinkedRange(qsizetype from, qsizetype to, const QString& linkedTo = QString());
    qsizetype linkedStart() const { return ctl_.linkedStart(); }
    qsizetype linkedEnd() const { return ctl_.linkedEnd(); }
    QString linkedTo() const;
    // The colour of that highlight: the selection's, mixed halfway into the box's background.
    QColor linkedColor() const;

    // Rectangle of the character at `pos` and the position nearest to a point,
    // both in viewport coordinates.
    QRect characterRect(qsizetype pos) const;
    qsizetype positionAt(const QPoint& point) const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // For the tests and the benchmarks, which drive and read the box as a whole; the program
    // itself goes through the controller.
    void appendText(const QString& text);
    // Whether the caret's line is inside the visible part of the box.
    bool isCaretInView() const;
    // Index of the first visible line and the number of wrapped lines. These getters report
    // the view as the next paint shows it and change nothing.
    qsizetype firstVisibleLine() const;
    qsizetype lineCount() const;
    qsizetype lineStart(qsizetype line) const;
    bool isUndoAvailable() const { return model().canUndo(); }
    bool isRedoAvailable() const { return model().canRedo(); }

public slots:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void selectAll();

signals:
    void textChanged();
    // The selection or the caret moved, by the user or by the program.
    void selectionChanged();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // Characters stand where the box's text layout puts them.
    class LayoutGeometry : public LineGeometry {
    public:
        explicit LayoutGeometry(const EditBox& box) : box_(box) {}
        double xOf(Offset line, Offset pos) const override;
        Offset offsetAtX(Offset line, double x) const override;

    private:
        const EditBox& box_;
    };

    // What the controller asks of the box.
    void fitView() override;
    void redraw() override { viewport()->update(); }
    void callWhenLoopIsBack() override;
    void settleInSpareTime() override;
    void dragScrolling(bool on) override;
    void restartBlink() override;
    void notifyTextChanged(const EditChange& change, bool byUser) override;
    void notifySelectionChanged() override;
    void notifyLinkedRange() override;

    // What the box lends its commands.
    void offerAscii(std::string text) override;
    void readClipboard(const std::function<void(std::u16string_view)>& take) override;
    Utf8Read readClipboardUtf8(std::size_t maxBytes, const std::function<void(std::string_view)>& take) override;
    void replaceSelection(TextRef with) override;
    void addCommands(QMenu& menu, const BoxCommands& commands);

    const EditBoxLines& lines() const { return ctl_.lines(); }
    // The room for text starts here in the viewport.
    static QPoint textOrigin();
    // A point of the viewport in the room for text.
    static QPointF inText(QPointF p) { return p - textOrigin(); }
    void prepareLayout(QTextLayout& layout, qsizetype line, bool withPreedit) const;
    // The context menu, opened from the keyboard: below the caret.
    void contextMenuAtCaret();
    void setUpFont();

    std::unique_ptr<BoxClipboard> clipboard_;
    EditController ctl_;
    LayoutGeometry geometry_{*this};
    std::shared_ptr<const CharWidths> widths_;
    QFont layoutFont_;
    int ascent_ = 0;

    bool caretOn_ = false;
    QBasicTimer blinkTimer_;
    QBasicTimer dragTimer_;
    QBasicTimer settleTimer_;
    QBasicTimer loopTimer_;
    std::shared_ptr<const ChoiceMenu> choice_;
    std::shared_ptr<const BoxCommands> commands_;
    std::vector<std::shared_ptr<const ChoiceMenu>> choices_;
};

}  // namespace marvek
