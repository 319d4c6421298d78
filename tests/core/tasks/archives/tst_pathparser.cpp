/*
 * Feeds path texts to PathParser::parsePath and checks how far the walk through folders and
 * archives gets. Each result is flattened by describe into one line holding the code, the path
 * reached, the node's info and the stop path, which lets the parse table state whole results as
 * text. The files and archives are built once in initTestCase and shared by the tests, which only
 * read them. Format settings and remembered listings outlast a single call, so the last two tests
 * depend on the order of their own steps.
 */
#include "core/paths/passwordmasking.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/pathparser.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"

#include "archivertesthelpers.h"
#include "temptree.h"
#include "testmain.h"


using OB::CorePreferences;
using OB::ParseResult;
using OB::PathParser;
using OB::Path;
using OB::Result;
using OB::Test::TempTree;

namespace {

// Plays the user at the password question. An empty password acts as a cancelled question, and the
// counter shows whether a call to the parser asked at all.
class CountingPasswordCallback : public OB::ArchiverCallback
{
public:
    QByteArray getPassword(const Path&) override
    {
        ++requests;
        return password.isEmpty() ? QByteArray() : OB::PasswordMasking::obfuscatePassword(password);
    }

    // Kept as plain text and masked again on each request, so a test can change it between two
    // calls on the same callback.
    QByteArray password;
    int requests = 0;
};

}

class TestPathParser : public QObject
{
    Q_OBJECT

private:
    OB::CoreObjects* m_core = nullptr;
    // Filled by initTestCase: data holds what the parser is pointed at, src holds what gets
    // packed.
    TempTree m_tree;

    // The tree's root as '@', archived nodes marked by '|' after the archive
    // root: "@/data/a.zip|docs/" is the folder docs inside a.zip.
    QString describe(const Path& path) const
    {
        if (path.isNull())
            return QStringLiteral("null");
        QString text;
        if (path.isArchived()) {
            // For the archive's own root the relative part is empty and the text ends with the
            // bar, as in @/data/a.zip|. That sets it apart from the same archive seen as a plain
            // file, which has no bar.
            const Path root = path.archiveRoot();
            text = root.toString() + QLatin1Char('|') + path.relativeArchivePart().asString();
        } else {
            text = path.asString();
        }
        if (text.startsWith(m_tree.root()))
            text.replace(0, m_tree.root().size(), QStringLiteral("@"));
        return text;
    }

    QString describe(const ParseResult& parsed) const
    {
        const QString info = parsed.pathInfo.isNull()
                                 ? QStringLiteral("null")
                                 : QStringLiteral("%1 %2").arg(describe(parsed.pathInfo.path)).arg(parsed.pathInfo.size);
        // The three texts go in with a single arg call, so a percent sign with a digit inside one
        // of them is not taken for a marker of the next.
        return QStringLiteral("%1; %2; %3; %4")
            .arg(parsed.result.code)
            .arg(describe(parsed.path), info, describe(parsed.stopPath));
    }

    QString resolve(QString text) const { return text.replace(QLatin1Char('@'), m_tree.root()); }

private slots:
    void initTestCase()
    {
        m_core = new OB::CoreObjects(nullptr);
        QVERIFY(m_tree.makeFile(QStringLiteral("data/plain.txt"), "plain"));
        QVERIFY(m_tree.makeFile(QStringLiteral("src/docs/a.txt"), "aa"));
        QVERIFY(m_tree.makeDir(QStringLiteral("src/docs/sub")));
        QVERIFY(m_tree.makeFile(QStringLiteral("src/secret.txt"), "s"));
        // Exists so that the row about a line feed in a name proves something: the parser drops
        // the line feed, looks for newline and finds nothing, although the folder with the line
        // feed is there.
        QVERIFY(m_tree.makeDir(QStringLiteral("new\nline")));
        const QString src = m_tree.path(QStringLiteral("src"));
        // Run inside src so that the stored names start at docs; -spd makes the archiver take
        // names literally and not as wildcards.
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", m_tree.path("data/a.zip"), "docs"}, src), 0);
        // Has to be made before outer.zip, which packs it. It stays in src afterwards, where
        // parse() reads its size for the rows about nested archives.
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", m_tree.path("src/inner.zip"), "docs"}, src), 0);
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", m_tree.path("data/outer.zip"), "inner.zip"}, src), 0);
        // With -mhe=on the list of names is encrypted too, so merely looking into the archive
        // needs the password, before any file is read.
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", "-pS3cret", "-mhe=on", m_tree.path("data/enc.7z"), "secret.txt"}, src), 0);
        // The text is 14 bytes long, the size that the row for a file that is no archive expects.
        QVERIFY(m_tree.makeFile(QStringLiteral("data/bad.zip"), "not an archive"));
    }

