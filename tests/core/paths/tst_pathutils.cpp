/*
 * Tests path and process helpers: cleaning of typed paths, commands with a path put in, drives,
 * archives on disk, owners, program lookup and the service addresses. initTestCase builds the core
 * objects, writes small shell scripts into a temporary folder and puts that folder first in PATH;
 * the command tests then call the scripts by name, and cleanupTestCase restores PATH. Tests with a
 * _data slot run once per row of its table. The address tests pass their input through environment
 * variables and remove them afterwards.
 */
#include "core/paths/attributeutils.h"
#include "core/paths/commandline.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/objectutils.h"
#include "core/paths/pathutils.h"
#include "core/paths/processutils.h"
#include "core/paths/serviceaddresses.h"
#include "core/services/archivepaths.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/services/driveutils.h"
#include "core/tasks/coreobjects.h"

#include "servicestandin.h"
#include "temptree.h"
#include "testenvironment.h"
#include "testmain.h"
#include "unprivileged.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <unistd.h>

using OB::ArchivePaths;
using OB::AttributeUtils;
using OB::CommandLine;
using OB::DriveUtils;
using OB::ObjectUtils;
using OB::Path;
using OB::PathInfo;
using OB::PathUtils;
using OB::ProcessUtils;
using OB::ServiceAddresses;

class TestPathUtils : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<OB::CoreObjects> m_core;
    OB::Test::TempTree m_bin;
    QByteArray m_oldPath;

    // Adds the interpreter line, so the body holds plain shell commands. The mode is a parameter
    // because one script has to lack the execute bit.
    bool makeScript(const QString& name, const QByteArray& body, int mode = 0755)
    {
        return m_bin.makeFile(name, "#!/bin/sh\n" + body, mode);
    }

