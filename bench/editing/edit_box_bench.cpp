// Times the edit box on large texts and their hex listings, the way the main
// window drives it: replace or append the content, then keys a user presses.
//
//   edit_box_bench [bytes...] [--pieces-up-to N] [--paste-only]
//
// Each figure includes painting the result (into a pixmap, which paints
// even where the platform shows nothing). Peak memory is the process's
// peak resident size, so run one size per process to read it per size.
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "qt/edit_box.h"
#include "window/listing_wrap.h"

namespace {

// Mixed ASCII and Chinese lines until `bytes` bytes in a double-byte code page.
QString MakeText(qsizetype bytes) {
    static const QString kLines[] = {
        QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789.\r\n"),
        QStringLiteral("十六进制转换工具，文本与字节互相转换。\r\n"),
        QStringLiteral("Mixed 中文 and ASCII: 编辑框 shows 按钮 text, 状态条 too.\r\n"),
    };
    QString s;
    s.reserve(bytes);
    qsizetype used = 0;
    for (int i = 0; used < bytes; ++i) {
        for (QChar c : kLines[i % 3]) {
            const int size = c.unicode() < 0x80 ? 1 : 2;
            if (used + size > bytes) {
                if (used < bytes) { s += QLatin1Char('.'); ++used; }
                break;
            }
            s += c;
            used += size;
        }
    }
    return s;
}

// Two digits and a space per byte; Chinese characters stand for two bytes.
QString MakeListing(const QString& text) {
    static const char kHex[] = "0123456789ABCDEF";
    QString s;
    s.reserve(text.size() * 6);
    auto put = [&](unsigned b) {
        s += QLatin1Char(kHex[b >> 4]);
        s += QLatin1Char(kHex[b & 15]);
        s += QLatin1Char(' ');
    };
    for (QChar c : text) {
        const unsigned u = c.unicode();
        if (u < 0x80) {
            put(u);
        } else {
            put(0x80 | ((u >> 8) & 0x7F));
            put(0x80 | (u & 0x7F));
        }
    }
    return s;
}

// CPU time of the whole process so far, user and system.
double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

long PeakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

struct Bench {
    marvek::EditBox* box;

    double timeMs(const std::function<void()>& step) {
        QElapsedTimer t;
        t.start();
        step();
        QCoreApplication::processEvents();
        box->grab();
        return t.nsecsElapsed() / 1e6;
    }
    double key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return timeMs([&] { QTest::keyClick(box, Qt::Key(key), mods); });
    }
    void report(const char* what, double ms) { std::printf("  %-34s %10.2f ms\n", what, ms); std::fflush(stdout); }
};

// What a user does with a large text: paste it over what is there, type,
// undo and redo, and leave the box alone while it has the focus.
void RunPaste(marvek::EditBox* box, Bench& b, const QString& pasted, const char* what) {
    std::printf(" %s, %lld chars\n", what, static_cast<long long>(pasted.size()));
    // As typed: the last line has no break after it.
    box->setText(QStringLiteral("some text typed before\r\n").repeated(20) + QStringLiteral("the last line"));
    QCoreApplication::processEvents();
    box->grab();
    QString onClipboard = pasted;
    onClipboard.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QGuiApplication::clipboard()->setText(onClipboard);
    b.report("Ctrl+A", b.key(Qt::Key_A, Qt::ControlModifier));
    if (box->selectionEnd() - box->selectionStart() != box->text().size()) std::printf("  Ctrl+A did not select all\n");
    b.report("Ctrl+V replacing it, until painted", b.key(Qt::Key_V, Qt::ControlModifier));
    {
        // What a fresh wrap of the same text gives, to show whether the paste
        // left the lines right.
        marvek::EditBox fresh(box->parentWidget());
        fresh.setWrapRule(marvek::WrapRuleOf(marvek::Box::编辑框2));
        fresh.setGeometry(box->geometry());
        fresh.setText(box->text());
        std::printf("  %-34s %10lld (fresh wrap %lld), caret %s\n", "lines after the paste",
                    static_cast<long long>(box->lineCount()), static_cast<long long>(fresh.lineCount()),
                    box->isCaretInView() ? "in view" : "NOT in view");
    }
    b.report("type a character after it", b.key(Qt::Key_X));
    b.report("Ctrl+Home, type a character", b.timeMs([&] {
                 QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
                 QTest::keyClick(box, Qt::Key_Y);
             }));
    box->setSelection(box->text().size() / 2, 0);
    QCoreApplication::processEvents();
    box->grab();
    b.report("type a character in the middle", b.key(Qt::Key_Z));
    QElapsedTimer paints;
    paints.start();
    for (int i = 0; i < 20; ++i) box->grab();
    b.report("one paint (mean of 20)", paints.nsecsElapsed() / 20e6);
    // Undo the three keys, then the paste, and redo the paste.
    for (int i = 0; i < 3; ++i) QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    b.report("Ctrl+Z undoing the paste", b.key(Qt::Key_Z, Qt::ControlModifier));
    b.report("Ctrl+Y redoing the paste", b.key(Qt::Key_Y, Qt::ControlModifier));
    // Whatever is left to do runs now; afterwards the box must be idle.
    for (int second = 1; second <= 2; ++second) {
        const double cpu = CpuMs();
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
        char label[64];
        std::snprintf(label, sizeof label, "CPU in idle second %d", second);
        b.report(label, CpuMs() - cpu);
    }
}