    void cleanupTestCase() { delete m_core; }

    void parse_data()
    {
        // In the texts @ is the tree's root and & the same root without its leading slash. In the
        // expected results @ stays as it is, because describe writes it too, while {zip} and
        // {inner} become file sizes in parse().
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // code; path; info and size; stop path

        QTest::newRow("root") << "/" << "0; /; / 0; null";
        QTest::newRow("folder flag from disk") << "@/data" << "0; @/data/; @/data/ 0; null";
        QTest::newRow("trailing slash") << "@/data/" << "0; @/data/; @/data/ 0; null";
        QTest::newRow("file") << "@/data/plain.txt" << "0; @/data/plain.txt; @/data/plain.txt 5; null";
        QTest::newRow("file with a trailing slash")
            << "@/data/plain.txt/" << "4; @/data/plain.txt; @/data/plain.txt 5; @/data/plain.txt";
        // Something missing keeps the whole path asked for, with null info and no stop path. A
        // file in the middle of the way, two rows below, instead cuts the path back to that file
        // and names it as the stop path.
        QTest::newRow("missing parts") << "@/none/a/b" << "2; @/none/a/b; null; null";
        QTest::newRow("missing folder") << "@/none/a/" << "2; @/none/a/; null; null";
        QTest::newRow("a file on the way") << "@/data/plain.txt/x" << "4; @/data/plain.txt; @/data/plain.txt 5; @/data/plain.txt";
        QTest::newRow("blanks and line feeds around")
            << "  @/da\nta/ \n" << "0; @/data/; @/data/ 0; null";
        QTest::newRow("only blanks and line feeds") << " \n \n" << "3; null; null; null";
        QTest::newRow("empty") << "" << "3; null; null; null";

        // The trailing slash decides: without it the archive is a file with its size on disk, with
        // it the next row gets the root folder inside. Further names after the archive enter it as
        // well.
        QTest::newRow("archive file not entered") << "@/data/a.zip" << "0; @/data/a.zip; @/data/a.zip {zip}; null";
        QTest::newRow("archive root") << "@/data/a.zip/" << "0; @/data/a.zip|; @/data/a.zip| 0; null";
        QTest::newRow("folder in an archive") << "@/data/a.zip/docs/" << "0; @/data/a.zip|docs/; @/data/a.zip|docs/ 0; null";
        QTest::newRow("folder in an archive, no slash")
            << "@/data/a.zip/docs" << "0; @/data/a.zip|docs/; @/data/a.zip|docs/ 0; null";
        QTest::newRow("file in an archive")
            << "@/data/a.zip/docs/a.txt" << "0; @/data/a.zip|docs/a.txt; @/data/a.zip|docs/a.txt 2; null";
        QTest::newRow("file in an archive with a trailing slash")
            << "@/data/a.zip/docs/a.txt/" << "4; @/data/a.zip|docs/a.txt; @/data/a.zip|docs/a.txt 2; @/data/a.zip|docs/a.txt";
        QTest::newRow("missing in an archive")
            << "@/data/a.zip/none/x" << "2; @/data/a.zip|none/x; null; null";
        QTest::newRow("no case correction in an archive")
            << "@/data/a.zip/DOCS/" << "2; @/data/a.zip|DOCS/; null; null";
        QTest::newRow("not an archive")
            << "@/data/bad.zip/x" << "10; @/data/bad.zip; @/data/bad.zip 14; @/data/bad.zip";
        QTest::newRow("archive in an archive, as a file")
            << "@/data/outer.zip/inner.zip" << "0; @/data/outer.zip|inner.zip; @/data/outer.zip|inner.zip {inner}; null";
        QTest::newRow("archive in an archive is not entered")
            << "@/data/outer.zip/inner.zip/docs/"
            << "6; @/data/outer.zip|inner.zip; @/data/outer.zip|inner.zip {inner}; @/data/outer.zip|inner.zip";

        // Relative text is taken from the root.
        QTest::newRow("no leading slash") << "&/data/" << "0; @/data/; @/data/ 0; null";
        QTest::newRow("tilde is a name") << "~/x" << "2; /~/x; null; null";
        QTest::newRow("line feed in a name is dropped") << "@/new\nline/" << "2; @/newline/; null; null";
        // Remote folders are not supported; the text is looked up like any other.
        QTest::newRow("ftp text") << "ftp://host/dir" << "2; /ftp:/host/dir; null; null";
        QTest::newRow("missing host and share") << "//nohost-ob/share/x" << "2; //nohost-ob/share/x; null; null";
        // The code is 0 here although the path is null, so success alone does not promise a path.
        QTest::newRow("only slashes after //") << "///" << "0; null; null; null";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        text = resolve(text);
        // Taking off the first character leaves a text without a leading slash, such as tmp/x for
        // /tmp/x, which must still be found from the root.
        text.replace(QLatin1Char('&'), m_tree.root().mid(1));
        // The sizes are read from disk because the length of a packed file depends on the archiver
        // that made it.
        expected.replace(QStringLiteral("{zip}"), QString::number(QFileInfo(m_tree.path("data/a.zip")).size()));
        expected.replace(QStringLiteral("{inner}"), QString::number(QFileInfo(m_tree.path("src/inner.zip")).size()));
        const ParseResult parsed = PathParser::parsePath(text, nullptr);
        QCOMPARE(describe(parsed), expected);
        // Whenever info is given it must describe the very path that was returned, also when the
        // walk stopped early.
        QVERIFY(parsed.pathInfo.isNull() || parsed.pathInfo.path == parsed.path);
    }

