/*
 * Checks the shared interface texts, looked up by number in a plain table and in a counted one.
 * Without a translator the English source text comes back, and an id outside a table or in a gap
 * of it gives a null string. A recording translator then shows what each kind of look-up passes to
 * Qt's translation system.
 */
#include "core/paths/texts.h"

#include "testmain.h"

#include <QTranslator>

using OB::Texts;

namespace {

// A translator that answers every lookup of the shared texts, so the test can
// see what context, disambiguation and count reach it.
class RecordingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        // A null string tells Qt that this translator has no answer, so texts of other contexts
        // keep their source text.
        if (qstrcmp(context, "OB::Texts") != 0)
            return QString();
        lastDisambiguationWasNull = disambiguation == nullptr;
        return QStringLiteral("[%1|%2]").arg(QString::fromUtf8(sourceText)).arg(n);
    }
    // A QTranslator with no file loaded calls itself empty, and installTranslator() returns false
    // for an empty one.
    bool isEmpty() const override { return false; }

    // Mutable because translate() is const in the base class.
    mutable bool lastDisambiguationWasNull = false;
};

}

class TestTexts : public QObject
{
    Q_OBJECT

private slots:
    void get_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNull");

        QTest::newRow("first") << 0 << "Make folder" << false;
        QTest::newRow("root") << 97 << "Root" << false;
        QTest::newRow("placeholder kept") << 110 << "Trash folder is not available on drive \"%1\"." << false;
        QTest::newRow("access denied") << 212 << "Access denied." << false;
        QTest::newRow("quoted program") << 213 << "\"%1\" failed to start." << false;
        QTest::newRow("last") << 247 << "Clone" << false;
        QTest::newRow("gap 138") << 138 << "" << true;
        QTest::newRow("gap 206") << 206 << "" << true;
        QTest::newRow("gap 229") << 229 << "" << true;
        QTest::newRow("above table") << 248 << "" << true;
        QTest::newRow("negative") << -1 << "" << true;
    }

    void get()
    {
        QFETCH(int, id);
        const QString text = Texts::get(Texts::Id(id));
        QTEST(text, "text");
        // Checked apart from the text, because QString compares a null string equal to an empty
        // one.
        QTEST(text.isNull(), "isNull");
    }

    void getN_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");

        // Without a translation there are no plural forms, so a count of 1 still reads "item(s)".
        QTest::newRow("items") << 0 << 1 << "1 item(s)";
        QTest::newRow("files") << 1 << 3 << "3 file(s)";
        QTest::newRow("folders") << 2 << 0 << "0 folder(s)";
        QTest::newRow("symlinks") << 3 << 12 << "12 symlink(s)";
        QTest::newRow("searched") << 4 << 1000 << "Searched 1000 item(s).";
    }

    void getN()
    {
        QFETCH(int, id);
        QFETCH(int, n);
        QTEST(Texts::getN(Texts::IdN(id), n), "text");
    }

    void getNOutOfRange()
    {
        QVERIFY(Texts::getN(Texts::IdN(5), 2).isNull());
        QVERIFY(Texts::getN(Texts::IdN(-1), 2).isNull());
    }

    // Texts are looked up at every call, so an installed translation shows at once.
    void followsInstalledTranslation()
    {
        RecordingTranslator tr;
        QVERIFY(QCoreApplication::installTranslator(&tr));
        // -1 is what Qt passes for a text without a count.
        QCOMPARE(Texts::get(Texts::Id::Root), QStringLiteral("[Root|-1]"));
        QVERIFY(tr.lastDisambiguationWasNull);
        // Qt fills in the number after the translator has answered, hence the 2 inside the source
        // text as well as after the bar.
        QCOMPARE(Texts::getN(Texts::IdN::Files, 2), QStringLiteral("[2 file(s)|2]"));
        QVERIFY(!tr.lastDisambiguationWasNull);
        QVERIFY(QCoreApplication::removeTranslator(&tr));
        QCOMPARE(Texts::get(Texts::Id::Root), QStringLiteral("Root"));
    }
};

OB_TEST_MAIN(TestTexts)
#include "tst_texts.moc"
