/*
 * Exposes an EditBox to screen readers through Qt's accessibility. A factory, registered once,
 * hands out an EditBoxAccessible for each box, and that object answers text, selection, caret,
 * geometry and attribute queries from the box's model and public calls. Offsets are the box's
 * UTF-16 offsets cast to int. Writes clamp them to the text and go through EditBox::replace, so
 * they can be undone like typing and do nothing in a read-only box. A "line" here is one of the
 * box's wrapped lines, and the linked highlight is reported as the one run with attributes.
 */
#include "qt/edit_box_accessible.h"

#include <algorithm>

#include "qt/edit_box.h"
#include "qt/qstring_units.h"

namespace marvek {

namespace {

// Qt passes the object's class name as the key, so only a marvek::EditBox gets this interface;
// every other object gets null and keeps Qt's own interface.
QAccessibleInterface* MakeEditBoxAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String("marvek::EditBox")) {
        if (auto* box = qobject_cast<EditBox*>(object)) return new EditBoxAccessible(box);
    }
    return nullptr;
}

}  // namespace

void InstallEditBoxAccessibility() {
    // The static is initialised on the first call only, so calling this again never registers the
    // factory twice.
    static const bool installed = (QAccessible::installFactory(&MakeEditBoxAccessible), true);
    (void)installed;
}

EditBoxAccessible::EditBoxAccessible(EditBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

EditBox* EditBoxAccessible::box() const { return static_cast<EditBox*>(widget()); }

QAccessible::State EditBoxAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

// Value is the whole content; every other kind (name, description) comes from the widget as usual.
QString EditBoxAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return box()->text();
    return QAccessibleWidget::text(t);
}

void EditBoxAccessible::setText(QAccessible::Text t, const QString& text) {
    if (t != QAccessible::Value) return;
    // Through the editing path, so the change can be undone like typing.
    box()->replace(0, box()->model().size(), text);
}

void* EditBoxAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

// The box has at most one selection, so only index 0 can report one; otherwise both offsets stay
// 0.
void EditBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || box()->selectionStart() == box()->selectionEnd()) return;
    *startOffset = static_cast<int>(box()->selectionStart());
    *endOffset = static_cast<int>(box()->selectionEnd());
}

int EditBoxAccessible::selectionCount() const { return box()->selectionStart() == box()->selectionEnd() ? 0 : 1; }

// With a single selection, adding one replaces whatever was selected.
void EditBoxAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void EditBoxAccessible::removeSelection(int selectionIndex) {
    // Collapses the selection onto the caret, so the caret stays where it was.
    if (selectionIndex == 0) box()->setSelection(box()->caretPosition(), 0);
}

void EditBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    // An end before the start gives a negative length, which selects backwards: (10, 4) selects
    // 4..10 with the caret at 4.
    if (selectionIndex == 0) box()->setSelection(startOffset, endOffset - startOffset);
}

int EditBoxAccessible::cursorPosition() const { return static_cast<int>(box()->caretPosition()); }

void EditBoxAccessible::setCursorPosition(int position) { box()->setSelection(position, 0); }

QString EditBoxAccessible::text(int startOffset, int endOffset) const {
    const TextRef t = box()->model().text();
    // Offsets are clamped to the text and the end never precedes the start, so (5, 2) returns an
    // empty string rather than failing.
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, t.size());
    const qsizetype to = std::clamp<qsizetype>(endOffset, from, t.size());
    return ToQString(t.substr(from, to - from));
}

QString EditBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                        int* endOffset) const {
    if (boundaryType != QAccessible::LineBoundary) {
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }
    // A line is a visual line: a listing is one paragraph of many megabytes.
    const EditBoxLines& lines = box()->model().lines();
    // Clamping keeps an offset past the end on the last line; the run reported is that line's
    // lineStart to its lineNext.
    const qsizetype line = lines.lineAt(std::clamp<qsizetype>(offset, 0, lines.size()));
    *startOffset = static_cast<int>(lines.lineStart(line));
    *endOffset = static_cast<int>(lines.lineNext(line));
    return text(*startOffset, *endOffset);
}

int EditBoxAccessible::characterCount() const { return static_cast<int>(box()->model().size()); }

QRect EditBoxAccessible::characterRect(int offset) const {
    const QRect r = box()->characterRect(offset);
    // The box gives viewport coordinates, and the interface expects screen coordinates.
    return QRect(box()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int EditBoxAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = box()->viewport()->mapFromGlobal(point);
    // A point outside the viewport lies over no character and answers -1.
    if (!box()->viewport()->rect().contains(local)) return -1;
    return static_cast<int>(box()->positionAt(local));
}

void EditBoxAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // Each setSelection brings its position into view. Going to the end first and then to the
    // start leaves the start visible, with an empty selection at startIndex.
    box()->setSelection(endIndex, 0);
    box()->setSelection(startIndex, 0);
}

// The linked highlight is the one run of its own: its colour, and the box whose selection it
// belongs to. The text before and after it are runs without attributes.
QString EditBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    const EditBox* b = box();
    const auto size = static_cast<int>(b->model().size());
    const auto from = static_cast<int>(b->linkedStart()), to = static_cast<int>(b->linkedEnd());
    offset = std::clamp(offset, 0, size);
    // For example, with a linked range [10, 20) in a text of 50 units, offset 5 gives the plain
    // run [0, 10), offset 20 gives [20, 50) and offset 12 gives [10, 20) with its colour. With no
    // range, the whole text is one plain run.
    if (to <= from) {
        *startOffset = 0;
        *endOffset = size;
        return QString();
    }
    if (offset < from) {
        *startOffset = 0;
        *endOffset = from;
        return QString();
    }
    if (offset >= to) {
        *startOffset = to;
        *endOffset = size;
        return QString();
    }
    *startOffset = from;
    *endOffset = to;
    const QColor c = b->linkedColor();
    return QStringLiteral("background-color:rgb(%1,%2,%3);linked-to:%4")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(b->linkedTo());
}

void EditBoxAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

void EditBoxAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void EditBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // Insert and delete come through here, so all three share the same clamping before the
    // undoable replace.
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, box()->model().size());
    const qsizetype to = std::clamp<qsizetype>(endOffset, from, box()->model().size());
    box()->replace(from, to - from, text);
}

}  // namespace marvek
