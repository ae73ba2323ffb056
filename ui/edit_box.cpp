#include "ui/edit_box.h"

#include <QScrollBar>
#include <QTextCursor>

namespace marvek {

EditBox::EditBox(QWidget* parent) : QPlainTextEdit(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
}

QString EditBox::text() const {
    QString s = toPlainText();
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s;
}

void EditBox::setText(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(s);  // also clears the undo history
    moveCursor(QTextCursor::Start);
}

void EditBox::appendText(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const bool undo = isUndoRedoEnabled();
    setUndoRedoEnabled(false);
    moveCursor(QTextCursor::End);
    insertPlainText(s);
    setUndoRedoEnabled(undo);
    ensureCursorVisible();
}

namespace {
// Offsets inside the widget count a line break once; offsets of text() count it twice.
qsizetype ToOuter(const QString& inner, qsizetype pos) { return pos + inner.left(pos).count(QChar::ParagraphSeparator) + inner.left(pos).count(QLatin1Char('\n')); }
}  // namespace

qsizetype EditBox::caretPosition() const {
    return ToOuter(document()->toPlainText(), textCursor().position());
}

QString EditBox::selectedText() const {
    QString s = textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    return s;
}

void EditBox::setSelection(qsizetype start, qsizetype length) {
    const QString outer = text();
    auto inner = [&](qsizetype pos) { return pos - outer.left(pos).count(QLatin1String("\r\n")); };
    QTextCursor c = textCursor();
    c.setPosition(static_cast<int>(inner(start)));
    c.setPosition(static_cast<int>(inner(start + length)), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

bool EditBox::isCaretInView() const {
    return viewport()->rect().intersects(cursorRect());
}

}  // namespace marvek
