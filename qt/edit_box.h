// EditBox: the multi-line edit box of the main window.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "editing/choice_menu.h"
#include "editing/edit_box_model.h"
#include "editing/edit_view.h"
#include "editing/utf16.h"

class QMenu;
class QMimeData;
class QTextLayout;

namespace marvek {

class OfferedText;

// A word-wrapping plain-text box without scroll bars, built for texts of many
// megabytes: it keeps the text in one string, wraps it from cached character
// widths and lays out and paints only the lines in view.
//
// The text is held exactly as given. "\r\n" is a line break and Enter inserts
// one; a lone "\r" or "\n" also breaks the line and is given back unchanged.
// Offsets count UTF-16 code units of text(), so a "\r\n" counts two, and the
// caret never stops inside a "\r\n" or a surrogate pair.
class EditBox : public QAbstractScrollArea {
    Q_OBJECT
    // The look draws a read-only box's inner ring in the button face colour.
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
public:
    explicit EditBox(QWidget* parent = nullptr);
    ~EditBox() override;

    // The whole content as the user sees it; changes nothing in the box.
    QString text() const;
    // Replaces the content: caret at the start, view at the top, not undoable.
    void setText(BoxText text);
    void setText(const QString& text);
    // Adds at the end: caret after it, view following, not undoable.
    void appendText(std::u16string_view text);
    // The same, taking over the text's buffer when the box is empty.
    void appendText(BoxText&& text);
    void appendText(const QString& text);

    // Caret and selection as offsets into text(), so a line break counts two.
    qsizetype caretPosition() const;
    QString selectedText() const;
    // Selects from `start` to `start + length` (the caret's end), clamped to the
    // text and brought into view; a negative length selects backwards.
    void setSelection(qsizetype start, qsizetype length);
    qsizetype selectionStart() const;
    qsizetype selectionEnd() const;
    // Whether the caret's line is inside the visible part of the box.
    bool isCaretInView() const;

    // Index of the first visible line and the number of wrapped lines. These
    // getters report the view as the next paint shows it and change nothing.
    qsizetype firstVisibleLine() const;
    qsizetype lineCount() const;
    qsizetype lineStart(qsizetype line) const;
    // The caret's rectangle in viewport coordinates.
    QRect caretRect() const;

    // A read-only box takes no edits from the user; setText and appendText still work.
    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    bool isUndoAvailable() const { return model_.canUndo(); }
    bool isRedoAvailable() const { return model_.canRedo(); }

    // What the box edits: text, lines, caret and history. Read-only access;
    // edits go through the box, which shows and announces them.
    const EditBoxModel& model() const { return model_; }
    // Replaces [pos, pos + length) as one undoable step, as the user's own
    // edits do; nothing in a read-only box.
    void replace(qsizetype pos, qsizetype length, const QString& with);

    // Undo, Redo, Cut, Copy, Paste, Delete and Select All, then the choice as a submenu when
    // the box has one; the caller owns it.
    QMenu* createStandardContextMenu();
    // A choice offered at the end of the context menu; null for none.
    void setChoiceMenu(std::shared_ptr<const ChoiceMenu> choice) { choice_ = std::move(choice); }

    // A second, quieter highlight under the text, for what belongs to a selection in another
    // box: [from, to), clamped to the text, empty for none; linkedTo names that box for
    // screen readers. Brought into view when set; the box's own selection draws over it.
    void setLinkedRange(qsizetype from, qsizetype to, const QString& linkedTo = QString());
    qsizetype linkedStart() const { return linkedFrom_; }
    qsizetype linkedEnd() const { return linkedTo_; }
    const QString& linkedTo() const { return linkedName_; }
    // The colour of that highlight: the selection's, mixed halfway into the box's background.
    QColor linkedColor() const;

    // Rectangle of the character at `pos` and the position nearest to a point,
    // both in viewport coordinates.
    QRect characterRect(qsizetype pos) const;
    qsizetype positionAt(const QPoint& point) const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    void undo();
    void redo();
    void cut();
    void copy() const;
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

    // Moves the view to the caret if it is to follow.
    void ensureLayout();
    // The first line the view shows: the top kept in range, and moved to the caret if it is
    // to follow.
    qsizetype topLine() const { return view_.topLine(); }
    // Wraps at the width the frame leaves, keeping the text at the top of the view there, and
    // tells the view how many lines fit.
    void fitWrapWidth();
    qreal wrapWidthForFrame() const;
    int fullLinesInView() const;
    void setFirstLine(qsizetype line);

    qsizetype caretLine() const { return model_.caretLine(); }
    // The text drawn for a line, one character per code unit of the line.
    QString shownLine(qsizetype line) const;
    void prepareLayout(QTextLayout& layout, qsizetype line, bool withPreedit) const;
    qreal xOf(qsizetype line, qsizetype pos) const { return geometry_.xOf(line, pos); }
    qsizetype posAtPoint(const QPoint& p, bool* upstream) const;

    void moveCaret(qsizetype pos, bool extend, bool upstream = false);
    // After the caret or the anchor moved: shown and announced.
    void caretMoved();
    void moveVertically(qsizetype lines, bool extend);
    bool hasSelection() const { return model_.hasSelection(); }
    // Replaces [pos, pos + length) with `with` as one undoable edit and puts the
    // caret after it.
    // The one place that shows and announces a change of the text. A user's edit (not the
    // program's setText or appendText) also restarts the caret's blink.
    void changed(const EditChange& change, bool byUser = true);
    // Runs one of the model's edit commands on the user's behalf; nothing in a read-only box.
    template <typename Appended>
    void appendWith(Appended&& text);
    template <typename Command>
    void edit(Command command);
    // Whether a drag may drop its text here.
    bool takesDrop(const QMimeData* data) const;
    void restartBlink();
    void settleLater();
    void notifyCaret();
    void offerSelection();
    void keepOffers() const;
    bool handleKey(QKeyEvent* e);
    // The context menu, opened from the keyboard: below the caret.
    void contextMenuAtCaret();

    void setUpFont();

    EditBoxModel model_;
    EditBoxLines& lines_ = model_.lines();  // the model's, set up for this box's font and width
    std::shared_ptr<const CharWidths> widths_;
    QFont layoutFont_;
    int lineHeight_ = 1;
    int ascent_ = 0;

    LayoutGeometry geometry_{*this};
    EditView view_{model_, geometry_};

    QString preedit_;
    int preeditCursor_ = 0;
    bool preeditCursorVisible_ = true;

    bool readOnly_ = false;
    bool focused_ = false;
    bool caretOn_ = false;
    QBasicTimer blinkTimer_;
    QBasicTimer dragTimer_;
    QBasicTimer settleTimer_;
    bool dragging_ = false;
    QPoint dragPoint_;

    qsizetype linkedFrom_ = 0, linkedTo_ = 0;
    QString linkedName_;
    std::shared_ptr<const ChoiceMenu> choice_;

    // What the box offers as the X selection and the clipboard, while they hold it.
    mutable QPointer<OfferedText> selectionOffer_;
    mutable QPointer<OfferedText> clipboardOffer_;
};

}  // namespace marvek
