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

}  // namespace marvek
