/*
 * Checks how new file names are made, either from a mask with stars such as "*_old.*" or from a
 * pattern with bracketed rules such as "[N]_[C:3].[E]". A RenameTerm first parses the pattern into
 * child nodes and is then evaluated for a path and an item index, which drives the counter;
 * RenameUtils::renameItems() takes a whole list of paths through both steps and returns either the
 * names or an error text. The larger tests are tables, where a _data slot fills the rows and the
 * slot of the same name runs once for each of them.
 */
#include "core/services/corepreferences.h"
#include "core/services/renameutils.h"

#include "temptree.h"
#include "testmain.h"

using OB::Path;
using OB::RenameParseResult;
using OB::RenameTerm;
using OB::RenameUtils;

namespace {

// The text is evaluated even if parsing failed, because a term keeps what it read before the
// error: "IMG_[C:3" gives "IMG_".
QString evalPattern(const QString& pattern, const Path& path, int index, RenameParseResult* result = nullptr)
{
    RenameTerm term;
    int pos = 0;
    const RenameParseResult r = term.parse(pattern, pos);
    if (result)
        *result = r;
    return term.eval(path, index);
}

}

class TestRenameUtils : public QObject
{
    Q_OBJECT

private slots:
    void validateMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("no star") << "name.txt" << true;
        QTest::newRow("one star") << "x*y" << true;
        QTest::newRow("star dot star") << "*.*" << true;
        QTest::newRow("suffix") << "*_old.*" << true;
        // Two stars need a dot between them, since one stands for the base and the other for the
        // extension. A dot before or after the pair, as in the next rows, does not help.
        QTest::newRow("two stars without dot") << "a*b*c" << false;
        QTest::newRow("two stars dot after") << "**." << false;
        QTest::newRow("two stars dot before") << ".**" << false;
        QTest::newRow("three stars") << "*.*.*" << false;
    }

    void validateMask()
    {
        QFETCH(QString, mask);
        QFETCH(bool, valid);
        QCOMPARE(RenameUtils::validateRenamePattern(mask), valid);
    }

    void applyMask_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty mask") << "Photo.JPG" << "" << "";
        // An invalid mask gives no name at all, the same as an empty one.
        QTest::newRow("invalid mask") << "Photo.JPG" << "a*b*c" << "";
        QTest::newRow("whole name") << "Photo.JPG" << "*" << "Photo.JPG";
        QTest::newRow("around") << "Photo.JPG" << "x*y" << "xPhoto.JPGy";
        QTest::newRow("suffix keeps extension") << "Photo.JPG" << "*_old.*" << "Photo_old.JPG";
        QTest::newRow("new base") << "Photo.JPG" << "new.*" << "new.JPG";
        QTest::newRow("new extension") << "Photo.JPG" << "*.png" << "Photo.png";
        QTest::newRow("literal") << "Photo.JPG" << "fixed.txt" << "fixed.txt";
        // "README" has no extension, so the mask builds "README." and the dot left at the end is
        // cut.
        QTest::newRow("no extension trailing dot cut") << "README" << "*.*" << "README";
        QTest::newRow("literal base no extension") << "README" << "a.*" << "a";
        QTest::newRow("last dot only") << "archive.tar.gz" << "*.*" << "archive.tar.gz";
        // The extension starts at the last dot: "archive.tar" is the base and "gz" the extension.
        QTest::newRow("base of double extension") << "archive.tar.gz" << "*-1.*" << "archive.tar-1.gz";
        // A leading dot does not start an extension, so ".bashrc" is all base and ".bak" is added
        // after it.
        QTest::newRow("dotfile is all base") << ".bashrc" << "*.bak" << ".bashrc.bak";
        QTest::newRow("name as string") << "my.dir" << "*_x.*" << "my_x.dir";
        QTest::newRow("one trailing dot removed") << "a" << "b.." << "b.";
    }

    void applyMask()
    {
        QFETCH(QString, name);
        QFETCH(QString, mask);
        QFETCH(QString, result);
        const QString actual = RenameUtils::applyRenamePattern(name, mask);
        QCOMPARE(actual, result);
        // QCOMPARE takes null and empty as equal, but a mask that gives no name must return a null
        // string.
        if (result.isEmpty())
            QVERIFY(actual.isNull());
    }

    void parseResults_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("position");
        // Success is code 0 with position -1. Otherwise the position is the zero-based index in
        // the whole pattern where the error stands.
        QTest::newRow("plain text") << "abc" << 0 << -1;
        QTest::newRow("empty") << "" << 0 << -1;
        QTest::newRow("rules") << "[N]_[C:3].[E]" << 0 << -1;
        QTest::newRow("nested") << "[S:_: :[L:[N]]]" << 0 << -1;
        QTest::newRow("empty parameter") << "[c::5]" << 0 << -1;
        QTest::newRow("upper-case rule") << "[U:[N]]" << 0 << -1;
        // Terms are also the parameters of rules, where a colon or a closing bracket ends them.
        // parse() therefore stops there without an error; parseExpression() is the strict form.
        QTest::newRow("a term stops at a colon") << "a:b" << 0 << -1;
        QTest::newRow("trailing backslash") << "a\\" << 0 << -1;
        QTest::newRow("character after name") << "[c3]" << 5 << 2;
        QTest::newRow("unknown rule") << "[q]" << 2 << 1;
        QTest::newRow("empty rule name") << "[]" << 2 << 1;
        // The name as a whole is unknown and is reported where it starts, at index 2, while the
        // digit in "[c3]" is reported at its own place.
        QTest::newRow("long rule name") << "x[name]" << 2 << 2;
        QTest::newRow("non-ASCII rule name") << "[\u00d1]" << 2 << 1;
        // Three parameters are the limit for this rule; index 8 is the colon that would open the
        // fourth.
        QTest::newRow("too many parameters") << "[c:1:2:3:4]" << 4 << 8;
        // A missing bracket is reported at the end of the text, here index 4, one past the last
        // character.
        QTest::newRow("no closing bracket") << "[n:1" << 3 << 4;
        QTest::newRow("end after name") << "IMG_[C" << 3 << 6;
        // Positions inside a nested rule still count from the start of the whole pattern: the "x"
        // is at index 6.
        QTest::newRow("error in parameter") << "[S:a:[x]]" << 2 << 6;
        QTest::newRow("escaped bracket is text") << "\\[q]" << 0 << -1;
    }

    void parseResults()
    {
        QFETCH(QString, pattern);
        QFETCH(int, code);
        QFETCH(int, position);
        RenameTerm term;
        int pos = 0;
        const RenameParseResult r = term.parse(pattern, pos);
        QCOMPARE(r.code, code);
        QCOMPARE(r.position, position);
        QCOMPARE(r.isOk(), code == 0);
        // The position fills the upper 32 bits and the code the lower: code 2 at position 1 packs
        // to 4294967298. The unsigned cast keeps the code from spilling into the position.
        QCOMPARE(r.packed(), (qint64(position) << 32) | quint32(code));
        // The position may lie before the end even on success, as with "a:b", where the term stops
        // at the colon.
        if (r.isOk())
            QVERIFY(pos <= pattern.size());
        QVERIFY(!RenameUtils::parseErrorMessage(r).isEmpty() || r.isOk());
    }

    // A whole expression takes all of its text: what a term would stop at
    // before the end is an error where it stands.
    void expressionParseResults_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain text") << "abc" << 0 << -1 << "";
        QTest::newRow("empty") << "" << 0 << -1 << "";
        QTest::newRow("rules") << "[N]_[S:a:b].[E]" << 0 << -1 << "";
        QTest::newRow("escaped colon and bracket") << "a\\:b\\]" << 0 << -1 << "";
        // The message counts from 1, so index 1 is shown as position 2.
        QTest::newRow("stray colon") << "a:b" << 5 << 1 << "Unexpected character at position 2.";
        QTest::newRow("stray bracket") << "a]b" << 5 << 1 << "Unexpected character at position 2.";
        QTest::newRow("stray colon after a rule") << "[N]:" << 5 << 3 << "Unexpected character at position 4.";
        QTest::newRow("stray bracket after a rule") << "[N]]x" << 5 << 3 << "Unexpected character at position 4.";
        // Both the unknown rule and the stray colon are wrong here; the one that stands first is
        // reported.
        QTest::newRow("error inside first") << "[q]:" << 2 << 1 << "Unknown rule at position 2.";
    }

    void expressionParseResults()
    {
        QFETCH(QString, pattern);
        QFETCH(int, code);
        QFETCH(int, position);
        QFETCH(QString, message);
        RenameTerm term;
        const RenameParseResult r = term.parseExpression(pattern);
        QCOMPARE(r.code, code);
        QCOMPARE(r.position, position);
        QCOMPARE(RenameUtils::parseErrorMessage(r), message);
        QString error;
        const QStringList names = RenameUtils::renameItems({Path("/a/b.txt")}, pattern, &error);
        // An empty pattern parses well but still yields no names, so an empty list alone does not
        // mean a parse error.
        QCOMPARE(names.isEmpty(), code != 0 || pattern.isEmpty());
        if (code != 0)
            QCOMPARE(error, message);
    }

    void evaluation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("first");  // index 0
        QTest::addColumn<QString>("second"); // index 1

        const QString photo = "/pics/Photo.JPG";
        // The counter takes width, start and step. With only the width given, it starts at 1 and
        // steps by 1: index 0 gives 001 and index 1 gives 002.
        QTest::newRow("name counter ext") << photo << "[N]_[C:3].[E]" << "Photo_001.JPG" << "Photo_002.JPG";
        // Start 10 and step 5: index 1 gives 10 + 1 * 5 = 15.
        QTest::newRow("counter start step") << photo << "[C:2:10:5]" << "10" << "15";
        QTest::newRow("empty width") << photo << "[c::5]" << "5" << "6";
        QTest::newRow("lower") << photo << "[L]" << "photo.jpg" << "photo.jpg";
        QTest::newRow("upper nested") << photo << "[U:[N]].[E]" << "PHOTO.JPG" << "PHOTO.JPG";
        // Positions count from 1, so three characters from the second one of "Photo" are "hot".
        QTest::newRow("slice middle") << photo << "[N:2:3]" << "hot" << "hot";
        // A single negative number takes characters from the end, a single positive one from the
        // start.
        QTest::newRow("slice end") << photo << "[N:-3]" << "oto" << "oto";
        QTest::newRow("slice start") << photo << "[N:3]" << "Pho" << "Pho";
        QTest::newRow("slice zero count") << photo << "[N:2:0]" << "ho" << "ho";
        // A negative count runs backwards: two characters ending at the fifth one are "to".
        QTest::newRow("slice backwards") << photo << "[N:5:-2]" << "to" << "to";
        QTest::newRow("slice of extension") << photo << "[E:2]" << "JP" << "JP";
        // Without a third parameter the rule works on the full name, extension included.
        QTest::newRow("substitute") << photo << "[S:o:0]" << "Ph0t0.JPG" << "Ph0t0.JPG";
        QTest::newRow("mask suffix") << photo << "*_old.*" << "Photo_old.JPG" << "Photo_old.JPG";
        QTest::newRow("mask base") << photo << "new.*" << "new.JPG" << "new.JPG";
        QTest::newRow("trailing dot") << photo << "[N]." << "Photo" << "Photo";
        QTest::newRow("escaped brackets") << photo << "Photo\\[1\\]" << "Photo[1]" << "Photo[1]";
        QTest::newRow("top-level colon") << photo << "a:b" << "a" << "a";
        QTest::newRow("rule letters any case") << photo << "[c]-[C]" << "1-1" << "2-2";
        // The innermost rule runs first: [N] gives the base, [L:...] lowers it, and the outer rule
        // replaces each underscore by a space.
        QTest::newRow("nested substitute") << "/x/my_file_name.txt" << "[S:_: :[L:[N]]]" << "my file name"
                                           << "my file name";
        QTest::newRow("parameter star is name") << photo << "[U:*]" << "PHOTO.JPG" << "PHOTO.JPG";
        // The invalid mask makes the parameter empty, but the text after the rule is still used.
        QTest::newRow("bad mask parameter") << photo << "[U:**]x" << "x" << "x";
        // For a folder, [N] is the whole name and [E] is empty, so "my.dir_x." loses its last dot.
        // The mask in the next row splits the same name at its dot, because it works on the text
        // alone.
        QTest::newRow("folder base") << "/x/my.dir/" << "[N]_x.[E]" << "my.dir_x" << "my.dir_x";
        QTest::newRow("folder mask") << "/x/my.dir/" << "*_x.*" << "my_x.dir" << "my_x.dir";
        QTest::newRow("dotfile base") << "/home/.bashrc" << "[N]|[E]" << ".bashrc|" << ".bashrc|";
        QTest::newRow("trailing backslash literal") << photo << "a\\" << "a\\" << "a\\";
        QTest::newRow("escaped backslash") << photo << "a\\\\b" << "a\\b" << "a\\b";
        QTest::newRow("counter in 64 bits") << photo << "[C:1:2147483647]" << "2147483647" << "2147483648";
        // The minus sign counts towards the width: 1 - 2 = -1 becomes "-01".
        QTest::newRow("negative step") << photo << "[C:3:1:-2]" << "001" << "-01";
        // A negative width puts the zeros on the right, so 7 becomes 700.
        QTest::newRow("right padding") << photo << "[C:-3:7]" << "700" << "800";
        QTest::newRow("start past 32 bits") << photo << "[C:1:3000000000]" << "3000000000" << "3000000001";
        QTest::newRow("step past 32 bits") << photo << "[C:1:0:3000000000]" << "0" << "3000000000";
        // The second item reaches exactly the largest signed 64-bit number and still has to pass.
        QTest::newRow("largest start") << photo << "[C:1:9223372036854775806]" << "9223372036854775806"
                                       << "9223372036854775807";
        QTest::newRow("text is no number") << photo << "[C:1:x]" << "0" << "1";
        // Numbers at the ends of the 32-bit range must be brought within the name without
        // overflowing: here the whole name, in the next row its last character.
        QTest::newRow("slice extreme from") << photo << "[N:-2147483648]" << "Photo" << "Photo";
        QTest::newRow("slice extreme count") << photo << "[N:2147483647:2147483647]" << "o" << "o";
        QTest::newRow("slice extreme negative count") << photo << "[N:2:-2147483648]" << "Ph" << "Ph";
        QTest::newRow("prefix before error") << photo << "IMG_[C:3" << "IMG_" << "IMG_";
        // The item's own name is text, never a mask.
        QTest::newRow("name holding a star") << "/x/a*b.txt" << "[N].[E]" << "a*b.txt" << "a*b.txt";
        QTest::newRow("name holding two stars") << "/x/a*b*c" << "[N]" << "a*b*c" << "a*b*c";
        QTest::newRow("name holding stars and a dot") << "/x/*.*" << "[L]" << "*.*" << "*.*";
        // The mask reaches across the rule: its first star takes the base "a*b" and its last one
        // the extension, while the star within the name is not counted.
        QTest::newRow("mask around a starred name") << "/x/a*b.txt" << "*_[C].*" << "a*b_1.txt" << "a*b_2.txt";
        // Only a dot that the pattern puts at the end is cut; one that belongs to the name stays.
        QTest::newRow("name ending in a dot") << "/x/dir./" << "[N]" << "dir." << "dir.";
        QTest::newRow("star put in by a rule") << "/x/a*b.txt" << "[U:[N]]_*" << "A*B_a*b.txt" << "A*B_a*b.txt";
        // [N] gives "a.b" and the single star the full name "a.b.c", joined without a separator.
        QTest::newRow("dot of the name is no mask dot") << "/x/a.b.c" << "[N]*" << "a.ba.b.c" << "a.ba.b.c";
        QTest::newRow("prefix before unknown rule") << photo << "a[x]b" << "a" << "a";
    }

    void evaluation()
    {
        QFETCH(QString, path);
        QFETCH(QString, pattern);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QCOMPARE(evalPattern(pattern, Path(path), 0), first);
        QCOMPARE(evalPattern(pattern, Path(path), 1), second);
    }

    // A counter that does not fit in 64 bits is refused, not wrapped or read
    // as 0.
    void counterOutOfRange_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("firstFailure"); // index; -2 for none within two items
        QTest::newRow("start too big") << "[C:1:99999999999999999999]" << 0;
        QTest::newRow("start too small") << "[C:1:-99999999999999999999]" << 0;
        QTest::newRow("step too big") << "[C:1:1:99999999999999999999]" << 0;
        // The start is the largest number that fits, so index 0 passes and index 1 is one too
        // many.
        QTest::newRow("sum overflows") << "[C:1:9223372036854775807]" << 1;
        // The step is 2 to the power of 62. Index 1 still fits, but twice the step is 2 to the
        // power of 63, one past the largest number.
        QTest::newRow("product overflows") << "[C:1:0:4611686018427387904]" << 2;
        // Index 1 gives -9223372036854775808, the smallest number there is; index 2 falls below
        // it.
        QTest::newRow("below the smallest") << "[C:1:-9223372036854775807:-1]" << 2;
        QTest::newRow("nested in a rule") << "x[U:[C:1:99999999999999999999]]" << 0;
        QTest::newRow("fits") << "[C:1:-9223372036854775807:-1]" << -2;
    }

    void counterOutOfRange()
    {
        QFETCH(QString, pattern);
        QFETCH(int, firstFailure);
        RenameTerm term;
        int pos = 0;
        QVERIFY(term.parse(pattern, pos).isOk());
        // The row that fits would overflow at a third item, so it is tried with two.
        const int items = firstFailure == -2 ? 2 : 3;
        for (int index = 0; index < items; ++index) {
            term.eval(Path("/a/b.txt"), index);
            // Once the counter has left the range it stays outside for all later items, hence the
            // comparison with the first failing index.
            QCOMPARE(term.evalFailed(), firstFailure >= 0 && index >= firstFailure);
        }

        OB::Paths paths;
        for (int index = 0; index < items; ++index)
            paths.append(Path(QStringLiteral("/a/f%1").arg(index)));
        QString error;
        const QStringList names = OB::RenameUtils::renameItems(paths, pattern, &error);
        if (firstFailure < 0) {
            QCOMPARE(names.size(), items);
            QVERIFY(error.isEmpty());
        } else {
            // One item that fails leaves the whole list empty, so a caller never gets part of the
            // names.
            QVERIFY(names.isEmpty());
            QCOMPARE(error, QStringLiteral("The counter for \"f%1\" does not fit in a number.").arg(firstFailure));
        }
    }

    void counterWidthIsClamped()
    {
        const QString wide = evalPattern("[C:2000000000]", Path("/a/b.txt"), 0);
        // The width is limited to 255 digits on either side, which keeps a huge number from
        // building a huge text.
        QCOMPARE(wide.size(), 255);
        QVERIFY(wide.endsWith("01"));
        QCOMPARE(evalPattern("[C:-1000]", Path("/a/b.txt"), 0).size(), 255);
    }

    void dateAndTime()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile("Photo.JPG", "x"));
        // Made in local time. The expected texts below are local too, so the result does not
        // depend on the time zone.
        const qint64 when = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)).toSecsSinceEpoch();
        QVERIFY(tree.setTime("Photo.JPG", when));
        const Path photo(tree.path("Photo.JPG"));

        // Letter case does not matter, and in a date "mm" is the month. In the time rule further
        // down the same letters mean minutes.
        QCOMPARE(evalPattern("[D:yyyy-mm-dd]", photo, 0), "2024-01-02");
        QCOMPARE(evalPattern("[D:YYYY-MM-DD]", photo, 0), "2024-01-02");
        // The pattern gives "02.01." and the dot at the end is cut as for any other name.
        QCOMPARE(evalPattern("[D:dd.MM.]", photo, 0), "02.01");
        // A plain colon would start the next parameter, so the colons of the time are escaped.
        QCOMPARE(evalPattern("[T:HH\\:MM\\:SS]", photo, 0), "03:04:05");
        QCOMPARE(evalPattern("[T:hh-mm]_[N].[E]", photo, 0), "03-04_Photo.JPG");
        QCOMPARE(evalPattern("[D]", photo, 0), OB::CorePreferences::formatDate(QDate(2024, 1, 2), false));
        QCOMPARE(evalPattern("[T]", photo, 0), OB::CorePreferences::formatTime(QTime(3, 4, 5)));

        // Without a readable time the date is invalid and formats as nothing.
        const Path missing(tree.path("gone.jpg"));
        QCOMPARE(evalPattern("x[D:yyyy]", missing, 0), "x");
    }

    void childNodes()
    {
        RenameTerm term;
        int pos = 0;
        QVERIFY(term.parse("a[S:x:y]b", pos).isOk());
        // The whole pattern is nine characters long, so parsing has reached its end.
        QCOMPARE(pos, 9);
        QCOMPARE(term.childCount(), 3);
        QVERIFY(term.childNode(3) == nullptr);
        QVERIFY(term.childNode(-1) == nullptr);
        // Child 1 is the rule, between the texts "a" and "b"; the indexes outside 0 to 2 tried
        // above give null.
        const auto* rule = dynamic_cast<const OB::RenameRule*>(term.childNode(1));
        QVERIFY(rule);
        // Rule names are kept in lower case, although the pattern has "S".
        QCOMPARE(rule->name(), "s");
        QCOMPARE(rule->childCount(), 2);
        // Parameters count from 0 and there are two, so index 2 is absent and the given default is
        // used.
        QCOMPARE(rule->evalStrParam(2, Path("/q"), 0, "dflt"), "dflt");
        // The default 7 is for an absent parameter; one that is present but unreadable counts as
        // 0.
        QCOMPARE(rule->evalNumParam(0, Path("/q"), 0, 7), 0); // "x" is no number
    }

    void failedParseKeepsCompletePrefix()
    {
        RenameTerm term;
        int pos = 0;
        // The unknown rule sits inside [S:...], so that outer rule is dropped as a whole and the
        // "d" after it is never reached.
        const RenameParseResult r = term.parse("ab[N]c[S:1:[q]]d", pos);
        QCOMPARE(r.code, int(RenameParseResult::UnknownRule));
        QCOMPARE(term.childCount(), 3); // "ab", [N], "c"
        QCOMPARE(term.eval(Path("/x/f.txt"), 0), "abfc");
    }
};

OB_TEST_MAIN(TestRenameUtils)
#include "tst_renameutils.moc"