    void disabledFormatIsNotEntered()
    {
        CorePreferences::setArchiveFormatEnabled(QStringLiteral("zip"), false);
        const ParseResult parsed = PathParser::parsePath(m_tree.path(QStringLiteral("data/a.zip/docs/")), nullptr);
        // Switched back before the checks: a failed check leaves the function at once, and zip
        // would then stay disabled for the tests that follow.
        CorePreferences::setArchiveFormatEnabled(QStringLiteral("zip"), true);
        QCOMPARE(parsed.result.code, Result::ExpectedFolder);
        QCOMPARE(describe(parsed.stopPath), QStringLiteral("@/data/a.zip"));
        QCOMPARE(describe(parsed.pathInfo.path), QStringLiteral("@/data/a.zip"));
    }

    // The password question goes to the callback; without one, or when it is
    // canceled, the walk stops at the archive with the listing's outcome.
    void encryptedArchive()
    {
        const QString text = m_tree.path(QStringLiteral("data/enc.7z/secret.txt"));
        const ParseResult unasked = PathParser::parsePath(text, nullptr);
        QCOMPARE(unasked.result.code, Result::ArchiverFailed);
        QCOMPARE(describe(unasked.stopPath), QStringLiteral("@/data/enc.7z"));

        CountingPasswordCallback callback;
        // The callback has no password yet, so it answers with an empty one, which counts as
        // cancelling. Path, info and stop path then all name the archive file itself.
        const ParseResult canceled = PathParser::parsePath(text, &callback);
        QCOMPARE(callback.requests, 1);
        QCOMPARE(canceled.result.code, Result::CanceledByUser);
        QCOMPARE(describe(canceled.stopPath), QStringLiteral("@/data/enc.7z"));
        QCOMPARE(describe(canceled.pathInfo.path), QStringLiteral("@/data/enc.7z"));
        QCOMPARE(describe(canceled.path), QStringLiteral("@/data/enc.7z"));

        callback.password = "S3cret";
        const ParseResult entered = PathParser::parsePath(text, &callback);
        // The same callback is used again, so its counter goes on: two in total means that this
        // call asked exactly once.
        QCOMPARE(callback.requests, 2);
        QCOMPARE(describe(entered), QStringLiteral("0; @/data/enc.7z|secret.txt; @/data/enc.7z|secret.txt 1; null"));
        // Listed and remembered: no question and no run the next time.
        QCOMPARE(PathParser::parsePath(text, &callback).result.code, Result::Success);
        QCOMPARE(callback.requests, 2);
    }
};

OB_TEST_MAIN(TestPathParser)
#include "tst_pathparser.moc"
