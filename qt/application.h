// The application object: what a handler lets escape ends in the run-time error box.
#pragma once

#include <QApplication>
#include <QTimer>

#include "words/language.h"

namespace marvek {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // Marvek's words and the toolkit's own (its dialogs' buttons, standard actions) in the
    // language; the toolkit's come from the translations Qt ships, where the system has them.
    void speak(Language language);

private:
    // The core keeps large buffers warm for the next conversion; once the user has let the
    // program be for a while, they go back to the system.
    QTimer idle_;
};

}  // namespace marvek
