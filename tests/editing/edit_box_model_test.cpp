// The editing model without a widget: change records, undo and redo of edits
// of any size, and the lines after each of them.
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "editing/edit_box_model.h"

using marvek::EditBoxLines;
using marvek::EditBoxModel;
using marvek::EditChange;
using Kind = EditBoxModel::EditKind;

namespace {

std::vector<qsizetype> Starts(const EditBoxLines& l) {
    std::vector<qsizetype> out;
    for (qsizetype i = 0; l.hasLine(i); ++i) out.push_back(l.lineStart(i));
    return out;
}

bool Same(const EditChange& c, qsizetype pos, const QString& removed, const QString& inserted) {
    return c.pos == pos && c.removed == removed && c.inserted == inserted;
}

}  // namespace

class EditBoxModelTest : public QObject {
    Q_OBJECT
private slots:
    void changesSayWhatChanged();
    void undoRedoOfAnySizeAgreesWithFreshWrap_data();
    void undoRedoOfAnySizeAgreesWithFreshWrap();
};

void EditBoxModelTest::changesSayWhatChanged() {
    EditBoxModel m;
    QVERIFY(Same(m.setText("one two"), 0, "", "one two"));
    QVERIFY(!m.canUndo());
    m.moveCaret(3, false);
    QVERIFY(Same(m.replaceSelection("x", Kind::Typing), 3, "", "x"));
    QVERIFY(Same(m.replaceSelection("y", Kind::Typing), 4, "", "y"));  // one typing step
    QVERIFY(m.select(0, 3));
    QVERIFY(Same(m.replaceSelection(QString(), Kind::Other), 0, "one", ""));
    QCOMPARE(m.text(), "xy two");
    QVERIFY(m.replaceSelection(QString(), Kind::Other).isEmpty());  // nothing to delete
    QVERIFY(Same(m.undo(), 0, "", "one"));
    QCOMPARE(m.selectedText(), "one");  // the selection comes back with it
    QVERIFY(Same(m.undo(), 3, "xy", ""));
    QCOMPARE(m.caret(), 3);
    QVERIFY(m.undo().isEmpty());
    QVERIFY(Same(m.redo(), 3, "", "xy"));
    QVERIFY(Same(m.append("!"), 9, "", "!"));
    QVERIFY(!m.canRedo() && !m.canUndo());  // appending forgets the history
    QCOMPARE(m.caret(), 10);
}

// Seeded random edits from one character to megabytes, undone and redone in
// random order: the text is always the one the history says, and the lines
// those of a fresh wrap. EDIT_BOX_MODEL_SEED=<seed> runs one seed alone.
void EditBoxModelTest::undoRedoOfAnySizeAgreesWithFreshWrap_data() {
    QTest::addColumn<quint32>("seed");
    const QByteArray only = qgetenv("EDIT_BOX_MODEL_SEED");
    if (!only.isEmpty()) {
        QTest::newRow(only.constData()) << only.toUInt();
        return;
    }
    for (quint32 seed : {11u, 12u, 13u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void EditBoxModelTest::undoRedoOfAnySizeAgreesWithFreshWrap() {
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    auto anySize = [&](qsizetype max) {
        return std::clamp<qsizetype>(qsizetype(std::exp(rng.generateDouble() * std::log(double(max)))), 1, max);
    };
    const QString unit = QString::fromUtf8("Mixed 中文 and ASCII words\r\n41 42 ");
    auto anyText = [&](qsizetype n) {
        QString s = unit.mid(rng.bounded(unit.size())).repeated(n / 8 + 2);
        s.truncate(n);
        return s;
    };
    EditBoxModel m;
    m.lines().setWrapWidth(12);
    m.setText(anyText(anySize(1 << 20)));
    std::vector<QString> before, after;  // the texts undo and redo give back
    for (int step = 0; step < 40; ++step) {
        const int how = rng.bounded(4);
        const QString was = m.text();
        QString what;
        if (how == 0 && !before.empty()) {
            what = "undo";
            m.undo();
            QCOMPARE(m.text(), before.back());
            after.push_back(was);
            before.pop_back();
        } else if (how == 1 && !after.empty()) {
            what = "redo";
            m.redo();
            QCOMPARE(m.text(), after.back());
            before.push_back(was);
            after.pop_back();
        } else {
            const qsizetype pos = rng.bounded(m.size() + 1);
            m.select(pos, pos + std::min(m.size() - pos, anySize(m.size() + 1)));
            const QString with = rng.bounded(4) == 0 ? QString() : anyText(anySize(2 << 20));
            what = QString("replace %1 at %2 by %3").arg(m.selectionEnd() - pos).arg(pos).arg(with.size());
            if (m.replaceSelection(with, Kind::Other).isEmpty()) continue;
            before.push_back(was);
            after.clear();
        }
        EditBoxLines fresh;
        fresh.setWrapWidth(12);
        fresh.setText(m.text());
        const QString where = QString("seed %1 step %2 (%3)").arg(seed).arg(step).arg(what);
        // The caret's line is exact at once, the rest once settled.
        const qsizetype line = m.caretLine();
        QVERIFY2(m.lines().lineStart(line) == fresh.lineStart(line) && m.lines().lineNext(line) == fresh.lineNext(line),
                 qPrintable(where));
        QVERIFY2(Starts(m.lines()) == Starts(fresh), qPrintable(where));
        if (m.size() > (4 << 20)) {
            m.setText(m.text().left(1 << 20));
            before.clear();
            after.clear();
        }
    }
}

QTEST_GUILESS_MAIN(EditBoxModelTest)
#include "edit_box_model_test.moc"