void Run(qsizetype bytes, qsizetype piecesUpTo, bool pasteOnly) {
    QWidget window;
    window.resize(416, 552);
    auto* box = new marvek::EditBox(&window);
    // It holds texts and listings, wrapped as the window wraps its listing's box.
    box->setWrapRule(marvek::WrapRuleOf(marvek::Box::编辑框2));
    box->setGeometry(2, 177, 400, 150);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    QCoreApplication::processEvents();
    Bench b{box};

    const QString text = MakeText(bytes);
    const QString listing = MakeListing(text);
    std::printf("%lld bytes: text %lld chars, listing %lld chars\n", static_cast<long long>(bytes),
                static_cast<long long>(text.size()), static_cast<long long>(listing.size()));
    RunPaste(box, b, text, "paste a multi-line text");
    QString oneLine = text;
    oneLine.remove(QLatin1String("\r\n"));
    RunPaste(box, b, oneLine, "paste it as a single line");
    if (pasteOnly) return;

    // The window hands over a text it made for the call and then drops it.
    auto fresh = [](const QString& s) { return QString(s.constData(), s.size()); };
    QString handed = fresh(text);
    b.report("set text + paint", b.timeMs([&] { box->setText(std::exchange(handed, QString())); }));
    handed = fresh(listing);
    b.report("set listing + paint", b.timeMs([&] { box->setText(std::exchange(handed, QString())); }));
    b.report("set empty, append listing + paint", b.timeMs([&] {
                 box->setText(QString());
                 box->appendText(listing);
             }));
    if (listing.size() / 3 <= piecesUpTo) {
        b.report("append listing in 3-char pieces", b.timeMs([&] {
                     box->setText(QString());
                     for (qsizetype i = 0; i < listing.size(); i += 3) box->appendText(listing.mid(i, 3));
                 }));
    } else {
        std::printf("  %-34s %10s\n", "append listing in 3-char pieces", "skipped");
    }
    b.report("read back text()", b.timeMs([&] { volatile qsizetype n = box->text().size(); (void)n; }));
    b.report("Ctrl+Home", b.key(Qt::Key_Home, Qt::ControlModifier));
    b.report("Page Down", b.key(Qt::Key_PageDown));
    b.report("Ctrl+End", b.key(Qt::Key_End, Qt::ControlModifier));
    b.report("type a character at the end", b.key(Qt::Key_A));
    b.report("Backspace at the end", b.key(Qt::Key_Backspace));
    b.report("Ctrl+Home again", b.key(Qt::Key_Home, Qt::ControlModifier));
    b.report("type a character at the start", b.key(Qt::Key_A));
    box->setSelection(listing.size() / 2, 0);
    QCoreApplication::processEvents();
    box->grab();
    b.report("type a character in the middle", b.key(Qt::Key_B));
    b.report("Backspace in the middle", b.key(Qt::Key_Backspace));
    b.report("Enter in the middle", b.key(Qt::Key_Return));
    b.report("Page Down in the middle", b.key(Qt::Key_PageDown));
    b.report("Shift+Ctrl+End (select to end)", b.key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier));
    b.report("undo", b.key(Qt::Key_Z, Qt::ControlModifier));

    // Equal words fill every line alike, so one more character at the start
    // moves every later wrap point: the worst case for re-wrapping.
    handed = QString("41 ").repeated(listing.size() / 3);
    b.report("set equal-word listing + paint", b.timeMs([&] { box->setText(std::exchange(handed, QString())); }));
    b.report("type a character at its start", b.key(Qt::Key_X));
    b.report("at once Ctrl+End", b.key(Qt::Key_End, Qt::ControlModifier));
    b.report("Ctrl+Home", b.key(Qt::Key_Home, Qt::ControlModifier));
    b.report("type another character there", b.key(Qt::Key_X));
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 500) QCoreApplication::processEvents();
    b.report("after 0.5 s of idle time, Ctrl+End", b.key(Qt::Key_End, Qt::ControlModifier));
    std::printf("  %-34s %10ld MiB\n", "peak resident memory", PeakRssMiB());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<qsizetype> sizes;
    qsizetype piecesUpTo = 1 << 20;
    bool pasteOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--pieces-up-to" && i + 1 < argc) {
            piecesUpTo = std::atoll(argv[++i]);
        } else if (QByteArray(argv[i]) == "--paste-only") {
            pasteOnly = true;
        } else {
            sizes.push_back(std::atoll(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {20000, 1 << 20, 10 << 20};
    std::printf("platform %s, font %s %gpt\n", qPrintable(QGuiApplication::platformName()),
                qPrintable(QApplication::font().family()), QApplication::font().pointSizeF());
    for (qsizetype n : sizes) Run(n, piecesUpTo, pasteOnly);
    return 0;
}
