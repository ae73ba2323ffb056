// The run-time error box and the exit codes, in a child process that must end.
#include <QRegularExpression>
#include <QtTest>

#include "tests/support/host_run.h"

namespace {

// What this test reads of the host's output.
struct Run : marvek::test::HostRun {
    QString endLine() const { return endFields({"code", "released", "loop"}); }
};

Run RunHost(const QStringList& args) { return {marvek::test::RunTestHost(args, 60000)}; }

}  // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT
private slots:
    // While the box is up a handler's std::bad_alloc is dropped and the box stays; a request
    // nothing can meet then ends the process at once. Neither opens a second box.
    void secondFailureWhileBoxIsUp() {
        const Run r = RunHost({"second", "4000000"});
        QVERIFY2(r.finished && !r.crashed, qPrintable(r.errors));
        QCOMPARE(r.exitCode, 255);
        QCOMPARE(r.lines.filter("title=").size(), 1);
        QCOMPARE(r.value("text"), QString("运行时出错!\\n\\n错误信息：分配 4000000 字节内存失败!"));
        QCOMPARE(r.value("box-still-up"), QString("1"));
        QVERIFY(r.value("unexpected").isEmpty());
    }

    void closingEndsWithZero() {
        const Run r = RunHost({"close"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.endLine(), QString("end code=0 released=1 loop=1"));
        QVERIFY(r.value("title").isEmpty());  // no box
    }

    void errorBox_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("text");  // a pattern for the whole text, lines split by \n
        QTest::addColumn<QString>("end");
        QTest::newRow("operator new, 1 MiB") << QStringList{"alloc-new", "1048576"}
            << QString("运行时出错!\\\\n\\\\n错误信息：分配 1048576 字节内存失败!")
            << QString("end code=-1 released=0 loop=1");
        QTest::newRow("aligned operator new, 1 MiB") << QStringList{"alloc-aligned", "1048576"}
            << QString("运行时出错!\\\\n\\\\n错误信息：分配 1048576 字节内存失败!")
            << QString("end code=-1 released=0 loop=1");
        QTest::newRow("valloc, 1 MiB") << QStringList{"valloc", "1048576"}
            << QString("运行时出错!\\\\n\\\\n错误信息：分配 1048576 字节内存失败!")
            << QString("end code=-1 released=0 loop=1");
        QTest::newRow("pvalloc, 1 MiB") << QStringList{"pvalloc", "1048576"}
            << QString("运行时出错!\\\\n\\\\n错误信息：分配 1048576 字节内存失败!")
            << QString("end code=-1 released=0 loop=1");
        QTest::newRow("toolkit request") << QStringList{"alloc-qt", "2097152"}
            << QString("运行时出错!\\\\n\\\\n错误信息：分配 (2097\\d{3}|2[1-9]\\d{5}) 字节内存失败!")
            << QString("end code=-1 released=0 loop=1");
        QTest::newRow("core request in a handler") << QStringList{"alloc-core"}
            << QString("运行时出错!\\\\n\\\\n错误信息：分配 [1-9]\\d* 字节内存失败!")
            << QString("end code=-1 released=0 loop=1");
        // Another thread's refusal: the box comes from the user-interface thread.
        QTest::newRow("another thread's request") << QStringList{"thread", "5000000"}
            << QString("运行时出错!\\\\n\\\\n错误信息：分配 5000000 字节内存失败!")
            << QString("end code=-1 released=0 loop=1");
        // Requests nothing can meet: the box at once, from the reporting process started at
        // start-up; the program ends right after OK, without its own end step.
        QTest::newRow("a request nothing can meet") << QStringList{"at-once", "3000000"}
            << QString("运行时出错!\\\\n\\\\n错误信息：分配 3000000 字节内存失败!") << QString();
        QTest::newRow("another thread's request nothing can meet") << QStringList{"thread-at-once", "5000000"}
            << QString("运行时出错!\\\\n\\\\n错误信息：分配 5000000 字节内存失败!") << QString();
        // No request was refused: there is no size to name, and no stale one.
        QTest::newRow("std::bad_alloc without a refusal") << QStringList{"bad-alloc"}
            << QString("运行时出错!\\\\n") << QString("end code=-1 released=0 loop=1");
        QTest::newRow("error code") << QStringList{"error-code"}
            << QString("运行时出错!\\\\n\\\\n错误代码：1\\\\n\\\\n错误信息：数组成员引用下标超出定义范围")
            << QString("end code=-1 released=0 loop=1");
        QTest::newRow("window cannot be built") << QStringList{"window-fail"}
            << QString("运行时出错!\\\\n\\\\n错误信息：载入启动窗口失败")
            << QString("end code=-1 released=0 loop=0");
    }
    void errorBox() {
        QFETCH(QStringList, args);
        QFETCH(QString, text);
        QFETCH(QString, end);
        const Run r = RunHost(args);
        QCOMPARE(r.exitCode, 255);  // -1 as the process exit status
        QCOMPARE(r.value("title"), QString("错误"));
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(text));
        QVERIFY2(pattern.match(r.value("text")).hasMatch(), qPrintable(r.value("text")));
        QCOMPARE(r.value("icon"), QString("critical"));
        QCOMPARE(r.value("buttons"), QString("OK:1"));
        QCOMPARE(r.value("parent"), QString("none"));
        QCOMPARE(r.value("modal"), QString("0"));  // the window stays usable
        QCOMPARE(r.lines.filter("title=").size(), 1);
        if (end.isEmpty()) {
            QCOMPARE(r.endLine(), QString());
            return;
        }
        if (args.first() != "window-fail") QCOMPARE(r.value("handler-ran"), QString("0"));
        QCOMPARE(r.endLine(), end);
    }
};

QTEST_GUILESS_MAIN(ErrorBoxTest)
#include "error_box_test.moc"
