// A push button drawn in a forced state (hover, pressed, focus ...), so every state of the
// look can be seen and grabbed without a mouse.
#pragma once

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

class StateButton : public QPushButton {
public:
    StateButton(const QString& text, QStyle::State extra, QWidget* parent)
        : QPushButton(text, parent), extra_(extra) {}

protected:
    void initStyleOption(QStyleOptionButton* opt) const override {
        QPushButton::initStyleOption(opt);
        opt->state |= extra_;
    }

private:
    QStyle::State extra_;
};
