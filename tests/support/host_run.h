// The test host (testhost.cpp beside this file) as a child process on the offscreen platform:
// it must end by itself within the time given, or it is killed.
#pragma once

#include <QProcess>
#include <QStringList>

#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif

namespace marvek::test {

struct HostRun {
    bool finished = false;  // ended by itself in time
    bool crashed = false;
    int exitCode = -1000;   // the exit status; -1000 unless it ended normally
    QStringList lines;      // standard output
    QString errors;         // standard error

    // The rest of the first line that starts with "key=", or an empty text.
    QString value(const QString& key) const {
        for (const QString& l : lines)
            if (l.startsWith(key + "=")) return l.mid(key.size() + 1);
        return QString();
    }
    // The same with the host's escapes (\\, \r, \n) undone.
    QString unescaped(const QString& key) const {
        const QString escaped = value(key);
        QString text;
        for (qsizetype i = 0; i < escaped.size(); ++i) {
            const QChar c = escaped[i];
            if (c != QLatin1Char('\\') || i + 1 == escaped.size()) {
                text += c;
                continue;
            }
            const QChar next = escaped[++i];
            text += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('r') ? QChar('\r') : next;
        }
        return text;
    }
    // The line the host ends with, with only the named fields, in the order given:
    // endFields({"code", "loop"}) gives "end code=-1 loop=1". Empty when there was no such line.
    QString endFields(const QStringList& fields) const {
        for (const QString& l : lines) {
            if (!l.startsWith("end ")) continue;
            const QStringList words = l.mid(4).split(' ');
            QStringList picked;
            for (const QString& field : fields)
                for (const QString& word : words)
                    if (word.startsWith(field + "=")) picked << word;
            return "end " + picked.join(' ');
        }
        return QString();
    }
};

inline HostRun RunTestHost(const QStringList& args, int timeoutMs) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
#ifdef __linux__
    // Should the test itself be killed (a ctest timeout sends SIGKILL), the host goes with it
    // instead of staying behind with its window.
    p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    p.start(MARVEK_TESTHOST, args);
    HostRun r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    if (r.finished && !r.crashed) r.exitCode = p.exitCode();
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace marvek::test
