// The toolkit's own words follow Marvek's language: the application loads Qt's shipped
// translations for it at start-up (qt6-translations-l10n), so a dialog or standard action the
// toolkit shows speaks as the rest of the window does.
#include <QtTest>

#include "qt/application.h"
#include "words/language.h"

using marvek::Language;

class LanguagesTest : public QObject {
    Q_OBJECT
private slots:
    void toolkitWordsInTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("selectAll");
        QTest::newRow("Japanese") << int(Language::Japanese) << "元に戻す(&U)" << "すべてを選択";
        QTest::newRow("Korean") << int(Language::Korean) << "실행 취소(&U)" << "모두 선택";
        QTest::newRow("Traditional") << int(Language::TraditionalChinese) << "復原(&U)" << "全部選擇";
        QTest::newRow("Simplified") << int(Language::SimplifiedChinese) << "撤消(&U)" << "全选";
        QTest::newRow("English") << int(Language::English) << "&Undo" << "Select All";
    }
    void toolkitWordsInTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, undo);
        QFETCH(QString, selectAll);
        int argc = 1;
        char name[] = "languages_test";
        char* argv[] = {name, nullptr};
        marvek::Application app(argc, argv);
        app.speak(static_cast<Language>(language));
        QCOMPARE(int(marvek::CurrentLanguage()), language);
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), undo);
        QCOMPARE(QCoreApplication::translate("QLineEdit", "Select All"), selectAll);
    }
};

QTEST_APPLESS_MAIN(LanguagesTest)
#include "languages_test.moc"
