// Memory requests that fail at chosen points, in the program as a child process: each ends in
// the run-time error box with the size asked for and exit code -1, whatever was under way.
#include <QRegularExpression>
#include <QtTest>

#include "tests/support/host_run.h"

namespace {

// What this test reads of the host's output.
struct Run : marvek::test::HostRun {
    QString boxText;  // empty when no box was shown
    QString end;      // "end code=C loop=L"
};

Run RunHost(const QStringList& args) {
    const marvek::test::HostRun host = marvek::test::RunTestHost(args, 120000);
    return {host, host.unescaped("text"), host.endFields({"code", "loop"})};
}

// The process ended by itself, with no crash and no sanitizer report.
bool CleanEnd(const Run& r) {
    return r.finished && !r.crashed && !r.errors.contains("Sanitizer") && !r.errors.contains("runtime error");
}
QByteArray Account(const Run& r) {
    return (r.finished ? QString("exit %1%2\n%3").arg(r.exitCode).arg(r.crashed ? " (crashed)" : "").arg(r.errors)
                       : QString("the program did not end")).toUtf8();
}

const QString kBoxStart = QStringLiteral("运行时出错!\n\n错误信息：");

QString AllocMessage(const QString& bytes) { return kBoxStart + "分配 " + bytes + " 字节内存失败!"; }

// The number of bytes that an allocation failure box names, or -1.
qint64 AllocSize(const QString& boxText) {
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("运行时出错!\n\n错误信息：分配 ([1-9][0-9]*) 字节内存失败!")));
    const QRegularExpressionMatch m = re.match(boxText);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

}  // namespace

class FaultsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row names the box's exact text, or, where the size is the toolkit's business, the
    // least size the box must name.
    void endsInErrorBox_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("atLeast");
        QTest::addColumn<int>("loop");  // whether the message loop had started
        // Start-up: the core's first request is the caption "Marvek", made in OnCreated.
        QTest::newRow("start-up, the caption") << QStringList{"start", "core", "1"} << AllocMessage("6") << 0LL << 0;
        // The toolkit throws std::bad_alloc when its own request fails; at start-up that is
        // outside any event.
        QTest::newRow("start-up, a toolkit request") << QStringList{"start", "toolkit", "100000"} << QString()
                                                    << 100000LL << 0;
        for (const char* name : {"编辑框1", "编辑框2", "编辑框3", "按钮1", "按钮2", "按钮3", "按钮4", "状态条1"}) {
            QTest::addRow("start-up, %s cannot be built", name)
                << QStringList{"start", "control", QString::fromUtf8(name)} << kBoxStart + "载入启动窗口失败" << 0LL << 0;
        }

        // A click: the core's first request is the text that the encoder made of the box,
        // the second the operation's result.
        QTest::newRow("按钮1, the text of 编辑框1") << QStringList{"click", "1", "core", "1", "1", "A", "1000"}
                                              << AllocMessage("1000") << 0LL << 1;
        QTest::newRow("按钮1, the listing") << QStringList{"click", "1", "core", "2", "1", "中", "1000"}
                                          << AllocMessage("6000") << 0LL << 1;
        QTest::newRow("按钮1, a listing of 36 MB") << QStringList{"click", "1", "core", "2", "1", "中", "6000000"}
                                                << AllocMessage("36000000") << 0LL << 1;
        // The decoder asks room for one byte per byte of the listing, and reads a listing of
        // ASCII where the box holds it.
        QTest::newRow("按钮2, the decoded text") << QStringList{"click", "2", "core", "1", "2", "41 ", "1000"}
                                              << AllocMessage("3000") << 0LL << 1;
        // A listing of ASCII loses its spaces in the box's own bytes and asks for nothing; one
        // with other characters is encoded, and loses them in that buffer.
        QTest::newRow("按钮3, the listing's bytes") << QStringList{"click", "3", "core", "1", "2", "中 ", "1000"}
                                                 << AllocMessage("3000") << 0LL << 1;
        QTest::newRow("按钮4, the listing's bytes") << QStringList{"click", "4", "core", "1", "2", "中 ", "1000"}
                                                 << AllocMessage("3000") << 0LL << 1;
        // The toolkit's requests while a handler runs: the first of at least so many bytes
        // fails, be it in the converter for the code page, in its buffer for the text of the
        // box, or in the edit box.
        for (int button = 1; button <= 4; ++button) {
            // 按钮3 and 按钮4 ask for large blocks only for a listing that is not all ASCII.
            const QStringList box = button == 1   ? QStringList{"1", "中", "100000"}
                                    : button == 2 ? QStringList{"2", "41 ", "100000"}
                                                  : QStringList{"2", "中 ", "100000"};
            for (qint64 s : {1, 256, 65536}) {
                QTest::addRow("按钮%d, toolkit request of %lld bytes or more", button, static_cast<long long>(s))
                    << QStringList{"click", QString::number(button), "malloc", QString::number(s)} + box << QString()
                    << s << 1;
            }
        }
    }
    void endsInErrorBox() {
        QFETCH(QStringList, args);
        QFETCH(QString, text);
        QFETCH(qint64, atLeast);
        QFETCH(int, loop);
        const Run r = RunHost(args);
        QVERIFY2(CleanEnd(r), Account(r).constData());
        if (text.isEmpty())
            QVERIFY2(AllocSize(r.boxText) >= atLeast, qPrintable(r.boxText));
        else
            QCOMPARE(r.boxText, text);
        QCOMPARE(r.exitCode, 255);  // -1 as the process exit status
        QVERIFY2(r.end.startsWith(QString("end code=-1 loop=%1").arg(loop)), qPrintable(r.end));
    }

    // The first request of at least so many bytes fails, wherever in start-up it falls, or
    // in the created handler. It ends in the box with a size at least that large (no refusal
    // reaches the toolkit, not even one it would cope with), or, where start-up asks for no
    // block that large, in a normal start and end.
    void startUpSweep_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<qint64>("atLeast");
        for (const char* from : {"malloc", "created"}) {
            for (qint64 s : {1, 32, 128, 256, 1024, 4096, 65536, 131072, 262144, 1048576})
                QTest::addRow("%s, %lld bytes", from, static_cast<long long>(s)) << QString(from) << s;
        }
    }
    void startUpSweep() {
        QFETCH(QString, from);
        QFETCH(qint64, atLeast);
        const Run r = RunHost({"start", from, QString::number(atLeast)});
        QVERIFY2(CleanEnd(r), Account(r).constData());
        if (r.boxText.isEmpty()) {
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(r.end.startsWith("end code=0 loop=1"), qPrintable(r.end));
        } else {
            QVERIFY2(AllocSize(r.boxText) >= atLeast, qPrintable(r.boxText));
            QCOMPARE(r.exitCode, 255);
            QVERIFY2(r.end.startsWith("end code=-1"), qPrintable(r.end));
        }
    }
};

QTEST_GUILESS_MAIN(FaultsTest)
#include "faults_test.moc"
