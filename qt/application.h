// The application object: what a handler lets escape ends in the run-time error box.
#pragma once

#include <QApplication>

namespace marvek {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace marvek
