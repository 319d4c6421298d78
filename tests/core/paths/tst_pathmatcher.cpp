/*
 * Tests two matchers that compare typed words with an item's path and an optional second text. The
 * last word is looked for in the item's name or the second text, while earlier words must occur
 * before it in the path, in the order typed. The matchers differ in the last word: one wants it at
 * the start of a word, the other accepts it anywhere. Both run on the same rows, so a row shows
 * where they part.
 */
#include "core/paths/path.h"
#include "core/paths/pathmatcher.h"

#include "testmain.h"

using OB::ContainsTermMatcher;
using OB::Path;
using OB::WordStartTermMatcher;

class TestPathMatcher : public QObject
{
    Q_OBJECT

private slots:
    void match_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path");   // empty: the null path
        QTest::addColumn<QString>("text");   // the item's second text
        QTest::addColumn<bool>("wordStart");
        QTest::addColumn<bool>("contains");

        const QString report = QStringLiteral("/home/u/projects/report.txt");
        QTest::newRow("earlier word in the path") << "proj rep" << report << "" << true << true;
        QTest::newRow("earlier word missing") << "proj rep" << "/home/u/report.txt" << "" << false << false;
        QTest::newRow("letter case ignored") << "PROJ REP" << report << "" << true << true;
        QTest::newRow("words in order") << "u proj rep" << report << "" << true << true;
        QTest::newRow("words out of order") << "proj u rep" << report << "" << false << false;
        QTest::newRow("earlier word across '/'") << "u/proj rep" << report << "" << false << false;
        QTest::newRow("blanks around words") << "  proj \t rep  " << report << "" << true << true;
        // "port" sits inside "report", so the word-start matcher refuses it. A capital after a
        // small letter, a letter after a digit and a letter after a dot do start a word, as later
        // rows show.
        QTest::newRow("inside a word") << "port" << report << "" << false << true;
        QTest::newRow("camel case word") << "rep" << "/d/AnnualReport.pdf" << "" << true << true;
        QTest::newRow("after digits") << "b" << "/d/1b.txt" << "" << true << true;
        QTest::newRow("extension is not in base name") << "txt" << report << "" << false << true;
        QTest::newRow("folder base name is its name") << "ject" << "/home/u/pro.ject/" << "" << true << true;
        QTest::newRow("second text, null path") << "doc" << "" << "My Documents" << true << true;
        QTest::newRow("second text, inside a word") << "cum" << "" << "My Documents" << false << true;
        // Earlier words are looked for in the path alone. "my" does occur in the second text, but
        // a null path cannot supply it, so both matchers refuse.
        QTest::newRow("second text with earlier word, null path") << "my doc" << "" << "My Documents" << false << false;
        QTest::newRow("second text, path holds earlier word")
            << "home doc" << "/home/u/" << "My Documents" << true << true;
        QTest::newRow("unclosed set in earlier word") << "a[b rep" << report << "" << false << false;
        QTest::newRow("wildcard in earlier word") << "p?oj rep" << report << "" << true << true;
    }

    void match()
    {
        QFETCH(QString, typed);
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(bool, wordStart);
        QFETCH(bool, contains);
        const Path item = path.isEmpty() ? Path() : Path(path);
        const WordStartTermMatcher ws(typed);
        const ContainsTermMatcher cn(typed);
        // Typed text that holds a word must not count as empty, even when nothing matches it.
        QVERIFY(!ws.isEmpty());
        QVERIFY(!cn.isEmpty());
        QCOMPARE(ws.hasMatch(item, text), wordStart);
        QCOMPARE(cn.hasMatch(item, text), contains);
    }

    void noWordIsEmpty_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("white space") << " \t\n ";
    }

    // Text made of white space alone leaves no word, and isEmpty() lets a caller tell that from a
    // word without matches.
    void noWordIsEmpty()
    {
        QFETCH(QString, typed);
        QVERIFY(WordStartTermMatcher(typed).isEmpty());
        QVERIFY(ContainsTermMatcher(typed).isEmpty());
    }
};

OB_TEST_MAIN(TestPathMatcher)
#include "tst_pathmatcher.moc"
