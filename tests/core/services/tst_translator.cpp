/*
 * Checks that a callback given to the static Translator::install runs once straight away and again
 * for each LanguageChange event that reaches the application object, as long as both the
 * translator and the callback's owner exist. Every test creates its Translator before the first
 * install, because install is static and has no object of its own to work with. Events go out
 * through sendEvent, which delivers them before it returns, so the counts can be compared on the
 * next line.
 */
#include "core/services/translator.h"

#include "testmain.h"

#include <QEvent>
#include <QSignalSpy>
#include <QTranslator>

using OB::Translator;

namespace {

void sendLanguageChange(QObject* to)
{
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(to, &event);
}

// The toolkit installs only translators that have something to translate.
class NonEmptyTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
};

}

class TestTranslator : public QObject
{
    Q_OBJECT

private slots:
    void installRunsNowAndOnEveryChange()
    {
        Translator translator;
        int runs = 0;
        auto* widget = new QObject;
        Translator::install(widget, [&] { ++runs; });
        QCOMPARE(runs, 1);

        sendLanguageChange(qApp);
        QCOMPARE(runs, 2);
        sendLanguageChange(qApp);
        QCOMPARE(runs, 3);

        // The owner's end also ends its subscription: the event below must leave the count at 3.
        delete widget;
        sendLanguageChange(qApp);
        QCOMPARE(runs, 3);
    }

    // The toolkit sends the event when a translation is installed.
    void installingTranslationRetranslates()
    {
        Translator translator;
        int runs = 0;
        QObject widget;
        Translator::install(&widget, [&] { ++runs; });
        NonEmptyTranslator translation;
        QVERIFY(QCoreApplication::installTranslator(&translation));
        // One run from install and one from the event make 2. Removing a translator sends the
        // event as well, so the count has to be compared before that.
        QCOMPARE(runs, 2);
        QCoreApplication::removeTranslator(&translation);
    }

    void onlyTheApplicationCounts()
    {
        Translator translator;
        QSignalSpy changed(&translator, &Translator::languageChanged);
        QObject other;
        sendLanguageChange(&other);
        QCOMPARE(changed.count(), 0);
        QEvent unrelated(QEvent::FontChange);
        QCoreApplication::sendEvent(qApp, &unrelated);
        QCOMPARE(changed.count(), 0);
        sendLanguageChange(qApp);
        QCOMPARE(changed.count(), 1);
    }

    void stopsAfterDestruction()
    {
        int runs = 0;
        QObject widget;
        {
            Translator translator;
            Translator::install(&widget, [&] { ++runs; });
        }
        QVERIFY(Translator::instance() == nullptr);
        sendLanguageChange(qApp);
        QCOMPARE(runs, 1);

        // A new translator serves new installs.
        Translator again;
        Translator::install(&widget, [&] { runs += 10; });
        sendLanguageChange(qApp);
        // 1 from the first callback, then 10 from the new install and 10 from the event. Had the
        // first callback come back to life, the sum would be 22.
        QCOMPARE(runs, 21);
    }
};

OB_TEST_MAIN(TestTranslator)
#include "tst_translator.moc"
