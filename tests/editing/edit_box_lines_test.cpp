// Wrapping of the edit box's text into visual lines, without a widget.
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "editing/edit_box_lines.h"

using marvek::EditBoxLines;

namespace {

// The lines as strings, breaks included, so a failure shows where it wrapped.
QStringList Lines(const EditBoxLines& l) {
    QStringList out;
    for (qsizetype i = 0; i < l.lineCount(); ++i) out << l.text().mid(l.lineStart(i), l.lineNext(i) - l.lineStart(i));
    return out;
}

std::vector<qsizetype> Starts(const EditBoxLines& l) {
    std::vector<qsizetype> out;
    for (qsizetype i = 0; i < l.lineCount(); ++i) out.push_back(l.lineStart(i));
    return out;
}

// Without a font each character is one unit wide, so widths are counts.
EditBoxLines Wrapped(const QString& text, qreal width) {
    EditBoxLines l;
    l.setWrapWidth(width);
    l.setText(text);
    return l;
}

}  // namespace

class EditBoxLinesTest : public QObject {
    Q_OBJECT
private slots:
    void wrap_data();
    void wrap();
    void lineEndsExcludeBreaks();
    void editsAgreeWithFreshWrap_data();
    void editsAgreeWithFreshWrap();
    void appendsAgreeWithOneWrap();
    void largeEditsAgreeWithFreshWrap_data();
    void largeEditsAgreeWithFreshWrap();
};

void EditBoxLinesTest::wrap_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << 5.0 << QStringList{""};
    QTest::newRow("fits") << "abc" << 5.0 << QStringList{"abc"};
    QTest::newRow("at spaces") << "aaa bbb ccc" << 7.0 << QStringList{"aaa bbb ", "ccc"};
    QTest::newRow("spaces hang past the edge") << "aaaa    b" << 4.0 << QStringList{"aaaa    ", "b"};
    QTest::newRow("run without spaces") << "abcdefghij" << 4.0 << QStringList{"abcd", "efgh", "ij"};
    QTest::newRow("word then long run") << "ab cdefghijkl" << 5.0 << QStringList{"ab ", "cdefg", "hijkl"};
    QTest::newRow("listing") << "41 42 D6 D0 " << 6.0 << QStringList{"41 42 ", "D6 D0 "};
    QTest::newRow("crlf") << "ab\r\ncd" << 9.0 << QStringList{"ab\r\n", "cd"};
    QTest::newRow("trailing crlf") << "ab\r\n" << 9.0 << QStringList{"ab\r\n", ""};
    QTest::newRow("empty lines") << "\r\n\r\n" << 9.0 << QStringList{"\r\n", "\r\n", ""};
    QTest::newRow("lone lf and cr") << "a\nb\rc" << 9.0 << QStringList{"a\n", "b\r", "c"};
    QTest::newRow("cr then crlf") << "a\r\r\nb" << 9.0 << QStringList{"a\r", "\r\n", "b"};
    QTest::newRow("one unit per line at least") << "abc" << 0.0 << QStringList{"a", "b", "c"};
    QTest::newRow("surrogate pair kept whole") << QString::fromUtf8("a😀b") << 2.0
                                               << QStringList{QString::fromUtf8("a😀"), "b"};
    QTest::newRow("a line holds a bounded number of units")
        << QString(EditBoxLines::kMaxLineUnits + 5, QLatin1Char(' ')) + "ab" << 9.0
        << QStringList{QString(EditBoxLines::kMaxLineUnits, QLatin1Char(' ')), "     ab"};
    QTest::newRow("ideographs fill the line") << QString::fromUtf8("abc 中文中文中文") << 6.0
                                              << QStringList{QString::fromUtf8("abc 中文"), QString::fromUtf8("中文中文")};
}

void EditBoxLinesTest::wrap() {
    QFETCH(QString, text);
    QFETCH(qreal, width);
    QFETCH(QStringList, lines);
    QCOMPARE(Lines(Wrapped(text, width)), lines);
}