private slots:
    void initTestCase()
    {
        m_core = std::make_unique<OB::CoreObjects>(nullptr);
        QVERIFY(m_bin.isValid());
        // Prints each argument followed by a zero byte.
        QVERIFY(makeScript(QStringLiteral("ob-printargs"), "for a in \"$@\"; do printf '%s\\0' \"$a\"; done\n"));
        QVERIFY(makeScript(QStringLiteral("ob-stub-present"), "exit 0\n"));
        QVERIFY(makeScript(QStringLiteral("ob-stub-noexec"), "exit 0\n", 0644));
        QVERIFY(makeScript(QStringLiteral("ob-stub-hello"), "printf 'hello\\n'\n"));
        QVERIFY(makeScript(QStringLiteral("ob-stub-fails"), "printf 'partial'\nexit 3\n"));
        QVERIFY(makeScript(QStringLiteral("ob-stub-args"), "printf '%s|' \"$@\"\n"));
        m_oldPath = qgetenv("PATH");
        // The scripts' folder goes in front, so their names are found there first, and the old
        // value stays behind it because the tests also need bash, sh and cat.
        qputenv("PATH", QFile::encodeName(m_bin.root()) + ':' + m_oldPath);
    }

    void cleanupTestCase()
    {
        qputenv("PATH", m_oldPath);
        m_core.reset();
    }

    // Runs of slashes become one, except at the start, where two are kept: "///server/share" gives
    // "//server/share". A line feed, or a carriage return with its line feed, becomes one blank.
    // Quotes go only as a pair around the text, so "\"/a" stays as it is, while a lone quote gives
    // an empty result.
    void sanitizePath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        QTest::newRow("blanks, quotes, double slash") << "  \"/home//user/\"  " << "/home/user/";
        QTest::newRow("three leading slashes") << "///server/share" << "//server/share";
        QTest::newRow("unc stays") << "//server//share" << "//server/share";
        QTest::newRow("long run") << "/a/////b" << "/a/b";
        QTest::newRow("line feed") << "/a\nb" << "/a b";
        QTest::newRow("carriage return") << "/a\r\n/b" << "/a /b";
        QTest::newRow("one quote") << "\"" << "";
        QTest::newRow("quote at one end") << "\"/a" << "\"/a";
        // Blanks are trimmed outside the quotes, before these are removed. What the quotes
        // enclosed keeps its own blanks.
        QTest::newRow("inner blanks kept") << "\" /a \"" << " /a ";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("plain") << "/usr/lib" << "/usr/lib";
    }

    void sanitizePath()
    {
        QFETCH(QString, text);
        QTEST(PathUtils::sanitizePath(text), "clean");
    }

    // "$1" is replaced in one of two ways. For command splitting the path goes straight into the
    // text, quoted if it has a blank. For a shell it is assigned once by "set --" and the command
    // refers to it as "${1}". A command without "$1" comes back unchanged, and a null path leaves
    // nothing in its place, so two blanks remain in "echo  x".
    void preEvaluateCommandForms()
    {
        const Path spaced(QStringLiteral("/tmp/a b"));
        const Path plain(QStringLiteral("/tmp/ab"));
        const auto split = CommandLine::CommandReader::CommandSplitting;
        QCOMPARE(CommandLine::preEvaluateCommand(QStringLiteral("open $1"), spaced, split),
                 QStringLiteral("open \"/tmp/a b\""));
        QCOMPARE(CommandLine::preEvaluateCommand(QStringLiteral("open $1"), plain, split),
                 QStringLiteral("open /tmp/ab"));
        // The shell does not parse the value of a quoted parameter again, so the path needs
        // quoting in the first line alone, wherever the command uses it. Inside single quotes the
        // replacement closes them, adds "${1}" in double quotes and opens them again, since
        // nothing expands between single quotes.
        QCOMPARE(CommandLine::preEvaluateCommand(QStringLiteral("open $1"), spaced),
                 QStringLiteral("set -- '/tmp/a b'\nopen \"${1}\""));
        QCOMPARE(CommandLine::preEvaluateCommand(QStringLiteral("open $1"), plain),
                 QStringLiteral("set -- /tmp/ab\nopen \"${1}\""));
        QCOMPARE(CommandLine::preEvaluateCommand(QStringLiteral("ls -l"), spaced), QStringLiteral("ls -l"));
        QCOMPARE(CommandLine::preEvaluateCommand(QStringLiteral("echo $1 x"), Path()), QStringLiteral("echo  x"));
        QCOMPARE(CommandLine::preEvaluateCommand(QStringLiteral("echo $1 x"), Path(), split), QStringLiteral("echo  x"));
        // Inside double quotes, inside single quotes, escaped, and "$10",
        // which the shell reads as "$1" and "0".
        QCOMPARE(CommandLine::preEvaluateCommand(QStringLiteral("a \"$1\" '$1' \\$1 $10"), plain),
                 QStringLiteral("set -- /tmp/ab\na \"${1}\" ''\"${1}\"'' \\$1 \"${1}\"0"));
    }

    // A name is data wherever the command puts "$1": run through the real
    // bash (terminals) and sh (commands run in a shell), every form gives the
    // path as it is, and nothing else runs.
    void preEvaluateCommandWithHostileNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        // Names are raw bytes because a file name need not be UTF-8. Many of them would create a
        // file called "pwned" if the shell ran a part of them, and the test looks for that file.
        const QList<std::pair<const char*, QByteArray>> names = {
            {"blank", "a b"},
            {"command substitution", "$(touch pwned)"},
            {"backticks", "`touch pwned`"},
            {"semicolon", "x; touch pwned"},
            {"semicolon and comment", "x;touch pwned;#"},
            {"ampersand and pipe", "x & touch pwned | cat"},
            {"single quote", "it's"},
            {"single quote and substitution", "'$(touch pwned)'"},
            {"closing single quote", "x';touch pwned;'"},
            {"double quotes", "say \"hi\""},
            {"closing double quote", "x\";touch pwned;\""},
            {"mixed quotes", "a'b\"c $HOME"},
            {"newline", "line\ntouch pwned"},
            {"tab", "tab\there"},
            {"backslash", "back\\slash\\"},
            {"glob", "*"},
            {"placeholder in name", "x$1y $1"},
            {"leading dash", "-rf"},
            {"redirection", "x > pwned"},
            {"braces and tilde", "~{a,b}"},
            {"non-ascii", "\xc3\xa9t\xc3\xa9 \xe2\x80\x94 x"},
            {"not utf-8", "x\xff'$(touch pwned)\xfe"},
            {"not utf-8 with percent and newline at the end", "%s\\0\xff%%\n"},
        };
        // The last two fields are the text expected before and after the path. 'it''s <$1>' prints
        // "its <" first, as the shell joins neighbouring quoted pieces. In the substitution form a
        // bar follows the path because "$(...)" strips newlines at the end, which would shorten
        // the name that ends in one. The comment form has an unpaired quote that must not count as
        // an open string.
        const QList<std::tuple<const char*, QString, QByteArray, QByteArray>> forms = {
            {"bare", QStringLiteral("ob-printargs $1"), "", ""},
            {"in double quotes", QStringLiteral("ob-printargs \"$1\""), "", ""},
            {"in single quotes", QStringLiteral("ob-printargs '$1'"), "", ""},
            {"inside double quotes", QStringLiteral("ob-printargs \"<$1>\""), "<", ">"},
            {"inside single quotes", QStringLiteral("ob-printargs 'it''s <$1>'"), "its <", ">"},
            {"inside ansi-c quotes", QStringLiteral("ob-printargs $'\\'<$1>'"), "'<", ">"},
            {"in a substitution", QStringLiteral("ob-printargs \"$(printf '%s|' \"$1\")\""), "", "|"},
            {"after a comment with a quote", QStringLiteral("# it's\nob-printargs $1"), "", ""},
        };
        // The 23 names are crossed with the 8 forms, so a new name or form is tested in all its
        // combinations.
        for (const auto& [nameTag, name] : names) {
            for (const auto& [formTag, command, before, after] : forms)
                QTest::addRow("%s, %s", nameTag, formTag) << name << command << before << after;
        }
    }

    void preEvaluateCommandWithHostileNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, command);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        OB::Test::TempTree work;
        // The item is not created, since only its text matters. The new empty folder is also the
        // shell's working directory, so a "pwned" found there can come from this row alone.
        const Path item = Path::fromString(work.root(), true).childFile(OB::FileNameCodec::decode(name));
        const QByteArray path = OB::FileNameCodec::encode(item.toNativePath());

        // Through a shell. The command's own $'...' quoting is bash's alone.
        const QString shellCommand = CommandLine::preEvaluateCommand(command, item);
        QStringList shells{QStringLiteral("bash")};
        if (!command.contains(QLatin1String("$'")))
            shells.append(QStringLiteral("sh"));
        for (const QString& program : shells) {
            QProcess shell;
            shell.setWorkingDirectory(work.root());
            shell.start(program, {QStringLiteral("-c"), shellCommand});
            QVERIFY(shell.waitForFinished(30000));
            QCOMPARE(shell.exitCode(), 0);
            // ob-printargs ends an argument with a zero byte, so this compares the number of
            // arguments as well as their bytes. A path split at a blank would show a second zero
            // byte in the middle.
            QCOMPARE(shell.readAllStandardOutput(), before + path + after + '\0');
            QVERIFY2(!work.exists(QStringLiteral("pwned")), qPrintable(program));
        }

        // Through the toolkit's command splitting, without a shell: one word,
        // or nothing for bytes its process arguments would change.
        const QString splitCommand = CommandLine::preEvaluateCommand(QStringLiteral("ob-printargs $1"), item,
                                                                   CommandLine::CommandReader::CommandSplitting);
        // Process arguments are QStrings, which cannot carry undecodable bytes unchanged, so such
        // a name gives a null command. For the others, Qt's own splitting must return the path as
        // a single word.
        if (OB::FileNameCodec::hasRawBytes(item.name()))
            QVERIFY(splitCommand.isNull());
        else
            QCOMPARE(QProcess::splitCommand(splitCommand), QStringList({QStringLiteral("ob-printargs"), item.toNativePath()}));
    }

    // The configuration folder must lie below the home folder set for the tests. The fallback
    // folder is that home folder, marked as a folder, and a search starts at the root by default.
    void configAndDefaultFolders()
    {
        QCOMPARE(PathUtils::configDir(), OB::Test::homeDir() + QStringLiteral("/.config/Ombrix"));
        QCOMPARE(PathUtils::getFallbackDir(), Path::fromString(OB::Test::homeDir(), true));
        QVERIFY(PathUtils::getFallbackDir().isDir());
        QCOMPARE(PathUtils::getDefaultSearchDirs(), OB::Paths{Path::root()});
    }

    // Equal paths share a drive even if they do not exist and the disk has nothing to say about
    // them. /proc is a file system of its own, so it differs from /usr although both lie below the
    // root.
    void sameDrive()
    {
        QVERIFY(PathUtils::isSameDrive(Path(QStringLiteral("/no/such/place")), Path(QStringLiteral("/no/such/place"))));
        QVERIFY(PathUtils::isSameDrive(Path(QStringLiteral("/usr")), Path(QStringLiteral("/usr/bin"))));
        QVERIFY(!PathUtils::isSameDrive(Path(QStringLiteral("/proc/")), Path(QStringLiteral("/usr/"))));
    }

    // A mount point counts as the top of its drive: from "/media/user/STICK" there is no way up,
    // though its path has a parent. A folder inside the stick and the folder above the mount can
    // both go up.
    void parentFolderOfDrives()
    {
        QVERIFY(!DriveUtils::canGoToParentFolder(Path::root()));
        QVERIFY(DriveUtils::canGoToParentFolder(Path(QStringLiteral("/usr/"))));
        OB::DriveInfo root;
        root.path = Path::root();
        OB::DriveInfo stick;
        stick.path = Path::fromString(QStringLiteral("/media/user/STICK"), true);
        // No events are handled before the checks, so no poll can replace this list.
        OB::CoreObjects::drivesWatcher()->onDrivesRetrieved({root, stick});
        QVERIFY(!DriveUtils::canGoToParentFolder(stick.path));
        QVERIFY(DriveUtils::canGoToParentFolder(stick.path.childDir(QStringLiteral("photos"))));
        QVERIFY(DriveUtils::canGoToParentFolder(stick.path.parent()));
    }

    // This compares text and does not look at the disk. The folder text ends in a slash, which
    // keeps "/a/b.zip2/c" out of "/a/b.zip/". Letter case counts, a folder does not contain
    // itself, and an empty folder text contains the path given.
    void containedInDirText()
    {
        QVERIFY(PathUtils::pathContainedInDirPathStr(QStringLiteral("/a/b.zip/c"), QStringLiteral("/a/b.zip/")));
        QVERIFY(!PathUtils::pathContainedInDirPathStr(QStringLiteral("/a/b.zip2/c"), QStringLiteral("/a/b.zip/")));
        QVERIFY(!PathUtils::pathContainedInDirPathStr(QStringLiteral("/a/B.zip/c"), QStringLiteral("/a/b.zip/")));
        QVERIFY(!PathUtils::pathContainedInDirPathStr(QStringLiteral("/a"), QStringLiteral("/a/")));
        QVERIFY(PathUtils::pathContainedInDirPathStr(QStringLiteral("/a"), QString()));
    }

    // The last number is the file mode in octal: 0120777 is a symbolic link and 0100644 a regular
    // file. The same link mode inside an archive is not followable, so the mode alone does not
    // decide.
    void followableLinks()
    {
        QVERIFY(PathUtils::isFollowableLink(PathInfo(Path(QStringLiteral("/d/l")), 3, 0, 0120777)));
        QVERIFY(!PathUtils::isFollowableLink(PathInfo(Path(QStringLiteral("/d/f")), 3, 0, 0100644)));
        const Path inArchive = Path::archiveRoot(Path(QStringLiteral("/d/a.zip"))).childFile(QStringLiteral("l"));
        QVERIFY(!PathUtils::isFollowableLink(PathInfo(inArchive, 3, 0, 0120777)));
    }

    // The result is the part of the path that exists on disk as a regular file with an enabled
    // archive extension and has something behind it, be it just a slash. The letter case of the
    // extension does not matter. A link to an archive counts too, and the answer is the path of
    // the link rather than its target.
    void archiveFileOfItem()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("data.zip"), "PK"));
        QVERIFY(tree.makeFile(QStringLiteral("up.ZIP"), "PK"));
        QVERIFY(tree.makeDir(QStringLiteral("dir.zip")));
        QVERIFY(tree.makeFile(QStringLiteral("notes.txt")));
        QVERIFY(tree.makeSymlink(QStringLiteral("link.7z"), QStringLiteral("data.zip")));
        QVERIFY(tree.makeDir(QStringLiteral("a.b")));
        const QString r = tree.root();
        const auto archiveOf = [](const QString& text) { return ArchivePaths::getArchiveFileForArchivedItem(text).path; };

        QCOMPARE(archiveOf(r + QStringLiteral("/data.zip/inner/file.txt")), Path(r + QStringLiteral("/data.zip")));
        QCOMPARE(archiveOf(r + QStringLiteral("/data.zip/")), Path(r + QStringLiteral("/data.zip")));
        // A nested archive does not exist on disk: the outer one holds it.
        QCOMPARE(archiveOf(r + QStringLiteral("/data.zip/inner.tar/deep.txt")), Path(r + QStringLiteral("/data.zip")));
        QCOMPARE(archiveOf(r + QStringLiteral("/up.ZIP/x")), Path(r + QStringLiteral("/up.ZIP")));
        QCOMPARE(archiveOf(r + QStringLiteral("/link.7z/x")), Path(r + QStringLiteral("/link.7z")));
        // Without a slash behind it, the path means the archive file itself, which is not inside
        // an archive. A folder named like an archive or a missing file gives a null path as well.
        QVERIFY(archiveOf(r + QStringLiteral("/data.zip")).isNull());
        QVERIFY(archiveOf(r + QStringLiteral("/dir.zip/x")).isNull());
        QVERIFY(archiveOf(r + QStringLiteral("/missing.zip/x")).isNull());
        QVERIFY(archiveOf(r + QStringLiteral("/notes.txt/x")).isNull());
        QVERIFY(archiveOf(r + QStringLiteral("/a.b/c/d")).isNull());
        QVERIFY(archiveOf(QStringLiteral("/")).isNull());
        QVERIFY(archiveOf(QString()).isNull());
        QVERIFY(archiveOf(QStringLiteral("relative.zip/x")).isNull());

        // The enabled formats are asked at the time of the call, so the same path stops being
        // inside an archive. The format is enabled again because the preference outlives this test
        // and the next one needs zip.
        OB::CorePreferences::setArchiveFormatEnabled(QStringLiteral("zip"), false);
        QVERIFY(archiveOf(r + QStringLiteral("/data.zip/inner/file.txt")).isNull());
        OB::CorePreferences::setArchiveFormatEnabled(QStringLiteral("zip"), true);
    }

    // A null result has two meanings, and mixed tells them apart. It is true if the items lie in
    // different archives or partly outside, in either order, and false if none of them lies in an
    // archive.
    void commonArchiveFile()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("data.zip"), "PK"));
        QVERIFY(tree.makeFile(QStringLiteral("other.zip"), "PK"));
        const QString r = tree.root();
        bool mixed = true;

        QCOMPARE(ArchivePaths::getCommonArchiveFile({r + QStringLiteral("/data.zip/a"), r + QStringLiteral("/data.zip/b/c")},
                                                 mixed),
                 Path(r + QStringLiteral("/data.zip")));
        QVERIFY(!mixed);
        QVERIFY(ArchivePaths::getCommonArchiveFile({r + QStringLiteral("/data.zip/a"), r + QStringLiteral("/plain")}, mixed)
                    .isNull());
        QVERIFY(mixed);
        QVERIFY(ArchivePaths::getCommonArchiveFile({r + QStringLiteral("/data.zip/a"), r + QStringLiteral("/other.zip/a")},
                                                mixed)
                    .isNull());
        QVERIFY(mixed);
        QVERIFY(ArchivePaths::getCommonArchiveFile({r + QStringLiteral("/plain"), r + QStringLiteral("/data.zip/a")}, mixed)
                    .isNull());
        QVERIFY(mixed);
        // Set by hand before the call, so the false checked below must have been written by it.
        mixed = true;
        QVERIFY(ArchivePaths::getCommonArchiveFile({r + QStringLiteral("/a"), r + QStringLiteral("/b")}, mixed).isNull());
        QVERIFY(!mixed);
    }

    // The two outputs are filled if the items agree. An empty list leaves the owner as it was, and
    // a file that cannot be examined clears both.
    void ownerAndGroup()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("a")));
        QVERIFY(tree.makeFile(QStringLiteral("b")));
        const PathInfo a(Path(tree.path(QStringLiteral("a"))), 0, 0, 0100644);
        const PathInfo b(Path(tree.path(QStringLiteral("b"))), 0, 0, 0100644);
        const PathInfo missing(Path(tree.path(QStringLiteral("missing"))), 0, 0, 0100644);

        QString owner = QStringLiteral("untouched");
        QString group = QStringLiteral("untouched");
        AttributeUtils::commonOwnerAndGroup({}, owner, group);
        QCOMPARE(owner, QStringLiteral("untouched"));

        AttributeUtils::commonOwnerAndGroup({a, b}, owner, group);
        QVERIFY(!owner.isEmpty());
        QVERIFY(!group.isEmpty());

        // The strings still hold the names from the call before, so finding them empty shows that
        // they were cleared.
        AttributeUtils::commonOwnerAndGroup({a, missing}, owner, group);
        QVERIFY(owner.isEmpty() && group.isEmpty());

        if (!OB::Test::isRoot())
            QSKIP("Giving a file another owner needs root");
        // Same owner, another group: both cleared.
        QVERIFY(::chown(QFile::encodeName(tree.path(QStringLiteral("b"))).constData(), ::getuid(),
                        OB::Test::unprivilegedGid)
                == 0);
        AttributeUtils::commonOwnerAndGroup({a, b}, owner, group);
        QVERIFY(owner.isEmpty() && group.isEmpty());

        // Ids without a name show as numbers.
        QVERIFY(::chown(QFile::encodeName(tree.path(QStringLiteral("a"))).constData(), 54321, 54322) == 0);
        AttributeUtils::commonOwnerAndGroup({a}, owner, group);
        QCOMPARE(owner, QStringLiteral("54321"));
        QCOMPARE(group, QStringLiteral("54322"));
    }

    // The path travels in the object's dynamic property "path". A missing property or one of
    // another type, such as the number 5, reads as a null path, so callers need to check for null
    // only.
    void pathInObjectProperty()
    {
        QObject object;
        QVERIFY(ObjectUtils::dirPathFromObjectProperty(&object).isNull());
        const Path dir(QStringLiteral("/home/user/"));
        ObjectUtils::setPathToObjectProperty(&object, dir);
        QCOMPARE(ObjectUtils::dirPathFromObjectProperty(&object), dir);
        object.setProperty("path", 5);
        QVERIFY(ObjectUtils::dirPathFromObjectProperty(&object).isNull());
    }

    // A command exists if PATH leads to a file that may be executed, so the script with mode 0644
    // does not count. Of several candidates the first existing one wins: "sh" exists too but
    // stands later in the list.
    void commands()
    {
        QVERIFY(ProcessUtils::commandExists(QStringLiteral("ob-stub-present")));
        QVERIFY(!ProcessUtils::commandExists(QStringLiteral("ob-stub-absent")));
        QVERIFY(!ProcessUtils::commandExists(QStringLiteral("ob-stub-noexec")));
        QVERIFY(!ProcessUtils::commandExists(QString()));
        QCOMPARE(ProcessUtils::findExistingCommand({QStringLiteral("ob-stub-absent"), QStringLiteral("ob-stub-present"),
                                                 QStringLiteral("sh")}),
                 QStringLiteral("ob-stub-present"));
        QCOMPARE(ProcessUtils::findExistingCommand({QStringLiteral("ob-stub-absent"), QStringLiteral("ob-stub-noexec")}),
                 QString());
        QCOMPARE(ProcessUtils::findExistingCommand({}), QString());
    }

    // Arguments reach the program without a shell, so "a b" stays one argument and "$(x)" is not
    // run. The script's printf repeats its format for each argument, which gives "a b|$(x)|".
    void processOutput()
    {
        QCOMPARE(ProcessUtils::readProcessStdOut(QStringLiteral("ob-stub-hello"), {}), QByteArray("hello\n"));
        QCOMPARE(ProcessUtils::readProcessStdOut(QStringLiteral("ob-stub-args"), {QStringLiteral("a b"), QStringLiteral("$(x)")}),
                 QByteArray("a b|$(x)|"));
        // The script prints "partial" before it ends with code 3. Output of a failed program is
        // dropped, so a caller gets the same empty result as for a program that does not exist.
        QCOMPARE(ProcessUtils::readProcessStdOut(QStringLiteral("ob-stub-fails"), {}), QByteArray());
        QCOMPARE(ProcessUtils::readProcessStdOut(QStringLiteral("ob-stub-absent"), {}), QByteArray());
        // A program that reads its input ends at once instead of waiting out the time limit.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ProcessUtils::readProcessStdOut(QStringLiteral("cat"), {}), QByteArray());
        QVERIFY(timer.elapsed() < 10000);
    }

    void makerAddresses_data()
    {
        QTest::addColumn<QStringList>("standIns"); // home, domain, tracker, mail
        QTest::addColumn<bool>("service");
        QTest::newRow("none") << QStringList{"", "", "", ""} << false;
        QTest::newRow("a stand-in service")
            << QStringList{"https://127.0.0.1:8443", "127.0.0.1:8443", "https://issues.example.org/new?x=1",
                           "help@example.org"}
            << true;
        // Each value breaks a rule of its own: a home page without https, a domain given with
        // scheme and path, a link scheme other than http or https, and a mail address with markup
        // characters. The result must be the same as for empty values.
        QTest::newRow("unsafe stand-ins refused")
            << QStringList{"http://127.0.0.1:8443", "https://127.0.0.1/x", "javascript:alert(1)", "a@b\"><b"}
            << false;
    }

    // The maker's addresses: each empty in a build without them, each safe
    // to put into a request or a link when set.
    void makerAddresses()
    {
        QFETCH(QStringList, standIns);
        QFETCH(bool, service);
        const char* names[] = {"OMBRIX_TEST_HOME_PAGE_URL", "OMBRIX_TEST_ORGANIZATION_DOMAIN",
                               "OMBRIX_TEST_REPORT_ISSUES_URL", "OMBRIX_TEST_SUPPORT_EMAIL"};
        // Rows that expect no addresses make sense only in a build that has none of its own.
        if (!service && !ServiceAddresses::homePageUrl().isEmpty())
            QSKIP("this build has the maker's addresses");
        if (service)
            OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        // The strings in a row follow the order of names, so the two lists must be changed
        // together. The variables are set before the first address is asked for.
        for (int i = 0; i < 4; ++i)
            qputenv(names[i], standIns.at(i).toUtf8());
        // A failed check returns from the test at once, and the guard removes the variables on
        // that way out too, so they cannot leak into the next row. It is declared after names,
        // which it refers to, and is therefore destroyed before it.
        const auto restore = qScopeGuard([&names] {
            for (const char* name : names)
                qunsetenv(name);
        });

        const QUrl home = ServiceAddresses::homePageUrl();
        QCOMPARE(ServiceAddresses::hasWebService(), service);
        QCOMPARE(home.isEmpty(), !service);
        QCOMPARE(ServiceAddresses::organizationDomain().isEmpty(), !service);
        QCOMPARE(ServiceAddresses::reportIssuesUrl().isEmpty(), !service);
        QCOMPARE(ServiceAddresses::supportEmail().isEmpty(), !service);
        QCOMPARE(ServiceAddresses::emailHtmlElement().isEmpty(), !service);
        if (!service)
            return;
        QCOMPARE(home.scheme(), QStringLiteral("https"));
        QVERIFY(!home.host().isEmpty());
        QVERIFY(home.path().isEmpty());
        // For the issue tracker both http and https pass this check, while the home page above
        // must use https.
        QVERIFY(ServiceAddresses::reportIssuesUrl().scheme().startsWith(QStringLiteral("http")));
        const QString mail = ServiceAddresses::emailHtmlElement();
        // The pattern covers the whole element. It allows no quote or blank in the link and no "<"
        // in the visible text, and the two captured parts must be equal, so the reader sees the
        // address the link goes to.
        const QRegularExpression element(
            QStringLiteral("^<a class=\"text-reset\" href=\"mailto:([^\" ]+@[^\" ]+)\">([^<]+)</a>$"));
        const QRegularExpressionMatch match = element.match(mail);
        QVERIFY2(match.hasMatch(), qPrintable(mail));
        QCOMPARE(match.captured(1), match.captured(2));
    }

    void connectionErrorReport_data()
    {
        QTest::addColumn<QString>("mail");
        QTest::newRow("with a support address") << "help@example.org";
        QTest::newRow("without") << "";
    }

    // Without an error detail the message comes back alone. With one, the detail and a hint follow
    // it, and the sentence about reporting depends on a support address being set.
    void connectionErrorReport()
    {
        QFETCH(QString, mail);
        if (mail.isEmpty() && !ServiceAddresses::supportEmail().isEmpty())
            QSKIP("this build has the maker's addresses");
        if (!mail.isEmpty())
            OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        qputenv("OMBRIX_TEST_SUPPORT_EMAIL", mail.toUtf8());
        const auto restore = qScopeGuard([] { qunsetenv("OMBRIX_TEST_SUPPORT_EMAIL"); });
        QCOMPARE(ServiceAddresses::connectionErrorReport(QStringLiteral("Update failed."), QString()),
                 QStringLiteral("Update failed."));
        // The first argument is markup and keeps its <b>, while the detail is plain text and gets
        // escaped. "%1" in the detail must survive: if it were inserted with arg() and another
        // arg() followed, that call would replace it.
        const QString report = ServiceAddresses::connectionErrorReport(QStringLiteral("Update <b>failed</b>."),
                                                                QStringLiteral("<img src=x onerror=y> & 100%1"));
        QVERIFY(report.startsWith(QStringLiteral("Update <b>failed</b>.<br><br>Error: ")));
        QVERIFY(report.contains(QStringLiteral("&lt;img src=x onerror=y&gt; &amp; 100%1<br><br>")));
        QVERIFY(!report.contains(QStringLiteral("<img")));
        QVERIFY(report.contains(QStringLiteral("Check your internet connection and try again.")));
        // Nobody to report it to: no sentence that names nobody.
        QCOMPARE(report.contains(QStringLiteral("report it to ") + ServiceAddresses::emailHtmlElement() + QLatin1Char('.')),
                 !mail.isEmpty());
        // Without a support address the element is empty, and the check above would miss a
        // sentence that is present but worded differently. This one looks for its beginning alone.
        QCOMPARE(report.contains(QStringLiteral("report it to")), !mail.isEmpty());
    }
};

OB_TEST_MAIN(TestPathUtils)
#include "tst_pathutils.moc"
