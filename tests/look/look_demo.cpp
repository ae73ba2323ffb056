// Manual tool: every button state and edit boxes enabled / disabled / read-only, with the look.
// look_demo [scheme] [out.png]: with out.png, grabs the window into it and quits.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

#include "state_button.h"
#include "qt/edit_box.h"
#include "qt/xp_look.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The first argument picks the scheme handed to SetXpLook below; with no argument it is 3, and
    // text that is not a number gives 0 through toInt.
    const int scheme = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;

    QWidget win;
    win.setWindowTitle(QStringLiteral("Marvek look demo"));
    auto* top = new QVBoxLayout(&win);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    struct Row {
        const char* name;
        QStyle::State state;
    };
    // The "default" and "disabled" rows force no style state; the loop below turns them into
    // setDefault(true) and setEnabled(false) by comparing the row name, so renaming either row
    // silently drops its effect.
    const Row rows[] = {{"normal", {}},
                        {"hover", QStyle::State_MouseOver},
                        {"pressed", QStyle::State_Sunken},
                        {"checked", QStyle::State_On},
                        {"focused", QStyle::State_HasFocus},
                        {"default", {}},
                        {"disabled", {}}};
    int r = 0;
    for (const Row& row : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(row.name)), r, 0);
        // Each row shows the same state on three sizes: a short label, a wide label with runs of
        // spaces, and a taller dialog-sized button.
        auto* small = new StateButton(QStringLiteral("去空格"), row.state, &win);
        small->setFixedSize(72, 20);
        auto* wide = new StateButton(QStringLiteral("↑ 文本     ==转换==     十六进制 ↓"), row.state, &win);
        wide->setFixedSize(280, 20);
        auto* big = new StateButton(QStringLiteral("OK"), row.state, &win);
        big->setFixedSize(88, 28);
        for (QPushButton* b : {static_cast<QPushButton*>(small), static_cast<QPushButton*>(wide), static_cast<QPushButton*>(big)}) {
            if (QByteArray(row.name) == "default") b->setDefault(true);
            if (QByteArray(row.name) == "disabled") b->setEnabled(false);
            // With no focus policy no button takes real focus, so only the "focused" row's forced
            // State_HasFocus draws a focus look.
            b->setFocusPolicy(Qt::NoFocus);
        }
        grid->addWidget(small, r, 1);
        grid->addWidget(wide, r, 2);
        grid->addWidget(big, r, 3);
        ++r;
    }
    // A plain QPushButton, not a StateButton, in a box tall enough for its two-line label.
    auto* two_lines = new QPushButton(QStringLiteral("two\nlines"), &win);
    two_lines->setFixedSize(88, 40);
    two_lines->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(two_lines, r, 3);
    auto* error = new QPushButton(QStringLiteral("error box"), &win);
    error->setFixedSize(88, 24);
    // The lambda holds win by reference, which stays valid because win lives until app.exec()
    // returns.
    QObject::connect(error, &QPushButton::clicked, &win, [&win] {
        QMessageBox::critical(&win, QStringLiteral("错误"), QStringLiteral("运行时出错!"));
    });
    grid->addWidget(error, r, 2, Qt::AlignRight);

    auto* edits = new QGridLayout;
    top->addLayout(edits);
    const char* names[] = {"enabled", "disabled", "read-only"};
    for (int i = 0; i < 3; ++i) {
        auto* e = new marvek::EditBox(&win);
        e->setText(QStringLiteral("编辑框 %1\r\nline two").arg(QString::fromLatin1(names[i])));
        e->setFixedSize(200, 60);
        auto* l = new QLineEdit(QStringLiteral("QLineEdit %1").arg(QString::fromLatin1(names[i])), &win);
        // The comma operator applies the same state to the EditBox and the QLineEdit of one
        // column, so each column shows one state on both kinds.
        if (i == 1) e->setEnabled(false), l->setEnabled(false);
        if (i == 2) e->setReadOnly(true), l->setReadOnly(true);
        edits->addWidget(e, 0, i);
        edits->addWidget(l, 1, i);
    }
    auto* bar = new QStatusBar(&win);
    bar->showMessage(QStringLiteral("Marvek - code page 936"));
    top->addWidget(bar);

    // The look is switched on only after every widget exists, so it has to reach widgets that were
    // already made.
    marvek::SetXpLook(scheme);
    win.show();
    if (argc > 2) {
        const QString out = QString::fromLocal8Bit(argv[2]);
        // The 200 ms delay lets the shown window paint before it is grabbed; the lambda's
        // references to out, win and app stay valid because the event loop runs in this scope.
        QTimer::singleShot(200, [&] {
            win.grab().save(out);
            app.quit();
        });
    }
    return app.exec();
}