void EditBoxLinesTest::lineEndsExcludeBreaks() {
    const EditBoxLines l = Wrapped("ab\r\ncd\nef\rgh ij", 3.0);
    const QList<qsizetype> ends{2, 6, 9, 13, 15};
    QCOMPARE(l.lineCount(), ends.size());
    for (int i = 0; i < ends.size(); ++i) QCOMPARE(l.lineEnd(i), ends[i]);
    QVERIFY(l.endsWithBreak(0));
    QVERIFY(!l.endsWithBreak(3));
    // A position where a line wraps belongs to the next line, or upstream to this one.
    QCOMPARE(l.lineAt(13), 4);
    QCOMPARE(l.lineAt(13, true), 3);
    QCOMPARE(l.lineAt(4, true), 1);  // after a hard break there is no upstream
}

// Random edits, incremental re-wrapping and lazy settling must give exactly
// the lines that wrapping the final text from scratch gives.
void EditBoxLinesTest::editsAgreeWithFreshWrap_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qreal>("width");  // 0: chosen at random
    QTest::newRow("mixed") << QString() << 1u << 0.0;
    QTest::newRow("mixed, other seed") << QString() << 77u << 0.0;
    // Equal words filling each line exactly: an edit shifts every later line,
    // far beyond what one keystroke re-wraps at once.
    QTest::newRow("equal words") << QString("41 ").repeated(20000) << 5u << 11.0;
    QTest::newRow("one long run") << QString("4142").repeated(8000) << 9u << 0.0;
}

void EditBoxLinesTest::editsAgreeWithFreshWrap() {
    QFETCH(QString, base);
    QFETCH(quint32, seed);
    QFETCH(qreal, width);
    QRandomGenerator rng(seed);
    const QStringList pieces{"a", "bb", " ", "  ", "\r\n", "\r", "\n", QString::fromUtf8("中文"), QString::fromUtf8("😀"),
                             "word ", "41 42 ", QString("x").repeated(40)};
    auto randomText = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += pieces[rng.bounded(pieces.size())];
        return s;
    };
    EditBoxLines l;
    l.setWrapWidth(width > 0 ? width : 10 + rng.bounded(20));
    l.setText(base.isEmpty() ? randomText(300) : base);
    l.lineCount();
    for (int step = 0; step < 120; ++step) {
        const qsizetype size = l.size();
        const qsizetype pos = rng.bounded(int(size + 1));
        const qsizetype length = rng.bounded(int(std::min<qsizetype>(size - pos, 30) + 1));
        const int how = rng.bounded(4);
        if (how == 0) {
            l.append(randomText(1 + rng.bounded(3)));
        } else {
            l.replace(pos, length, how == 1 ? QString() : randomText(1 + rng.bounded(4)));
        }
        if (rng.bounded(3) == 0) l.settle(rng.bounded(50));

        EditBoxLines fresh;
        fresh.setWrapWidth(l.wrapWidth());
        fresh.setText(l.text());
        // Asked-for lines are exact before settling is done ...
        const qsizetype probe = rng.bounded(int(l.size() + 1));
        QVERIFY2(l.lineStart(l.lineAt(probe)) == fresh.lineStart(fresh.lineAt(probe)),
                 qPrintable(QString("seed %1 step %2 pos %3").arg(seed).arg(step).arg(probe)));
        // ... and all of them once it is.
        l.settle(-1);
        QVERIFY(l.isSettled());
        QVERIFY2(Starts(l) == Starts(fresh), qPrintable(QString("seed %1 step %2").arg(seed).arg(step)));
    }
}

void EditBoxLinesTest::appendsAgreeWithOneWrap() {
    const QString listing = QString("41 42 D6 D0 \r\n").repeated(300);
    EditBoxLines pieces;
    pieces.setWrapWidth(17);
    pieces.lineCount();  // wrapped, so appends take the incremental path
    for (qsizetype i = 0; i < listing.size(); i += 3) {
        pieces.append(listing.mid(i, 3));
        if (i % 97 == 0) pieces.lineCount();
    }
    QCOMPARE(pieces.text(), listing);
    QCOMPARE(Starts(pieces), Starts(Wrapped(listing, 17)));
}

