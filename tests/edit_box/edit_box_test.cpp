/*
 * Defines a Qt test class with no test slots, which QTEST_MAIN runs from its generated main.
 */
#include <QTest>
class EditBoxTest : public QObject { Q_OBJECT };
QTEST_MAIN(EditBoxTest)
#include "edit_box_test.moc"
