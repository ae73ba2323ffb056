// EditBox: the multi-line edit box of the main window.
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace marvek {

// Line breaks cross this interface as "\r\n", whatever the widget holds inside.
class EditBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit EditBox(QWidget* parent = nullptr);

    // The whole content as the user sees it; changes nothing in the box.
    QString text() const;
    // Replaces the content: caret at the start, view at the top, not undoable.
    void setText(const QString& text);
    // Adds at the end: caret after it, view following, not undoable.
    void appendText(const QString& text);

    // Caret and selection as offsets into text(), so a line break counts two.
    qsizetype caretPosition() const;
    QString selectedText() const;
    void setSelection(qsizetype start, qsizetype length);
    // Whether the caret's line is inside the visible part of the box.
    bool isCaretInView() const;
};

}  // namespace marvek
