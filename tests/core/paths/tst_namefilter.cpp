/*
 * Checks how a filter text is cut into terms and how those terms accept or refuse the last name of
 * a path. The text is split at ';' outside quotes; a quoted term has to equal the whole name, a
 * term with wildcards has to cover the whole name, and a bare term needs its words to occur in it
 * in order. A text without terms and a malformed text both give a null filter that lets paths
 * through, so the malformed flag is what tells the two apart.
 */
#include "core/paths/namefilter.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"
#include "core/paths/patternsplitter.h"

#include "testmain.h"

using OB::NameFilter;
using OB::Path;
using OB::PatternSplitter;

class TestNameFilter : public QObject
{
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<bool>("malformed");

        const QStringList none;
        QTest::newRow("empty") << "" << none << false;
        QTest::newRow("blanks and separators") << " ; ;;\t " << none << false;
        QTest::newRow("two terms") << "*.txt; *.doc" << QStringList{"*.txt", "*.doc"} << false;
        QTest::newRow("blank inside a term") << "*.txt *.doc" << QStringList{"*.txt *.doc"} << false;
        // Blanks are dropped at the two ends of a term but kept inside it, so the double blank in
        // "my  report" survives.
        QTest::newRow("blanks at the ends dropped") << "  my  report  ;x " << QStringList{"my  report", "x"} << false;
        QTest::newRow("other white space at the ends") << "\ta\u00A0\u2003;b\n" << QStringList{"a", "b"} << false;
        QTest::newRow("trailing separator") << "a;b;" << QStringList{"a", "b"} << false;
        // The quotes stay in the term because they carry meaning later: "report.txt" in quotes is
        // an exact name, without them it is a search inside the name.
        QTest::newRow("quoted keeps quotes") << "\"a b\";c" << QStringList{"\"a b\"", "c"} << false;
        QTest::newRow("blanks after closing quote") << "\"a\"  ; c" << QStringList{"\"a\"", "c"} << false;
        QTest::newRow("separator inside quotes") << "\"a;b\"" << QStringList{"\"a;b\""} << false;
        QTest::newRow("leading blanks inside quotes") << "\" a \"" << QStringList{"\" a \""} << false;
        QTest::newRow("empty quotes") << "\"\"" << QStringList{"\"\""} << false;
        // One bad term spoils the whole text: the valid "a" before the open quote is not returned
        // either.
        QTest::newRow("quote never closed") << "a; \"abc" << none << true;
        QTest::newRow("quote inside unquoted term") << "ab\"c\"" << none << true;
        QTest::newRow("quote after blank in term") << "ab \"c\"" << none << true;
        QTest::newRow("letter after closing quote") << "\"a\"b" << none << true;
        QTest::newRow("letter after closing quote and blank") << "\"a\" b" << none << true;
        QTest::newRow("two quoted terms without separator") << "\"a\" \"b\"" << none << true;
    }

    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QFETCH(bool, malformed);
        PatternSplitter splitter(text);
        // A malformed text and a blank one both give an empty list here, so the list has to be
        // read together with the flag.
        QCOMPARE(splitter.split(), terms);
        QCOMPARE(splitter.isMalformed(), malformed);
    }

    // The pattern is held against the last name, not the whole path: "[ab]*" accepts "/d/beta",
    // which as a whole starts with '/'.
    void match_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("path");  // a trailing '/' makes a folder
        QTest::addColumn<bool>("matches");

        QTest::newRow("two terms, first") << "*.txt; *.doc" << false << "/d/a.txt" << true;
        QTest::newRow("two terms, second") << "*.txt; *.doc" << false << "/d/b.DOC" << true;
        QTest::newRow("two terms, neither") << "*.txt; *.doc" << false << "/d/c.pdf" << false;
        // A blank does not separate terms. This is one wildcard term that wants ".txt " in the
        // middle and ".doc" at the end, as the next row has it.
        QTest::newRow("one term with blank, plain name") << "*.txt *.doc" << false << "/d/a.txt" << false;
        QTest::newRow("one term with blank, blank name") << "*.txt *.doc" << false << "/d/a.txt b.doc" << true;
        QTest::newRow("contains, case ignored") << "report" << false << "/d/Annual Report.pdf" << true;
        QTest::newRow("contains, case kept") << "report" << true << "/d/Annual Report.pdf" << false;
        // The blank in a bare term leaves room for other text: "my", then " old ", then "report".
        QTest::newRow("contains words in order") << "my report" << false << "/d/my old report" << true;
        QTest::newRow("contains words out of order") << "my report" << false << "/d/report of my" << false;
        QTest::newRow("quoted exact") << "\"report.txt\"" << false << "/d/Report.TXT" << true;
        QTest::newRow("quoted exact, case kept") << "\"report.txt\"" << true << "/d/Report.TXT" << false;
        QTest::newRow("quoted is not contains") << "\"report.txt\"" << false << "/d/old report.txt" << false;
        QTest::newRow("quoted with blanks") << "\"my file.doc\"" << false << "/d/my file.doc" << true;
        QTest::newRow("question mark") << "a?c" << false << "/d/abc" << true;
        QTest::newRow("question mark is whole name") << "a?c" << false << "/d/xabc" << false;
        QTest::newRow("set") << "[ab]*" << false << "/d/beta" << true;
        QTest::newRow("set excludes") << "[ab]*" << false << "/d/gamma" << false;
        // A final '.' asks for a file without extension. "Makefile" passes though it holds no dot
        // and "abc." passes with its dot at the end, while "a.txt" and ".bashrc" fail, as does the
        // folder "src".
        QTest::newRow("no extension: file") << "*." << false << "/d/Makefile" << true;
        QTest::newRow("no extension: folder") << "*." << false << "/d/src/" << false;
        QTest::newRow("no extension: with extension") << "*." << false << "/d/a.txt" << false;
        QTest::newRow("any: file without extension") << "*.*" << false << "/d/Makefile" << true;
        QTest::newRow("any: folder") << "*.*" << false << "/d/src/" << true;
        QTest::newRow("no extension: dot inside name") << "*." << false << "/d/.bashrc" << false;
        QTest::newRow("no extension: name ending in dot") << "*." << false << "/d/abc." << true;
        QTest::newRow("no extension: prefix") << "Make*." << false << "/d/Makefile" << true;
        // Terms that do not end in '.' see the name of a file without
        // extension as it is.
        QTest::newRow("quoted name without extension") << "\"README\"" << false << "/d/README" << true;
        QTest::newRow("suffix of name without extension") << "*e" << false << "/d/Makefile" << true;
        // If the name were seen as "abc." here, '?' would take the dot and the row would match.
        QTest::newRow("question mark does not stand for the dot") << "abc?" << false << "/d/abc" << false;
        // The ".*" at the end may stand for nothing at all, which is also why "*.*" accepts
        // "Makefile" and folders.
        QTest::newRow("name.* finds name") << "name.*" << false << "/d/name" << true;
        QTest::newRow("name.* finds name.txt") << "name.*" << false << "/d/name.txt" << true;
        QTest::newRow("doubled stars") << "a***b" << false << "/d/axxb" << true;
        QTest::newRow("empty quotes match nothing") << "\"\"" << false << "/d/a" << false;
        // The name ends in a newline, which '.' in a regular expression does not match by default,
        // so '*' has to cover more than that.
        QTest::newRow("wildcard name chars") << "*" << false << "/d/-x *?\"\n" << true;
        // As a regular expression the dot would accept the 'b' of "abc"; the row fails because the
        // dot is taken literally.
        QTest::newRow("regex chars are literal") << "a.c" << false << "/d/abc" << false;
        QTest::newRow("regex chars are literal, match") << "(a)+" << false << "/d/x(a)+y" << true;
        QTest::newRow("blank-only term list is null") << " ; ; " << false << "/d/a" << true;
        QTest::newRow("malformed matches all") << "\"a" << false << "/d/zzz" << true;
        QTest::newRow("archived item") << "*.txt" << false << "/d/a.zip/in/x.txt" << true;
        // Names whose bytes are not UTF-8 are matched like any other.
        const QString raw = OB::FileNameCodec::decode(QByteArrayLiteral("/d/bad-\xff\xfe-name.txt"));
        QTest::newRow("not utf-8, star") << "*" << false << raw << true;
        QTest::newRow("not utf-8, extension") << "*.txt" << true << raw << true;
        QTest::newRow("not utf-8, other extension") << "*.doc" << true << raw << false;
    }

    void match()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, path);
        QFETCH(bool, matches);
        const NameFilter filter(pattern, caseSensitive);
        // Path reads the folder flag from a trailing '/', which the "*." rows depend on.
        QCOMPARE(filter.hasMatch(Path(path)), matches);
    }

    void nullAndMalformed_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<bool>("malformed");

        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("blanks and separators") << " ;\t; " << true << false;
        QTest::newRow("terms") << "*.txt; a" << false << false;
        // Empty quotes are a term that matches nothing, the opposite of an empty text, which has
        // no term and matches everything.
        QTest::newRow("empty quotes are a term") << "\"\"" << false << false;
        QTest::newRow("open quote") << "\"abc" << true << true;
        QTest::newRow("quote in term") << "a\"b" << true << true;
        QTest::newRow("text after quote") << "\"a\"x" << true << true;
        // A set that is never closed compiles to no expression; the whole
        // pattern is refused rather than one term silently matching nothing.
        QTest::newRow("unclosed set") << "*.txt; a[b" << true << true;
        QTest::newRow("closed set") << "a[b]" << false << false;
    }

    void nullAndMalformed()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, isNull);
        QFETCH(bool, malformed);
        const NameFilter filter(pattern, false);
        QCOMPARE(filter.isNull(), isNull);
        QCOMPARE(filter.isMalformed(), malformed);
        // The malformed rows come through here too: a refused pattern hides nothing.
        if (isNull)
            QVERIFY(filter.hasMatch(Path(QStringLiteral("/any/thing.bin"))));
    }

    // A filter built without a pattern behaves like one built from an empty text: null, not
    // malformed, and accepting.
    void defaultIsNull()
    {
        const NameFilter filter;
        QVERIFY(filter.isNull());
        QVERIFY(!filter.isMalformed());
        QVERIFY(filter.hasMatch(Path(QStringLiteral("/x"))));
    }
};

OB_TEST_MAIN(TestNameFilter)
#include "tst_namefilter.moc"
