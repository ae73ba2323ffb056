// A push button whose centred text wraps onto further lines when one line is too narrow.
#pragma once

#include <QPushButton>

namespace marvek {

class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(const QString& text, QWidget* parent = nullptr);

    // Whether the text needs more than one line at the current width.
    bool wrapsText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect textRect() const;
};

}  // namespace marvek
