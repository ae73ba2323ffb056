// The application object: what a handler lets escape ends in the run-time error box.
#pragma once

#include <QApplication>
#include <QTimer>

namespace marvek {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Freed blocks of megabytes are kept for the next conversion; once the user has let the
    // program be for a while, they go back to the system.
    QTimer idle_;
};

}  // namespace marvek