// Edits of any size, from one character to megabytes, at random places, some
// of them while earlier ones are still being settled: what a reader of the
// lines sees must always be a fresh wrap of the text. A failure names its seed;
// EDIT_BOX_LINES_SEED=<seed> runs that seed alone.
void EditBoxLinesTest::largeEditsAgreeWithFreshWrap_data() {
    QTest::addColumn<quint32>("seed");
    const QByteArray only = qgetenv("EDIT_BOX_LINES_SEED");
    if (!only.isEmpty()) {
        QTest::newRow(only.constData()) << only.toUInt();
        return;
    }
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void EditBoxLinesTest::largeEditsAgreeWithFreshWrap() {
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    // Sizes spread evenly over their magnitude, from 1 to `max`.
    auto anySize = [&](qsizetype max) {
        const double e = rng.generateDouble() * std::log(double(max));
        return std::clamp<qsizetype>(qsizetype(std::exp(e)), 1, max);
    };
    const QStringList pieces{"a", "bb", " ", "\r\n", "\r", "\n", QString::fromUtf8("中文"), QString::fromUtf8("😀"),
                             "word ", "41 ", "41 42 ", QString("x").repeated(50)};
    // A text of `n` code units: a random stretch repeated, or equal words,
    // which shift every later wrap point when something before them changes.
    auto anyText = [&](qsizetype n) {
        QString unit;
        if (rng.bounded(3) == 0) {
            unit = QStringLiteral("41 ");
        } else {
            const int count = 1 + rng.bounded(rng.bounded(2) ? 8 : 400);
            for (int i = 0; i < count; ++i) unit += pieces[rng.bounded(pieces.size())];
        }
        QString s = unit.repeated(n / unit.size() + 1);
        s.truncate(n);
        return s;
    };
    constexpr qsizetype kMax = 3 << 20;
    EditBoxLines l;
    l.setWrapWidth(9 + rng.bounded(3) * 3);  // a multiple of 3 or not: equal words may fill lines exactly
    l.setText(anyText(anySize(1 << 20)));
    l.lineCount();
    for (int step = 0; step < 40; ++step) {
        const qsizetype size = l.size();
        const int how = rng.bounded(6);
        QString what;
        if (how == 0) {
            what = QString("append");
            l.append(anyText(anySize(kMax / 4)));
        } else if (how == 1 || size == 0) {
            what = QString("replace all");
            l.replace(0, size, anyText(anySize(size > kMax / 2 ? kMax / 8 : kMax)));
        } else {
            const qsizetype pos = rng.bounded(size + 1);
            const qsizetype length = how == 2 ? 0 : std::min(size - pos, anySize(size + 1));
            const qsizetype inserted = how == 3 ? 0 : anySize(size > kMax / 2 ? kMax / 8 : kMax / 2);
            what = QString("replace %1 at %2 by %3").arg(length).arg(pos).arg(inserted);
            l.replace(pos, length, anyText(inserted));
        }
        const QString where = QString("seed %1 step %2 (%3)").arg(seed).arg(step).arg(what);
        if (rng.bounded(2)) l.settle(rng.bounded(3000));

        EditBoxLines fresh;
        fresh.setWrapWidth(l.wrapWidth());
        fresh.setText(l.text());
        // Lines that are read before settling is done, as paint, hit-testing
        // and caret movement read them, are exact already.
        for (int probes = 0; probes < 3; ++probes) {
            const qsizetype pos = rng.bounded(l.size() + 1);
            const qsizetype line = l.lineAt(pos);
            QVERIFY2(line == fresh.lineAt(pos), qPrintable(where));
            for (qsizetype i = line; i < line + 4 && i < fresh.lineCount(); ++i) {
                QVERIFY2(l.lineStart(i) == fresh.lineStart(i) && l.lineNext(i) == fresh.lineNext(i),
                         qPrintable(QString("%1, line %2").arg(where).arg(i)));
            }
        }
        // All of them once settled; a copy settles so the edits go on over an
        // unsettled model.
        EditBoxLines settled = l;
        settled.settle(-1);
        QVERIFY2(settled.isSettled(), qPrintable(where));
        QVERIFY2(Starts(settled) == Starts(fresh), qPrintable(where));
        if (l.size() > kMax) l.replace(0, l.size() - kMax, QString());
    }
}

QTEST_MAIN(EditBoxLinesTest)
#include "edit_box_lines_test.moc"
