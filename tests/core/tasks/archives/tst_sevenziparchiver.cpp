/*
 * Exercises SevenZipArchiver through its public calls, some tests with the real 7-Zip program and
 * others with small shell scripts that record arguments, split their output, hang, crash or print
 * extra errors. A test builds a TempTree, gives the driver a callback or none, runs an operation,
 * then checks status(), the files on disk and what the callback counted. Where the content of a
 * written archive matters, the program itself is run on it directly, so the driver is not checked
 * against its own reading. Two things outlive a test: the CoreObjects instance, whose archive
 * manager remembers passwords, and the captured log, which has to be cleared before use.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/passwordmasking.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"

#include "archivertesthelpers.h"
#include "temptree.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>
#include <utility>

using OB::ArchiveItems;
using OB::CompressOptions;
using OB::Path;
using OB::Paths;
using OB::RelativePath;
using OB::Result;
using OB::SevenZipArchiver;
using OB::Test::TempTree;

namespace {

// Gives the same answer to every password question and counts the questions. It does not override
// passwordRefused(), so a wrong password ends the run with ArchiverFailed, as wrongPassword()
// expects; use ScriptedPasswords where a second question is wanted.
class TestCallback : public OB::ArchiverCallback
{
public:
    // An empty std::function throws when called, so it is tested first; a test that sets no
    // condition is simply not aborted.
    bool isAborted() const override { return abortWhen && abortWhen(); }
    void setProgress(int percent) override { progress << percent; }
    // The question is counted before the answer is chosen, so a refusal counts too:
    // passwordNotGivenCancels() expects 1 although no password is ever handed over.
    QByteArray getPassword(const Path& archive) override
    {
        ++passwordRequests;
        askedFor = archive;
        return password.isEmpty() ? QByteArray() : OB::PasswordMasking::obfuscatePassword(password);
    }

    // Evaluated anew at each poll, so a test can stop the run at a chosen moment, such as when a
    // file appears in the work folder or after 300 ms.
    std::function<bool()> abortWhen;
    // Percentages in the order they were reported; a successful extraction ends with 100.
    QList<int> progress;
    QByteArray password;
    int passwordRequests = 0;
    Path askedFor;
};

// Answers the password questions from a script, in order (an empty answer
// refuses), and asks again whenever the archiver calls a password wrong.
class ScriptedPasswords : public OB::ArchiverCallback
{
public:
    explicit ScriptedPasswords(const QList<QByteArray>& answers)
        : answers(answers)
    {
    }
    QByteArray getPassword(const Path&) override
    {
        // Reads the flag and clears it in one step, so an entry tells whether a refusal came since
        // the question before. The first question records false.
        askedAfterRefusal << std::exchange(refused, false);
        // The list has just grown by one, so its size less one is the index of this question: 0
        // for the first, 1 for the second. value() gives an empty array past the end, so a
        // question beyond the script is refused instead of reading out of range.
        const QByteArray answer = answers.value(askedAfterRefusal.size() - 1);
        return answer.isEmpty() ? QByteArray() : OB::PasswordMasking::obfuscatePassword(answer);
    }
    // Returning true asks for another question. The flag waits for the next getPassword(), so a
    // wrong first answer and a second question leave {false, true} in askedAfterRefusal.
    bool passwordRefused(const Path&) override
    {
        refused = true;
        return true;
    }

    QList<QByteArray> answers;
    // One entry per question: whether the one before it was called wrong.
    QList<bool> askedAfterRefusal;
    // Set by passwordRefused() and used up by the next getPassword().
    bool refused = false;
};

// Global because a Qt message handler is a plain function and cannot carry state of its own. Lines
// stay here from one test to the next, so a test clears it before it installs captureMessage().
QStringList capturedLog;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) { capturedLog << message; }

Path dirPath(const QString& text) { return Path::fromString(text, true); }

// Builds the path of an entry inside the archive. A trailing slash in the text marks a folder and
// is still there in the list file: "docs/" arrives as the line "docs/" in quotes.
Path inArchive(const Path& archive, const char* relative)
{
    return Path::archiveRoot(archive).child(RelativePath(QString::fromUtf8(relative)));
}

// A missing file and an empty one give the same empty array. commandLines() relies on this: the
// listing operations leave no recorded list, and that equals their empty expectation.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Random bytes hardly compress, which keeps 7-Zip busy long enough for the abort tests. The size
// is cut down to a multiple of 4, so 10 would give 2 words and 8 bytes; the sizes used here, 64
// KiB and 8 MiB, divide evenly.
QByteArray randomBytes(qsizetype size)
{
    QList<quint32> words(size / 4);
    QRandomGenerator::global()->fillRange(words.data(), words.size());
    // This constructor copies the bytes, so the result does not depend on the word list that is
    // destroyed on return.
    return QByteArray(reinterpret_cast<const char*>(words.constData()), words.size() * 4);
}

// Leaving the method empty adds no -mem switch, and for a zip the encryptHeaders value has no
// effect on the arguments, as the rows of commandLines_data() show.
CompressOptions withPassword(const QByteArray& clear, bool encryptHeaders = true, const QString& method = QString())
{
    CompressOptions options;
    options.password = OB::PasswordMasking::obfuscatePassword(clear);
    options.encryptHeaders = encryptHeaders;
    options.zipEncryptionMethod = method;
    return options;
}

// Sorting makes a comparison independent of the order inside the archive. Expected lists must
// therefore be written in QStringList::sort() order, which goes by character code: "-dash.txt",
// "@at.txt", "[ab].txt", "a.txt".
QStringList sortedPaths(const ArchiveItems& items)
{
    QStringList paths;
    for (const OB::ArchiveItem& item : items)
        paths << item.path;
    paths.sort();
    return paths;
}

// A fake archiver that records its arguments, working folder and list file, then succeeds.
QString writeRecorder(const TempTree& tree)
{
    // The script makes this folder itself when it runs. Tests that expect nothing to be started
    // can therefore check that "record" does not exist.
    const QByteArray out = tree.path(QStringLiteral("record")).toUtf8();
    // Arguments are written one per line, and the working folder goes to its own file. An argument
    // that starts with @ names the list file, whose content has to be copied during the run
    // because the driver deletes that file afterwards; its name is kept without a line feed so
    // that it can be compared as it is. A switch such as -x@file starts with a dash and is not
    // taken for the list.
    return OB::Test::writeScript(tree.path(QStringLiteral("fake7z")),
        "out='" + out
            + "'\n"
              "mkdir -p \"$out\"\n"
              "pwd > \"$out/pwd\"\n"
              ": > \"$out/args\"\n"
              "for a in \"$@\"; do\n"
              "  printf '%s\\n' \"$a\" >> \"$out/args\"\n"
              "  case \"$a\" in @*) cat \"${a#@}\" > \"$out/list\"; printf '%s' \"${a#@}\" > \"$out/listname\";; esac\n"
              "done\n"
              "exit 0\n");
}

// The data tables carry these values as int and the tests cast them back. Some tests handle a few
// values and let the default branch take the rest, so a new row may need a new case:
// namesWithLineBreaksAreRefused() would otherwise run a delete, and
// namesThatAreNotUtf8AreRefused() a listing.
enum Operation { Extract, CompressWithBase, CompressWithoutBase, Rename, Delete, ListTechnical, ListPlain };

// The archive being written, in the work folder beside the user's archive.
bool isWriting(const TempTree& tree, const QString& name)
{
    // The digits that end the work folder's name differ from run to run, so any entry with the
    // prefix is tried. The result turns true as soon as the named file exists there, however
    // little of it has been written.
    for (const QString& entry : TempTree::entryNames(tree.root())) {
        if (entry.startsWith(QStringLiteral(".ombrix-archive-"))
            && QFile::exists(tree.path(entry + QLatin1Char('/') + name)))
            return true;
    }
    return false;
}

}

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table for the
// test of the same name, which then runs once per row. The static helpers above the slots are kept
// out of that section so that they are not run as tests themselves.
class TestSevenZipArchiver : public QObject
{
    Q_OBJECT

private:
    // Lives from initTestCase() to cleanupTestCase(), so what its services hold, such as
    // remembered passwords, carries over from test to test.
    OB::CoreObjects* m_core = nullptr;

    // Makes src/ with a few files, each of the given names holding its own name.
    static void makeSources(const TempTree& tree, const QStringList& names)
    {
        // A failed QVERIFY returns from this helper and not from its caller: the failure is
        // recorded, but the test that called it goes on. Names may hold folders, as in
        // "docs/b.txt".
        for (const QString& name : names)
            QVERIFY(tree.makeFile(QStringLiteral("src/") + name, name.toUtf8()));
    }

    // Packs files from src/ with the real program and not with the driver under test. It runs
    // inside src/, so the entries get paths relative to that folder, and -spd keeps names such as
    // "x?.txt" from matching others. The "a" command adds to an archive that already exists, which
    // literalNames() and awkwardNamesAreAddressedExactly() use to bring in further entries.
    static void makeArchive(
        const TempTree& tree, const QString& archive, const QStringList& names, const QStringList& switches = {})
    {
        QCOMPARE(OB::Test::runArchiver(QStringList{"a"} + switches + QStringList{"-spd", archive} + names,
                     tree.path(QStringLiteral("src"))),
            0);
    }

    // Lists with the program itself, so that changes made by the driver are judged by another
    // reader. An archive with encrypted names needs the password here, or the listing fails.
    static QStringList archivedPaths(const QString& archive, const QByteArray& password = QByteArray())
    {
        QByteArray output;
        QStringList arguments{"l", "-slt", "-spd", archive};
        if (!password.isEmpty())
            arguments << QStringLiteral("-p") + QString::fromUtf8(password);
        // A failed listing comes back as one odd entry. It matches no expected list, so the
        // caller's QCOMPARE fails and shows the reason.
        if (OB::Test::runArchiver(arguments, QString(), &output) != 0)
            return {QStringLiteral("<listing failed>")};
        QStringList paths;
        // The part above the dashed line describes the archive and has a "Path = " line of its
        // own, with the archive's name. Starting at the dashes leaves that one out and keeps the
        // entries.
        const QList<QByteArray> lines = output.mid(output.indexOf("\n----------\n")).split('\n');
        for (const QByteArray& line : lines) {
            // "Path = " is 7 characters long and the rest of the line is kept untrimmed, because
            // names with blanks at either end have to come back exactly.
            if (line.startsWith("Path = "))
                paths << QString::fromUtf8(line.mid(7));
        }
        paths.sort();
        return paths;
    }

private slots:
    void initTestCase()
    {
        m_core = new OB::CoreObjects(nullptr);
        // Many tests run the real program. When initTestCase() fails, Qt Test skips the other
        // tests, so a missing program gives one clear failure and not dozens of confusing ones.
        QVERIFY(QFileInfo(OB::Test::archiverProgram()).isExecutable());
    }

    void cleanupTestCase() { delete m_core; }

    // UnknownError is the status until an operation has run. nothingToDoStartsNothing() uses this
    // to tell that nothing happened.
    void newDriverState()
    {
        SevenZipArchiver archiver(nullptr);
        QCOMPARE(archiver.status(), Result(Result::UnknownError));
    }

    void defaultArchiverIsBesideTheProgram()
    {
        QCOMPARE(SevenZipArchiver::defaultArchiverPath(), OB::Test::archiverProgram());
    }

    void archiverFoundOnPathWhenNotBeside_data()
    {
        QTest::addColumn<QStringList>("onPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("7zz preferred") << QStringList{"7zz", "7z"} << "bin/7zz";
        QTest::newRow("7z") << QStringList{"7z"} << "bin/7z";
        // With nothing on PATH the result is still a path, "7z" in the given folder, although no
        // such file exists. Starting it then reports ArchiverFailedToStart.
        QTest::newRow("none: the folder's own name") << QStringList{} << "app/7z";
    }

    void archiverFoundOnPathWhenNotBeside()
    {
        QFETCH(QStringList, onPath);
        QFETCH(QString, expected);
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("app")));
        QVERIFY(tree.makeDir(QStringLiteral("bin")));
        // The script prints the dashed line that opens a listing and no entries after it, which
        // counts as a valid empty archive. Without that line the run would end in ArchiverFailed,
        // as it does with the recorder in commandLines().
        for (const QString& name : onPath)
            QVERIFY(!OB::Test::writeScript(tree.path(QStringLiteral("bin/") + name), "printf -- '\\n----------\\n'\nexit 0\n").isEmpty());
        // PATH belongs to the whole process. It is reduced to bin/ so that a 7-Zip installed on
        // the machine cannot be found instead.
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", tree.path(QStringLiteral("bin")).toUtf8());
        const QString found = SevenZipArchiver::findArchiver(tree.path(QStringLiteral("app")));
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the short PATH to the tests that follow.
        qputenv("PATH", oldPath);
        QCOMPARE(found, tree.path(expected));

        // What was found runs; nothing found means the archiver cannot start.
        SevenZipArchiver archiver(nullptr);
        archiver.setExecutable(found);
        archiver.loadArchiveItems(Path(tree.path(QStringLiteral("t.7z"))));
        QCOMPARE(archiver.status().code, onPath.isEmpty() ? Result::ArchiverFailedToStart : Result::Success);
    }

    // In the rows that give a value, the number takes three places before the percent sign and a
    // backspace, carriage return or line feed stands just ahead of them: "\r100%" gives 100 and
    // "\n 12%" gives 12. A chunk without such a value gives -1.
    void progressTable_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<int>("percent");

        QTest::newRow("after backspaces") << QByteArray("\b\b\b\b 45%") << 45;
        QTest::newRow("one digit") << QByteArray("\b\b\b\b  7%") << 7;
        QTest::newRow("after carriage return") << QByteArray("\r100%") << 100;
        QTest::newRow("after line feed") << QByteArray("text\n 12% 3 + name") << 12;
        QTest::newRow("at the very start") << QByteArray(" 45%") << -1;
        QTest::newRow("no percent") << QByteArray("Type = 7z") << -1;
        // One chunk may hold several updates. The first is expected, 10, although 20 is the newer
        // one.
        QTest::newRow("only the first value") << QByteArray("\b\b\b\b 10%\b\b\b\b 20%") << 10;
        // Before "50%" there is a blank where the control character would have to be, so the
        // search goes on and finds 30 after the line feed.
        QTest::newRow("unqualified percent skipped") << QByteArray("rate 50% \n 30%") << 30;
        // The first percent sign is at index 3, too early to have a control character and three
        // places before it. The search ends there with -1 although a valid 30 follows, unlike the
        // row above, where the first sign is at index 7.
        QTest::newRow("early percent ends the search") << QByteArray("x 5%\n 30%") << -1;
        QTest::newRow("not a number ends the search") << QByteArray("\nabc%\n 30%") << -1;
    }

    void progressTable()
    {
        QFETCH(QByteArray, chunk);
        QTEST(SevenZipArchiver::progressFromChunk(chunk), "percent");
    }

    // Exact arguments, working folder and list file of each operation, seen by a recording fake.
    void commandLines_data()
    {
        // The tree does not exist yet when this table is filled, so {archive}, {list} and {tree}
        // hold the places of paths that commandLines() puts in later. An empty workDir means that
        // the working folder is not checked.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("encryptHeaders");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("workDir");

        // These arguments end every compression that has a base folder. -snl stores links as
        // links, and -spd turns off wildcards so that "x*.txt" means the file of that name.
        const QStringList compressTail{"-bsp1", "-bb", "-snl", "-spd", "{list}"};
        // One name a line, in quotes: the archiver's reader trims blanks and
        // takes off one pair of surrounding quotes.
        const QByteArray compressList = "\"a.txt\"\n\"dir/\"\n\"x*.txt\"\n";
        // The names are chosen to be misread on a command line: "-dash" as a switch, "@at" as a
        // list file and "x*.txt" as a pattern. In the quoted list, and with -spd, they are plain
        // names. The run takes place in the target folder.
        QTest::newRow("extract") << int(Extract) << "t.7z" << QByteArray() << true << QString()
                                 << QStringList{"x", "{archive}", "-bsp1", "-spd", "{list}"}
                                 << QByteArray("\"docs/\"\n\"docs/a.txt\"\n\"x*.txt\"\n\"-dash\"\n\"@at\"\n") << "out";
        QTest::newRow("compress with base") << int(CompressWithBase) << "t.7z" << QByteArray() << true << QString()
                                            << QStringList{"a", "{archive}"} + compressTail << compressList << "src";
        // Without a base folder there is nothing to be relative to, so the list holds absolute
        // paths and -spf2 joins the arguments.
        QTest::newRow("compress without base")
            << int(CompressWithoutBase) << "t.7z" << QByteArray() << true << QString()
            << QStringList{"a", "{archive}", "-bsp1", "-bb", "-snl", "-spf2", "-spd", "{list}"}
            << QByteArray("\"{tree}/src/a.txt\"\n\"{tree}/src/dir/\"\n") << "";
        // -p comes without a value: the password is handed over at the program's prompt, because
        // arguments can be seen by other processes and are written to the log when the start
        // fails.
        QTest::newRow("7z with password")
            << int(CompressWithBase) << "t.7z" << QByteArray("Sup3r") << true << QString()
            << QStringList{"a", "{archive}", "-p", "-mhe=on"} + compressTail << compressList << "src";
        QTest::newRow("7z with password, open headers")
            << int(CompressWithBase) << "t.7z" << QByteArray("Sup3r") << false << QString()
            << QStringList{"a", "{archive}", "-p", "-mhe=off"} + compressTail << compressList << "src";
        // The format is chosen by the extension without regard to case, so "T.7Z" gets the same
        // -mhe switch as "t.7z".
        QTest::newRow("7z extension in capitals")
            << int(CompressWithBase) << "T.7Z" << QByteArray("Sup3r") << true << QString()
            << QStringList{"a", "{archive}", "-p", "-mhe=on"} + compressTail << compressList << "src";
        // The method "AES-256" of the options turns into "AES256" in the switch. No -mhe appears
        // although encryptHeaders is true, since that switch belongs to 7z archives.
        QTest::newRow("zip with AES-256")
            << int(CompressWithBase) << "t.zip" << QByteArray("Sup3r") << true << "AES-256"
            << QStringList{"a", "{archive}", "-p", "-mem=AES256"} + compressTail << compressList << "src";
        QTest::newRow("zip extension in capitals")
            << int(CompressWithBase) << "t.ZIP" << QByteArray("Sup3r") << true << "ZipCrypto"
            << QStringList{"a", "{archive}", "-p", "-mem=ZipCrypto"} + compressTail << compressList << "src";
        // With no method chosen there is no -mem switch, and 7-Zip's own default for zip applies.
        QTest::newRow("zip without a method")
            << int(CompressWithBase) << "t.zip" << QByteArray("Sup3r") << true << QString()
            << QStringList{"a", "{archive}", "-p"} + compressTail << compressList << "src";
        // A rename list goes in pairs, the old name on one line and the new one on the next, so
        // four lines rename two entries.
        QTest::newRow("rename") << int(Rename) << "t.7z" << QByteArray() << true << QString()
                                << QStringList{"rn", "{archive}", "-bsp1", "-bb", "-spd", "{list}"}
                                << QByteArray("\"old/a.txt\"\n\"new/b.txt\"\n\"x*.txt\"\n\"y.txt\"\n") << "";
        QTest::newRow("delete") << int(Delete) << "t.7z" << QByteArray() << true << QString()
                                << QStringList{"d", "{archive}", "-spf", "-bsp1", "-bb", "-spd", "{list}"}
                                << QByteArray("\"docs/\"\n\"x*.txt\"\n") << "";
        QTest::newRow("technical listing") << int(ListTechnical) << "t.7z" << QByteArray() << true << QString()
                                           << QStringList{"l", "{archive}", "-slt", "-spd"} << QByteArray() << "";
        QTest::newRow("plain listing") << int(ListPlain) << "t.gz" << QByteArray() << true << QString()
                                       << QStringList{"l", "{archive}", "-spd"} << QByteArray() << "";
        // Told the outer format, 7-Zip reads a Debian package's members
        // instead of the stream inside its data member.
        QTest::newRow("Debian package, listing")
            << int(ListTechnical) << "p.DEB" << QByteArray() << true << QString()
            << QStringList{"l", "{archive}", "-tar", "-slt", "-spd"} << QByteArray() << "";
        // The switch reads as -t with the type "ar", the container format of a Debian package; it
        // does not select tar.
        QTest::newRow("Debian package, extract")
            << int(Extract) << "p.deb" << QByteArray() << true << QString()
            << QStringList{"x", "{archive}", "-tar", "-bsp1", "-spd", "{list}"}
            << QByteArray("\"docs/\"\n\"docs/a.txt\"\n\"x*.txt\"\n\"-dash\"\n\"@at\"\n") << "out";
    }

    void commandLines()
    {
        QFETCH(int, operation);
        QFETCH(QString, archiveName);
        QFETCH(QByteArray, password);
        QFETCH(bool, encryptHeaders);
        QFETCH(QString, method);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, list);
        QFETCH(QString, workDir);

        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("out")));
        QVERIFY(tree.makeDir(QStringLiteral("src/dir")));
        const Path archive(tree.path(archiveName));
        // These operations work on an existing archive. The flag decides both whether a file is
        // put there first and whether the program must have been given the copy in the work
        // folder.
        const bool changes = operation == Rename || operation == Delete || operation == CompressWithBase
            || operation == CompressWithoutBase;
        if (changes)
            QVERIFY(tree.makeFile(archiveName, "archive"));
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        CompressOptions options;
        // Rows without a password keep the default options, so their encryptHeaders and method
        // columns play no part.
        if (!password.isEmpty())
            options = withPassword(password, encryptHeaders, method);

        SevenZipArchiver archiver(nullptr);
        // The recorder does not open the archive, so the word "archive" is content enough for the
        // file.
        archiver.setExecutable(writeRecorder(tree));
        bool ok = true;
        switch (Operation(operation)) {
        case Extract:
            ok = archiver.extractItems(archive,
                {inArchive(archive, "docs/"), inArchive(archive, "docs/a.txt"), inArchive(archive, "x*.txt"),
                    inArchive(archive, "-dash"), inArchive(archive, "@at")},
                dirPath(tree.path(QStringLiteral("out"))));
            break;
        case CompressWithBase:
            ok = archiver.compressItems(
                archive, {src.childFile("a.txt"), src.childDir("dir"), src.childFile("x*.txt")}, src, options);
            break;
        case CompressWithoutBase:
            ok = archiver.compressItems(archive, {src.childFile("a.txt"), src.childDir("dir")}, Path(), options);
            break;
        case Rename:
            ok = archiver.moveItems(archive, {inArchive(archive, "old/a.txt"), inArchive(archive, "x*.txt")},
                {inArchive(archive, "new/b.txt"), inArchive(archive, "y.txt")});
            break;
        case Delete:
            ok = archiver.deleteItems(archive, {inArchive(archive, "docs/"), inArchive(archive, "x*.txt")});
            break;
        case ListTechnical:
            archiver.loadArchiveItems(archive);
            break;
        case ListPlain:
            archiver.loadArchiveItemsSimple(archive);
            break;
        }
        QVERIFY(ok);
        // The recorder prints no listing, which is never an empty archive.
        const bool listing = operation == ListTechnical || operation == ListPlain;
        QCOMPARE(archiver.status().code, listing ? Result::ArchiverFailed : Result::Success);

        const QString listName = QString::fromUtf8(readFile(tree.path(QStringLiteral("record/listname"))));
        // The recorder ends every argument with a line feed, which would leave an empty last part;
        // skipping empty parts removes it.
        QStringList recorded = QString::fromUtf8(readFile(tree.path(QStringLiteral("record/args"))))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A change runs on the archive's other name in a work folder beside it.
        const QRegularExpression workFile(
            QStringLiteral("^%1/\\.ombrix-archive-\\d{6}/%2$")
                .arg(QRegularExpression::escape(tree.root()), QRegularExpression::escape(archiveName)));
        // Argument 1 is the archive, right after the command letter. It must be the work copy for
        // a change and must not be one for an extraction or listing; value() gives an empty string
        // if nothing was recorded, which then fails for a change. Folder and name are escaped in
        // the pattern because they contain dots.
        QCOMPARE(workFile.match(recorded.value(1)).hasMatch(), changes);
        // The six digits cannot be foreseen, so after the check above the user's path is put back.
        // One expected list then fits all operations.
        if (changes)
            recorded[1] = archive.toString();
        for (QString& argument : arguments) {
            argument.replace(QStringLiteral("{archive}"), archive.toString());
            argument.replace(QStringLiteral("{list}"), QLatin1Char('@') + listName);
        }
        QCOMPARE(recorded, arguments);
        QCOMPARE(readFile(tree.path(QStringLiteral("record/list"))), list.replace("{tree}", tree.root().toUtf8()));
        if (!workDir.isEmpty())
            QCOMPARE(readFile(tree.path(QStringLiteral("record/pwd"))).trimmed(), tree.path(workDir).toUtf8());

        if (!list.isEmpty()) {
            // The list file lived in the instance's temporary folder and is gone.
            const QString folder = OB::CorePreferences::temporaryDir().asString();
            // The pattern sets no slash between the folder and the file name, so the folder's text
            // has to bring its own at the end.
            QVERIFY2(
                QRegularExpression(QStringLiteral("^%1archiver-paths-\\d{6}$").arg(QRegularExpression::escape(folder)))
                    .match(listName)
                    .hasMatch(),
                qPrintable(listName));
            QVERIFY(!QFile::exists(listName));
        }
    }

    // Empty lists succeed without starting the program. The archive does not even exist here, and
    // still moveItems() and deleteItems() return true: having nothing to do is decided before the
    // check that gives PathDoesNotExist in changesToAMissingArchiveCreateNothing().
    void nothingToDoStartsNothing()
    {
        TempTree tree;
        const Path archive(tree.path(QStringLiteral("t.7z")));
        SevenZipArchiver archiver(nullptr);
        archiver.setExecutable(writeRecorder(tree));
        QVERIFY(archiver.compressItems(archive, {}, Path(), CompressOptions()));
        QVERIFY(archiver.moveItems(archive, {}, {}));
        QVERIFY(archiver.deleteItems(archive, {}));
        QCOMPARE(archiver.status(), Result(Result::UnknownError));
        QVERIFY(!tree.exists(QStringLiteral("record")));
    }

    void passwordRefusedForFormatsWithoutEncryption_data()
    {
        QTest::addColumn<QString>("archiveName");
        QTest::newRow("tar") << "t.tar";
        QTest::newRow("tgz") << "t.tgz";
        QTest::newRow("gz") << "t.gz";
        // The last extension decides, so "t.7z.xz" is an xz file and gets no encryption from the
        // "7z" in the middle.
        QTest::newRow("7z inside the name only") << "t.7z.xz";
    }

    void passwordRefusedForFormatsWithoutEncryption()
    {
        QFETCH(QString, archiveName);
        TempTree tree;
        makeSources(tree, {"a.txt"});
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        SevenZipArchiver archiver(nullptr);
        archiver.setExecutable(writeRecorder(tree));
        // Refused before the program starts. Going on would leave the user with a readable archive
        // where a protected one was asked for, so neither a record nor an archive may exist
        // afterwards.
        QVERIFY(!archiver.compressItems(
            Path(tree.path(archiveName)), {src.childFile("a.txt")}, src, withPassword("secret")));
        QCOMPARE(archiver.status().code, Result::ArchiverFailed);
        QVERIFY(!archiver.status().detail.isEmpty());
        QVERIFY(!tree.exists(QStringLiteral("record")));
        QVERIFY(!tree.exists(archiveName));
    }

    // The list file holds one name per line, so "a\nb" would reach the program as two broken
    // names. All four operations that write a list are covered, for names to be read and for new
    // names.
    void namesWithLineBreaksAreRefused_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("name");
        QTest::newRow("extract, line feed") << int(Extract) << "a\nb";
        QTest::newRow("compress, carriage return") << int(CompressWithBase) << "a\rb";
        QTest::newRow("rename") << int(Rename) << "new\nname";
        QTest::newRow("delete") << int(Delete) << "x\n";
    }

    void namesWithLineBreaksAreRefused()
    {
        QFETCH(int, operation);
        QFETCH(QString, name);
        TempTree tree;
        const Path archive(tree.path(QStringLiteral("t.7z")));
        // Changes to a missing archive fail with PathDoesNotExist. The file has to be there for
        // the line break to be what stops the run.
        if (operation == Rename || operation == Delete)
            QVERIFY(tree.makeFile(QStringLiteral("t.7z"), "archive"));
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        const Path item = inArchive(archive, "ok.txt").renamed(name);
        SevenZipArchiver archiver(nullptr);
        archiver.setExecutable(writeRecorder(tree));
        const QString tempDir = OB::CorePreferences::temporaryDir().toString();
        // Taken before the call and compared after it: a refused name must leave no half-written
        // list file behind. In the extraction and compression rows a good name comes first, so the
        // refusal can come after the list was begun.
        const QStringList before = QDir(tempDir).entryList(QDir::Files);
        bool ok = true;
        switch (Operation(operation)) {
        case Extract:
            ok = archiver.extractItems(archive, {inArchive(archive, "ok.txt"), item}, dirPath(tree.root()));
            break;
        case CompressWithBase:
            ok = archiver.compressItems(
                archive, {src.childFile("ok.txt"), src.childFile(name)}, src, CompressOptions());
            break;
        case Rename:
            ok = archiver.moveItems(archive, {inArchive(archive, "ok.txt")}, {item});
            break;
        default:
            ok = archiver.deleteItems(archive, {item});
            break;
        }
        QVERIFY(!ok);
        QCOMPARE(archiver.status().code, Result::ArchiverFailed);
        QVERIFY(!tree.exists(QStringLiteral("record")));
        QCOMPARE(QDir(tempDir).entryList(QDir::Files), before);
    }

    // The archiver is given text: a name that is not UTF-8 would reach it as
    // another name, and so the item that its replacement characters name.
    // Nothing is run for such a name.
    void namesThatAreNotUtf8AreRefused_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("compress such an item") << int(CompressWithBase);
        QTest::newRow("compress without a base folder") << int(CompressWithoutBase);
        QTest::newRow("extract into such a folder") << int(Extract);
        QTest::newRow("list such an archive") << int(ListTechnical);
    }

    void namesThatAreNotUtf8AreRefused()
    {
        QFETCH(int, operation);
        TempTree tree;
        // The byte 0xFF occurs nowhere in valid UTF-8, so this name has no faithful text form.
        const QByteArray raw = "x\xff";
        QVERIFY(tree.makeFileRaw("src/" + raw, "raw"));
        // The bytes EF BF BD are U+FFFD, the replacement character that a lossy conversion would
        // put in place of 0xFF. With this file present, such a conversion would quietly pick the
        // wrong item instead of failing to find one.
        QVERIFY(tree.makeFileRaw("src/x\xef\xbf\xbd", "lookalike"));
        QVERIFY(tree.makeFileRaw(raw + ".7z", "raw"));
        QVERIFY(tree.makeFileRaw("x\xef\xbf\xbd.7z", "lookalike"));
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        // The decoded form lets the raw name travel through QString and Path, so the driver is
        // given the real name and has to notice by itself that it cannot be passed on.
        const QString rawText = OB::FileNameCodec::decode(raw);
        const Path archive(tree.path(QStringLiteral("t.7z")));
        SevenZipArchiver archiver(nullptr);
        archiver.setExecutable(writeRecorder(tree));
        bool ok = true;
        switch (Operation(operation)) {
        case CompressWithBase:
            ok = archiver.compressItems(archive, {src.childFile(QStringLiteral("ok")), src.childFile(rawText)}, src,
                                        CompressOptions());
            break;
        case CompressWithoutBase:
            ok = archiver.compressItems(archive, {src.childFile(rawText)}, Path(), CompressOptions());
            break;
        case Extract:
            // Neither this folder nor the archive has been made. The error expected below is still
            // the one about UTF-8, so the name has to be checked before anything is looked up by
            // the program.
            ok = archiver.extractItems(archive, {inArchive(archive, "ok.txt")}, dirPath(tree.root()).childDir(rawText));
            break;
        default:
            // A listing returns items and no success flag. ok becomes false when there are no
            // items and the status is ArchiverFailed, which brings this case in line with the
            // others.
            ok = !archiver.loadArchiveItems(Path(tree.path(rawText + QStringLiteral(".7z")))).isEmpty()
                || archiver.status().code != Result::ArchiverFailed;
            break;
        }
        QVERIFY(!ok);
        QCOMPARE(archiver.status().code, Result::ArchiverFailed);
        QVERIFY(archiver.status().errorMessage().contains(QStringLiteral("not valid UTF-8")));
        QVERIFY(!tree.exists(QStringLiteral("record")));
    }

    // The archiver never writes beside the user's archive: a "<archive>.tmp"
    // there is someone else's, stays as it is and stops nothing.
    void foreignTemporaryArchiveIsLeftAlone_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("rename") << int(Rename);
        QTest::newRow("delete") << int(Delete);
        QTest::newRow("compress into an existing archive") << int(CompressWithBase);
    }

    void foreignTemporaryArchiveIsLeftAlone()
    {
        QFETCH(int, operation);
        TempTree tree;
        makeSources(tree, {"a.txt"});
        QVERIFY(tree.makeFile(QStringLiteral("t.7z"), "archive"));
        // While it updates an archive, 7-Zip writes to "<archive>.tmp" beside it. Because the
        // driver lets it work on a copy in a separate folder, a file of that name next to the
        // user's archive is not touched.
        QVERIFY(tree.makeFile(QStringLiteral("t.7z.tmp"), "someone's"));
        const Path archive(tree.path(QStringLiteral("t.7z")));
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        SevenZipArchiver archiver(nullptr);
        archiver.setExecutable(writeRecorder(tree));
        bool ok = true;
        if (operation == Rename)
            ok = archiver.moveItems(archive, {inArchive(archive, "a")}, {inArchive(archive, "b")});
        else if (operation == Delete)
            ok = archiver.deleteItems(archive, {inArchive(archive, "a")});
        else
            ok = archiver.compressItems(archive, {src.childFile("a.txt")}, src, CompressOptions());
        QVERIFY2(ok, qPrintable(archiver.status().errorMessage()));
        QVERIFY(tree.exists(QStringLiteral("record")));
        QCOMPARE(tree.read(QStringLiteral("t.7z.tmp")), QByteArray("someone's"));
        // The recorder changes nothing, so the work copy that is brought back must still hold the
        // same bytes.
        QCOMPARE(tree.read(QStringLiteral("t.7z")), QByteArray("archive"));
    }

    void changesToAMissingArchiveCreateNothing_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::newRow("rename") << true;
        QTest::newRow("delete") << false;
    }

    // The archiver would make an empty archive and report success.
    void changesToAMissingArchiveCreateNothing()
    {
        QFETCH(bool, rename);
        TempTree tree;
        const Path archive(tree.path(QStringLiteral("gone.7z")));
        SevenZipArchiver archiver(nullptr);
        const bool ok = rename ? archiver.moveItems(archive, {inArchive(archive, "a")}, {inArchive(archive, "b")})
                               : archiver.deleteItems(archive, {inArchive(archive, "a")});
        QVERIFY(!ok);
        QCOMPARE(archiver.status().code, Result::PathDoesNotExist);
        // The tree was empty at the start and has to stay so: no archive, and no work folder left
        // over from the attempt.
        QVERIFY(TempTree::entryNames(tree.root()).isEmpty());
    }

    void listingThroughTheDriver()
    {
        TempTree tree;
        makeSources(tree, {"a.txt", "docs/b.txt"});
        const QString archive = tree.path(QStringLiteral("t.7z"));
        makeArchive(tree, archive, {"a.txt", "docs"});
        TestCallback callback;
        SevenZipArchiver archiver(&callback);
        const ArchiveItems items = archiver.loadArchiveItems(Path(archive));
        QCOMPARE(archiver.status(), Result(Result::Success));
        // The folder comes out with a trailing slash, which is how the driver tells "docs/" from a
        // file called "docs".
        QCOMPARE(sortedPaths(items), (QStringList{"a.txt", "docs/", "docs/b.txt"}));
        QCOMPARE(callback.passwordRequests, 0);
    }

    void unreadableArchiveFailsWithTheArchiversMessage()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("broken.7z"), "this is not an archive"));
        SevenZipArchiver archiver(nullptr);
        QVERIFY(archiver.loadArchiveItems(Path(tree.path(QStringLiteral("broken.7z")))).isEmpty());
        QCOMPARE(archiver.status().code, Result::ArchiverFailed);
        QVERIFY2(archiver.status().detail.contains(QStringLiteral("Cannot open the file as")),
            qPrintable(archiver.status().detail));
        // The program's error text can begin with empty lines; the detail starts with the first
        // real one.
        QVERIFY(!archiver.status().detail.startsWith(QLatin1Char('\n')));
    }

    void listingArrivingInPieces()
    {
        TempTree tree;
        // The pauses make the output arrive in three reads, and entry "b" is cut in two: its path
        // comes in the second and "Attributes = D" in the third. Taking the entry as finished at
        // the end of a read would list a file "b" and not the folder "b/". An empty line ends an
        // entry.
        const QString fake = OB::Test::writeScript(tree.path(QStringLiteral("slow")),
            "printf -- '--\\nPath = t.7z\\nType = 7z\\n\\n----------\\n'\n"
            "sleep 0.3\nprintf 'Path = a\\nSize = 1\\n\\nPath = b\\n'\n"
            "sleep 0.3\nprintf 'Attributes = D\\n\\n'\nexit 0\n");
        SevenZipArchiver archiver(nullptr);
        archiver.setExecutable(fake);
        QCOMPARE(
            sortedPaths(archiver.loadArchiveItems(Path(tree.path(QStringLiteral("t.7z"))))), (QStringList{"a", "b/"}));
        QCOMPARE(archiver.status(), Result(Result::Success));
    }

    void wildcardArchiveNameListsOnlyItself()
    {
        TempTree tree;
        makeSources(tree, {"mine.txt", "other.txt"});
        makeArchive(tree, tree.path(QStringLiteral("x*.7z")), {"mine.txt"});
        // As a pattern, "x*.7z" would match this archive too, and other.txt would show up in the
        // listing.
        makeArchive(tree, tree.path(QStringLiteral("x1.7z")), {"other.txt"});
        SevenZipArchiver archiver(nullptr);
        QCOMPARE(
            sortedPaths(archiver.loadArchiveItems(Path(tree.path(QStringLiteral("x*.7z"))))), QStringList{"mine.txt"});
    }

    // Crafted tar entries reach outside the archive root; the listing drops them
    // with a warning, and extraction keeps everything inside the target.
    void unsafeEntries()
    {
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("evil.tar"));
        const QString absolute = tree.path(QStringLiteral("abs-evil"));
        // The fields are name, content and link target. Five of the seven entries are dropped:
        // those with ".." or an absolute path would leave the root, while "a//b" and "./dot.txt"
        // would stay inside but are not in plain form.
        QVERIFY(OB::Test::writeTar(archive,
            {{"good.txt", "good", {}}, {"ok/fine.txt", "fine", {}}, {"ok/./../../x", "escaped", {}},
                {"../evil", "escaped", {}}, {absolute.toUtf8(), "escaped", {}}, {"a//b", "odd", {}},
                {"./dot.txt", "dot", {}}}));

        SevenZipArchiver archiver(nullptr);
        const Path tarPath(archive);
        const ArchiveItems items = archiver.loadArchiveItems(tarPath);
        // The warning names what it left out, one per line.
        QCOMPARE(archiver.status(),
                 Result(Result::UnsafeItems, QStringList{"ok/./../../x", "../evil", absolute, "a//b", "./dot.txt"}.join('\n')));
        // UnsafeItems is a warning and not an error, so the remaining items are still returned and
        // can be extracted.
        QVERIFY(archiver.status().isWarning());
        QCOMPARE(sortedPaths(items), (QStringList{"good.txt", "ok/fine.txt"}));

        // Extracting the listed items, the folder holding a crafted entry included.
        QVERIFY(tree.makeDir(QStringLiteral("target/out")));
        QVERIFY(tree.makeFile(QStringLiteral("target/keep"), "mine"));
        // Asking for the whole folder "ok/" also covers the crafted "ok/./../../x" by its prefix,
        // so leaving it out of the listing is not enough; the extraction has to keep it back as
        // well.
        QVERIFY(archiver.extractItems(tarPath, {inArchive(tarPath, "good.txt"), inArchive(tarPath, "ok/")},
            dirPath(tree.path(QStringLiteral("target/out")))));
        QCOMPARE(tree.read(QStringLiteral("target/out/good.txt")), QByteArray("good"));
        QCOMPARE(tree.read(QStringLiteral("target/out/ok/fine.txt")), QByteArray("fine"));
        // From target/out the entry "ok/./../../x" would land in target/x: ok, up to out, up to
        // target. "../evil" would land there too, so target/ may hold just what the test put into
        // it.
        QCOMPARE(
            QDir(tree.path(QStringLiteral("target"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"keep", "out"}));
        // The absolute entry names a file directly in the tree's root and would show up here.
        // Hidden entries are included so that a leftover work folder would be seen as well.
        QCOMPARE(QDir(tree.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"evil.tar", "target"}));
        QVERIFY(!QFile::exists(absolute));
    }

    // Links stored in an archive never carry later entries outside the target.
    void linksNeverLeadOutsideTheTarget()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("escape")));
        QVERIFY(tree.makeDir(QStringLiteral("target/out")));
        const QString escape = tree.path(QStringLiteral("escape"));
        const Path archive(tree.path(QStringLiteral("links.tar")));
        // Both links lead to the same folder. Seen from target/out, "../../escape" goes up to
        // target and then to the tree's root; the other link names the folder absolutely. Each is
        // followed by an entry below it, which would write into "escape" if the link were
        // followed.
        QVERIFY(OB::Test::writeTar(archive.toString(),
            {{"rel", {}, "../../escape"}, {"rel/x", "escaped", {}}, {"abs", {}, escape.toUtf8()},
                {"abs/y", "escaped", {}}, {"plain.txt", "plain", {}}}));

        SevenZipArchiver archiver(nullptr);
        Paths items;
        // The items come from the driver's own listing, as a user would pick them: the two links
        // and plain.txt.
        for (const OB::ArchiveItem& item : archiver.loadArchiveItems(archive))
            items << Path::archiveRoot(archive).child(RelativePath(item.path));
        // The entries below the links are not listed.
        QCOMPARE(items.size(), 3);
        // Whether the links themselves are made is left open. What counts is that the ordinary
        // file arrives and that "escape" stays empty.
        archiver.extractItems(archive, items, dirPath(tree.path(QStringLiteral("target/out"))));
        QCOMPARE(tree.read(QStringLiteral("target/out/plain.txt")), QByteArray("plain"));
        QCOMPARE(QDir(escape).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // Links that the archiver refuses, for whatever reason it gives, cost
    // only themselves: the extraction succeeds with each of them once in
    // refusedLinks() and nothing in its place. Any other error line, or one
    // that names something the archiver did write, still fails the run.
    void refusedLinksAloneKeepTheExtraction_data()
    {
        QTest::addColumn<QByteArray>("moreErrors");  // printed after the archiver's own
        QTest::addColumn<bool>("succeeds");

        QTest::newRow("refusals only") << QByteArray() << true;
        // The real program already refuses d/up, so this line reports it a second time. The run
        // still succeeds, and refusedLinks() must name the link once.
        QTest::newRow("a refusal repeated") << QByteArray("ERROR: Dangerous link path was ignored : d/up : ../x\n")
                                            << true;
        QTest::newRow("a damaged file") << QByteArray("ERROR: CRC Failed : d/f\n") << false;
        QTest::newRow("a link that cannot be made")
            << QByteArray("ERROR: Can not create symbolic link : Permission denied : d/same\n") << false;
        // There is no " : " in this line and so no entry to tie it to. It cannot be put down to a
        // refused link and fails the run.
        QTest::newRow("a line without a name") << QByteArray("ERROR: Headers Error\n") << false;
        QTest::newRow("a reason that is no link's")
            << QByteArray("ERROR: Unsupported Method : d/up : ../x\n") << false;
        QTest::newRow("a link that the archive does not hold")
            << QByteArray("ERROR: Dangerous link path was ignored : d/none : x\n") << false;
        // The wording is that of a refusal, but d/same was extracted. An error about something
        // that exists in the target is not a harmless refusal, so the wording alone must not
        // decide.
        QTest::newRow("a link that was written")
            << QByteArray("ERROR: Dangerous link path was ignored : d/same : f\n") << false;
        QTest::newRow("a file with data") << QByteArray("ERROR: Dangerous link path was ignored : d/f : x\n")
                                          << false;
    }

    void refusedLinksAloneKeepTheExtraction()
    {
        QFETCH(QByteArray, moreErrors);
        QFETCH(bool, succeeds);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/d/f"), "data"));
        // This link stays within its own folder and is expected to be extracted.
        QVERIFY(tree.makeSymlink(QStringLiteral("src/d/same"), QStringLiteral("f")));
        QVERIFY(tree.makeSymlink(QStringLiteral("src/d/up"), QStringLiteral("../x")));
        // Named like the start of the archiver's line about it.
        QVERIFY(tree.makeFile(QStringLiteral("src/d/a"), "a"));
        // The name holds the " : " that separates the parts of an error line. In a line with "d/a
        // : b : ../y", cutting at the first separator would blame d/a, a plain file that was
        // written, and fail the run for the wrong reason.
        QVERIFY(tree.makeSymlink(QStringLiteral("src/d/a : b"), QStringLiteral("../y")));
        // Leads through "same", which is extracted first.
        QVERIFY(tree.makeSymlink(QStringLiteral("src/d/via"), QStringLiteral("same")));
        QVERIFY(tree.makeDir(QStringLiteral("out")));
        const Path archive(tree.path(QStringLiteral("d.7z")));
        makeArchive(tree, archive.toString(), {"d"}, {"-snl"});
        // Written even when there are no extra errors, because the script prints this file in each
        // run that is not a listing.
        QVERIFY(tree.makeFile(QStringLiteral("more"), moreErrors));

        const QByteArray real = OB::Test::archiverProgram().toUtf8();
        SevenZipArchiver archiver(nullptr);
        // Listings go straight to the real program. Other runs do the real work first, then add
        // the row's lines to the error output and end with the real exit code, so the driver sees
        // true refusals mixed with the extra line.
        archiver.setExecutable(OB::Test::writeScript(tree.path(QStringLiteral("more7z")),
            "case \"$1\" in l) exec '" + real + "' \"$@\";; esac\n'" + real + "' \"$@\"\ncode=$?\ncat '"
                + tree.path(QStringLiteral("more")).toUtf8() + "' >&2\nexit $code\n"));
        const bool ok = archiver.extractItems(archive, {inArchive(archive, "d/")}, dirPath(tree.path("out")));
        QCOMPARE(ok, succeeds);
        if (!succeeds) {
            QCOMPARE(archiver.status().code, Result::ArchiverFailed);
            // The failing line has to reach the user in the message; a general failure text would
            // not be enough.
            QVERIFY2(archiver.status().errorMessage().contains(QString::fromUtf8(moreErrors.trimmed())),
                     qPrintable(archiver.status().errorMessage()));
            return;
        }
        QCOMPARE(archiver.status(), Result());
        QStringList refused;
        for (const SevenZipArchiver::RefusedLink& link : archiver.refusedLinks()) {
            refused << link.path;
            // The reason keeps the program's own line, so the path must appear in it between two
            // separators, even a path that contains one.
            QVERIFY2(link.reason.contains(QStringLiteral(" : ") + link.path + QStringLiteral(" : ")),
                     qPrintable(link.reason));
        }
        // The list is compared as it comes, without sorting, so the order of refusedLinks() is
        // checked along with its content.
        QCOMPARE(refused, (QStringList{"d/a : b", "d/up", "d/via"}));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("out/d"))), (QStringList{"a", "f", "same"}));
        // Reading goes through the link to d/f, which shows that the link was made and leads to
        // the right file.
        QCOMPARE(tree.read(QStringLiteral("out/d/same")), QByteArray("data"));
    }

    void encryptedArchive_data()
    {
        QTest::addColumn<bool>("encryptHeaders");
        QTest::newRow("data encrypted") << false;
        QTest::newRow("headers encrypted") << true;
    }

    void encryptedArchive()
    {
        QFETCH(bool, encryptHeaders);
        TempTree tree;
        makeSources(tree, {"a.txt", "docs/b.txt"});
        const Path archive(tree.path(QStringLiteral("e.7z")));
        // With -mhe=on the names are encrypted too. The blank in the password checks that it
        // reaches the program whole.
        makeArchive(tree, archive.toString(), {"a.txt", "docs"},
            {"-pS3cret pass", encryptHeaders ? QStringLiteral("-mhe=on") : QStringLiteral("-mhe=off")});

        TestCallback callback;
        callback.password = "S3cret pass";
        SevenZipArchiver archiver(&callback);
        const ArchiveItems items = archiver.loadArchiveItems(archive);
        QCOMPARE(archiver.status(), Result(Result::Success));
        QCOMPARE(sortedPaths(items), (QStringList{"a.txt", "docs/", "docs/b.txt"}));
        // Open headers can be listed without a password, so the first question comes with the
        // extraction. With encrypted headers it comes here. Either way the total further down is
        // 1.
        QCOMPARE(callback.passwordRequests, encryptHeaders ? 1 : 0);

        QVERIFY(tree.makeDir(QStringLiteral("out")));
        QVERIFY(archiver.extractItems(archive, {inArchive(archive, "a.txt"), inArchive(archive, "docs/")},
            dirPath(tree.path(QStringLiteral("out")))));
        QCOMPARE(archiver.status(), Result(Result::Success));
        QCOMPARE(tree.read(QStringLiteral("out/a.txt")), QByteArray("a.txt"));
        QCOMPARE(tree.read(QStringLiteral("out/docs/b.txt")), QByteArray("docs/b.txt"));
        // The second prompt of the same driver is answered with the password it holds.
        QCOMPARE(callback.passwordRequests, 1);
        QCOMPARE(callback.askedFor, archive);
        QCOMPARE(callback.progress.last(), 100);
        QCOMPARE(
            OB::CoreObjects::archiveManager()->getPassword(archive), OB::PasswordMasking::obfuscatePassword("S3cret pass"));
    }

    // The rows differ in where a wrong password shows: zip and -mhe=off reveal it on the data, so
    // during an extraction, while -mhe=on already hides the names from a listing.
    void wrongPasswordIsAskedAgain_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("listing"); // else an extraction
        QTest::addColumn<QByteArray>("second"); // empty: the second question is refused
        QTest::newRow("zip, right the second time") << "zip" << QStringList{"-tzip"} << false << QByteArray("Open-88");
        QTest::newRow("zip, refused the second time") << "zip" << QStringList{"-tzip"} << false << QByteArray();
        QTest::newRow("7z data, right the second time")
            << "7z" << QStringList{"-mhe=off"} << false << QByteArray("Open-88");
        QTest::newRow("7z names, extraction") << "7z" << QStringList{"-mhe=on"} << false << QByteArray("Open-88");
        QTest::newRow("7z names, listing") << "7z" << QStringList{"-mhe=on"} << true << QByteArray("Open-88");
        QTest::newRow("7z names, listing refused") << "7z" << QStringList{"-mhe=on"} << true << QByteArray();
    }

    // A password the archiver calls wrong is asked for again, before anything
    // is written: the target holds no trace of the wrong try, and the file
    // whole after the right one. No password reaches the log.
    void wrongPasswordIsAskedAgain()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, switches);
        QFETCH(bool, listing);
        QFETCH(QByteArray, second);
        TempTree tree;
        const QByteArray content = randomBytes(64 * 1024);
        QVERIFY(tree.makeFile(QStringLiteral("src/secret.txt"), content));
        const Path archive(tree.path(QStringLiteral("e.") + format));
        makeArchive(tree, archive.toString(), {"secret.txt"}, QStringList{"-pOpen-88"} + switches);
        QVERIFY(tree.makeDir(QStringLiteral("out")));

        // The first answer is wrong in every row. The second is the right one or, when empty, a
        // refusal.
        ScriptedPasswords callback({"Sesame-77", second});
        SevenZipArchiver archiver(&callback);
        capturedLog.clear();
        // The handler is in place just for the driver's calls and is put back before the first
        // check, because a failing QCOMPARE returns from the test and would leave it installed.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        bool ok = false;
        ArchiveItems items;
        if (listing) {
            items = archiver.loadArchiveItems(archive);
            ok = archiver.status().isOk();
        } else {
            ok = archiver.extractItems(archive, {inArchive(archive, "secret.txt")},
                                       dirPath(tree.path(QStringLiteral("out"))));
        }
        qInstallMessageHandler(previous);

        // Exactly two questions are allowed. An extraction may start the program more than once,
        // so a password that was accepted has to be reused and not asked for a third time.
        QCOMPARE(callback.askedAfterRefusal, (QList<bool>{false, true}));
        QCOMPARE(ok, !second.isEmpty());
        if (second.isEmpty()) {
            QCOMPARE(archiver.status(), Result(Result::CanceledByUser));
            // A refused second question leaves nothing remembered. Keeping the wrong first answer
            // would make the next run fail without asking.
            QVERIFY(OB::CoreObjects::archiveManager()->getPassword(archive).isEmpty());
        } else {
            QCOMPARE(archiver.status(), Result(Result::Success));
            QCOMPARE(OB::CoreObjects::archiveManager()->getPassword(archive),
                     OB::PasswordMasking::obfuscatePassword("Open-88"));
        }
        if (listing) {
            QCOMPARE(sortedPaths(items), second.isEmpty() ? QStringList() : QStringList{"secret.txt"});
        } else {
            // The target must be empty after a refusal: the wrong first try may not leave even an
            // empty or damaged secret.txt.
            QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("out"))),
                     second.isEmpty() ? QStringList() : QStringList{"secret.txt"});
            if (!second.isEmpty())
                QCOMPARE(tree.read(QStringLiteral("out/secret.txt")), content);
        }
        for (const QString& line : std::as_const(capturedLog))
            QVERIFY2(!line.contains(QLatin1String("Sesame-77")) && !line.contains(QLatin1String("Open-88")),
                     qPrintable(line));
    }

    // A zip's entries are checked against a password by one byte, which lets
    // a wrong password through one time in 256; an empty entry has no content
    // that would tell it afterwards. The fake passes such a test of the empty
    // entry, as that byte would: the password is learnt on the entry with
    // content, so the wrong one is still asked for again and nothing fails.
    void wrongPasswordThatAnEmptyEntryLetsThrough()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/a.txt"), "content"));
        QVERIFY(tree.makeFile(QStringLiteral("src/empty.txt"), QByteArray()));
        const Path archive(tree.path(QStringLiteral("e.zip")));
        makeArchive(tree, archive.toString(), {"a.txt", "empty.txt"}, {"-tzip", "-pOpen-88"});
        QVERIFY(tree.makeDir(QStringLiteral("out")));
        const QByteArray real = OB::Test::archiverProgram().toUtf8();
        ScriptedPasswords callback({"Sesame-77", "Open-88"});
        SevenZipArchiver asking(&callback);
        // Test runs whose list names empty.txt are caught: the script prompts, reads a password
        // and reports success whatever it was. All other runs go to the real program. If the
        // driver tried the password on the empty entry, "Sesame-77" would pass and there would be
        // no second question; trying it on a.txt lets the real program refuse it.
        asking.setExecutable(OB::Test::writeScript(tree.path(QStringLiteral("lucky7z")),
            "list=/dev/null\n"
            "for a in \"$@\"; do case \"$a\" in @*) list=\"${a#@}\";; esac; done\n"
            "if [ \"$1\" = t ] && grep -qF empty.txt \"$list\"; then\n"
            "  printf 'Enter password (will not be echoed):'\n"
            "  read -r password\n"
            "  exit 0\n"
            "fi\n"
            "exec '" + real + "' \"$@\"\n"));
        const bool ok = asking.extractItems(archive, {inArchive(archive, "a.txt"), inArchive(archive, "empty.txt")},
                                            dirPath(tree.path(QStringLiteral("out"))));
        QVERIFY2(ok, qPrintable(asking.status().errorMessage()));
        QCOMPARE(callback.askedAfterRefusal, (QList<bool>{false, true}));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("out"))), (QStringList{"a.txt", "empty.txt"}));
        QCOMPARE(tree.read(QStringLiteral("out/a.txt")), QByteArray("content"));
    }

    void wrongPassword()
    {
        TempTree tree;
        makeSources(tree, {"a.txt"});
        const Path archive(tree.path(QStringLiteral("e.7z")));
        makeArchive(tree, archive.toString(), {"a.txt"}, {"-pright"});
        TestCallback callback;
        // This callback does not ask for another try, so the one wrong answer ends the extraction
        // with the program's message and not with a cancel.
        callback.password = "wrong";
        SevenZipArchiver archiver(&callback);
        QVERIFY(tree.makeDir(QStringLiteral("out")));
        QVERIFY(
            !archiver.extractItems(archive, {inArchive(archive, "a.txt")}, dirPath(tree.path(QStringLiteral("out")))));
        QCOMPARE(archiver.status().code, Result::ArchiverFailed);
        QVERIFY2(
            archiver.status().detail.contains(QStringLiteral("Wrong password")), qPrintable(archiver.status().detail));
        // A password that failed must not be remembered, or it would be used for the next run.
        QVERIFY(OB::CoreObjects::archiveManager()->getPassword(archive).isEmpty());
    }

    void passwordNotGivenCancels_data()
    {
        QTest::addColumn<bool>("listing");
        QTest::newRow("listing") << true;
        QTest::newRow("extraction") << false;
    }

    void passwordNotGivenCancels()
    {
        QFETCH(bool, listing);
        TempTree tree;
        makeSources(tree, {"a.txt"});
        const Path archive(tree.path(QStringLiteral("e.7z")));
        // Encrypted names make the listing itself ask; with open headers the question comes with
        // the extraction.
        makeArchive(tree, archive.toString(), {"a.txt"}, {"-psecret", listing ? "-mhe=on" : "-mhe=off"});
        TestCallback callback;  // gives no password
        SevenZipArchiver archiver(&callback);
        if (listing) {
            QVERIFY(archiver.loadArchiveItems(archive).isEmpty());
        } else {
            QVERIFY(tree.makeDir(QStringLiteral("out")));
            QVERIFY(!archiver.extractItems(
                archive, {inArchive(archive, "a.txt")}, dirPath(tree.path(QStringLiteral("out")))));
        }
        // Declining to give a password counts as the user's decision and is reported as a cancel,
        // not as a failure of the archiver.
        QCOMPARE(archiver.status(), Result(Result::CanceledByUser));
        QCOMPARE(callback.passwordRequests, 1);
    }

    void noCallbackLetsTheArchiverDecide()
    {
        TempTree tree;
        makeSources(tree, {"a.txt"});
        const Path archive(tree.path(QStringLiteral("e.7z")));
        makeArchive(tree, archive.toString(), {"a.txt"}, {"-psecret", "-mhe=on"});
        // With no callback there is nobody to ask and nobody who could have declined, so the
        // outcome is the program's failure and not CanceledByUser.
        SevenZipArchiver archiver(nullptr);
        QVERIFY(archiver.loadArchiveItems(archive).isEmpty());
        QCOMPARE(archiver.status().code, Result::ArchiverFailed);
    }

    void rememberedPasswordFollowsTheArchiveFile()
    {
        TempTree tree;
        makeSources(tree, {"a.txt"});
        const Path archive(tree.path(QStringLiteral("e.7z")));
        makeArchive(tree, archive.toString(), {"a.txt"}, {"-psecret", "-mhe=on"});

        TestCallback first;
        first.password = "secret";
        QCOMPARE(SevenZipArchiver(&first).loadArchiveItems(archive).size(), 1);
        QCOMPARE(first.passwordRequests, 1);

        // Another driver finds the remembered password.
        TestCallback second;
        SevenZipArchiver secondArchiver(&second);
        QCOMPARE(secondArchiver.loadArchiveItems(archive).size(), 1);
        QCOMPARE(second.passwordRequests, 0);

        // A change by another program makes it stale; the user is asked again.
        QVERIFY(tree.setTime(QStringLiteral("e.7z"), 1700000000));
        TestCallback third;
        third.password = "secret";
        QCOMPARE(SevenZipArchiver(&third).loadArchiveItems(archive).size(), 1);
        QCOMPARE(third.passwordRequests, 1);
    }

    void changingRunKeepsThePasswordRemembered()
    {
        TempTree tree;
        makeSources(tree, {"a.txt", "b.txt"});
        const Path archive(tree.path(QStringLiteral("e.7z")));
        makeArchive(tree, archive.toString(), {"a.txt", "b.txt"}, {"-psecret", "-mhe=on"});

        TestCallback callback;
        callback.password = "secret";
        SevenZipArchiver archiver(&callback);
        // The rename rewrites the archive file, which by the rule in
        // rememberedPasswordFollowsTheArchiveFile() would make the password stale. After its own
        // change the driver has to remember it again for the new file.
        QVERIFY(archiver.moveItems(archive, {inArchive(archive, "a.txt")}, {inArchive(archive, "renamed.txt")}));
        QCOMPARE(archiver.status(), Result(Result::Success));
        QCOMPARE(archivedPaths(archive.toString(), "secret"), (QStringList{"b.txt", "renamed.txt"}));

        TestCallback later;
        SevenZipArchiver laterArchiver(&later);
        QCOMPARE(sortedPaths(laterArchiver.loadArchiveItems(archive)), (QStringList{"b.txt", "renamed.txt"}));
        // This callback has no password to give, so a lost one would show both as a request here
        // and as an empty listing above.
        QCOMPARE(later.passwordRequests, 0);
    }

    void compressWithPassword_data()
    {
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<bool>("encryptHeaders");
        QTest::addColumn<QString>("method");
        QTest::newRow("7z, headers encrypted") << "p.7z" << true << QString();
        QTest::newRow("7z, open headers") << "p.7z" << false << QString();
        QTest::newRow("zip AES-256") << "p.zip" << true << "AES-256";
        QTest::newRow("zip ZipCrypto") << "p.zip" << true << "ZipCrypto";
    }

    void compressWithPassword()
    {
        QFETCH(QString, archiveName);
        QFETCH(bool, encryptHeaders);
        QFETCH(QString, method);
        TempTree tree;
        makeSources(tree, {"a.txt"});
        const Path archive(tree.path(archiveName));
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        SevenZipArchiver archiver(nullptr);
        QVERIFY(archiver.compressItems(
            archive, {src.childFile("a.txt")}, src, withPassword("pa ss", encryptHeaders, method)));
        QCOMPARE(archiver.status(), Result(Result::Success));
        // The options' password is never remembered.
        QVERIFY(OB::CoreObjects::archiveManager()->getPassword(archive).isEmpty());

        // Without the password nothing comes out; with it the file does.
        QByteArray output;
        QVERIFY(tree.makeDir(QStringLiteral("out")));
        QVERIFY(OB::Test::runArchiver({"x", "-pwrong", archive.toString()}, tree.path(QStringLiteral("out")), &output)
            != 0);
        // The failed run with the wrong password may have left an a.txt behind. -y answers the
        // question about overwriting it.
        QVERIFY(
            OB::Test::runArchiver({"x", "-y", "-ppa ss", archive.toString()}, tree.path(QStringLiteral("out")), &output)
            == 0);
        QCOMPARE(tree.read(QStringLiteral("out/a.txt")), QByteArray("a.txt"));

        // Encrypted headers cannot even be listed without the password.
        const bool headersHidden = encryptHeaders && archiveName.endsWith(u"7z");
        QCOMPARE(OB::Test::runArchiver({"l", "-slt", archive.toString()}, QString(), &output) != 0, headersHidden);
        if (!method.isEmpty()) {
            // The output now holds the detailed listing from the line above, the last run to fill
            // it, and that listing names the encryption method.
            QVERIFY2(output.contains(method == u"AES-256" ? "AES-256" : "ZipCrypto"), output.constData());
        }
    }

    void literalNames()
    {
        TempTree tree;
        // Some of these files are bait. As a pattern "x*.txt" would also take x1.txt and x?.txt,
        // and "[ab].txt" would take a.txt in a reader that knows character sets.
        makeSources(tree, {"x1.txt", "x*.txt", "x?.txt", "-dash.txt", "@at.txt", "[ab].txt", "a.txt"});
        const Path archive(tree.path(QStringLiteral("t.7z")));
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        SevenZipArchiver archiver(nullptr);

        QVERIFY(archiver.compressItems(archive,
            {src.childFile("x*.txt"), src.childFile("-dash.txt"), src.childFile("@at.txt"), src.childFile("[ab].txt")},
            src, CompressOptions()));
        QCOMPARE(archivedPaths(archive.toString()), (QStringList{"-dash.txt", "@at.txt", "[ab].txt", "x*.txt"}));

        // Adds the bait to the archive that the driver made, so that the extraction, rename and
        // delete below have wrong entries within reach.
        makeArchive(tree, archive.toString(), {"x1.txt", "x?.txt", "a.txt"});
        QVERIFY(tree.makeDir(QStringLiteral("out")));
        QVERIFY(archiver.extractItems(archive, {inArchive(archive, "x*.txt"), inArchive(archive, "[ab].txt")},
            dirPath(tree.path(QStringLiteral("out")))));
        QCOMPARE(QDir(tree.path(QStringLiteral("out"))).entryList(QDir::Files, QDir::Name),
            (QStringList{"[ab].txt", "x*.txt"}));

        // As patterns, "x?.txt" would rename x1.txt and x*.txt as well, and "x*.txt" would delete
        // x1.txt. Of the seven entries one gets a new name and one goes, which leaves the six
        // listed below.
        QVERIFY(archiver.moveItems(archive, {inArchive(archive, "x?.txt")}, {inArchive(archive, "y.txt")}));
        QVERIFY(archiver.deleteItems(archive, {inArchive(archive, "x*.txt")}));
        QCOMPARE(archivedPaths(archive.toString()),
            (QStringList{"-dash.txt", "@at.txt", "[ab].txt", "a.txt", "x1.txt", "y.txt"}));
    }

    // Blanks at either end and surrounding quotes are names of their own:
    // every operation reaches exactly the named entry, never the one that
    // trimming or unquoting the name would give.
    void awkwardNamesAreAddressedExactly_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : TempTree::awkwardNames()) {
            // Names with a line feed cannot be put in a list file and are refused, which
            // namesWithLineBreaksAreRefused() covers.
            if (!name.contains(QLatin1Char('\n')))
                QTest::newRow(qPrintable(name)) << name;
        }
    }

    void awkwardNamesAreAddressedExactly()
    {
        QFETCH(QString, name);
        // What a reader that trims and unquotes would make of the name.
        QString lookAlike = name.trimmed();
        // A name of a in quotes becomes plain a. The size check keeps a single quote character
        // from being taken for both the opening and the closing one.
        if (lookAlike.size() >= 2 && lookAlike.startsWith(QLatin1Char('"')) && lookAlike.endsWith(QLatin1Char('"')))
            lookAlike = lookAlike.mid(1, lookAlike.size() - 2);
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("src/") + name, "awkward"));
        const Path archive(tree.path(QStringLiteral("t.7z")));
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        const Path entry = Path::archiveRoot(archive).childFile(name);
        SevenZipArchiver archiver(nullptr);

        // The look-alike does not exist yet, so a driver that trimmed or unquoted the name would
        // find no file to pack.
        QVERIFY2(archiver.compressItems(archive, {src.childFile(name)}, src, CompressOptions()),
            qPrintable(archiver.status().errorMessage()));
        QCOMPARE(archivedPaths(archive.toString()), QStringList{name});
        QStringList expected{name};
        // Where trimming and unquoting change nothing there is no second name, and the archive
        // keeps one entry. Otherwise the look-alike joins it and must survive every later step
        // untouched.
        if (lookAlike != name) {
            QVERIFY(tree.makeFile(QStringLiteral("src/") + lookAlike, "look-alike"));
            makeArchive(tree, archive.toString(), {lookAlike});
            expected << lookAlike;
        }
        expected.sort();
        QCOMPARE(archivedPaths(archive.toString()), expected);

        QVERIFY(tree.makeDir(QStringLiteral("out")));
        QVERIFY(archiver.extractItems(archive, {entry}, dirPath(tree.path(QStringLiteral("out")))));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("out"))), QStringList{name});
        QCOMPARE(tree.read(QStringLiteral("out/") + name), QByteArray("awkward"));

        // The blank at the end makes the new name awkward too, so the second line of the rename
        // pair is tested along with the first.
        const QString newName = name + QStringLiteral(" (2) ");
        QVERIFY(archiver.moveItems(archive, {entry}, {Path::archiveRoot(archive).childFile(newName)}));
        // The new name may sort elsewhere than the old one, so the expected list is sorted again
        // before it is compared.
        expected.replace(expected.indexOf(name), newName);
        expected.sort();
        QCOMPARE(archivedPaths(archive.toString()), expected);

        QVERIFY(archiver.deleteItems(archive, {Path::archiveRoot(archive).childFile(newName)}));
        expected.removeOne(newName);
        QCOMPARE(archivedPaths(archive.toString()), expected);
    }

    // An entry below a link of the same archive is left out of the listing
    // and never extracted, also by an archiver that would follow the link.
    void entriesBelowLinksAreNeverExtracted()
    {
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("outside")));
        QVERIFY(tree.makeDir(QStringLiteral("out")));
        const Path archive(tree.path(QStringLiteral("links.tar")));
        QVERIFY(OB::Test::writeTar(archive.toString(),
            {{"link", {}, tree.path(QStringLiteral("outside")).toUtf8()}, {"link/file", "escaped", {}},
                {"dir/plain.txt", "plain", {}}}));

        SevenZipArchiver archiver(nullptr);
        const ArchiveItems items = archiver.loadArchiveItems(archive);
        // The link itself is an ordinary item and is listed. What is left out, and named in the
        // warning, is the entry that would be written through it.
        QCOMPARE(archiver.status(), Result(Result::UnsafeItems, QStringLiteral("link/file")));
        QCOMPARE(sortedPaths(items), (QStringList{"dir/plain.txt", "link"}));

        // Lists with the real archiver; extracts every entry not excluded,
        // writing files through whatever links it made before.
        const QByteArray real = OB::Test::archiverProgram().toUtf8();
        // The script takes no notice of the names it is asked for and unpacks the whole archive,
        // so the list given with -x@ is the one thing that can hold "link/file" back. Names are
        // looked up there as whole lines in quotes, so that list must be quoted like the others.
        // Plain files are written by redirection, which follows links: without the exclusion
        // "escaped" would end up in outside/.
        archiver.setExecutable(OB::Test::writeScript(tree.path(QStringLiteral("following7z")),
            "case \"$1\" in l) exec '" + real
                + "' \"$@\";; esac\n"
                  "archive=\"$2\"; excluded=/dev/null\n"
                  "for a in \"$@\"; do case \"$a\" in -x@*) excluded=\"${a#-x@}\";; esac; done\n"
                  "tar -tf \"$archive\" | while IFS= read -r name; do\n"
                  "  grep -qxF \"\\\"$name\\\"\" \"$excluded\" && continue\n"
                  "  case \"$(tar -tvf \"$archive\" \"$name\" | head -n 1 | cut -c1)\" in\n"
                  "    l) tar -xf \"$archive\" \"$name\";;\n"
                  "    -) mkdir -p \"$(dirname \"$name\")\"; tar -xOf \"$archive\" \"$name\" > \"$name\";;\n"
                  "  esac\n"
                  "done\n"));
        // The link is requested too, so it is made before the entry below it comes up in the
        // archive.
        QVERIFY2(archiver.extractItems(archive, {inArchive(archive, "link"), inArchive(archive, "dir/")},
                     dirPath(tree.path(QStringLiteral("out")))),
            qPrintable(archiver.status().errorMessage()));
        QCOMPARE(tree.read(QStringLiteral("out/dir/plain.txt")), QByteArray("plain"));
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("outside"))), QStringList());
    }

    void overwritePromptIsAnswered()
    {
        TempTree tree;
        makeSources(tree, {"a.txt"});
        const Path archive(tree.path(QStringLiteral("t.7z")));
        makeArchive(tree, archive.toString(), {"a.txt"});
        QVERIFY(tree.makeFile(QStringLiteral("out/a.txt"), "old content"));
        SevenZipArchiver archiver(nullptr);
        // 7-Zip asks before it replaces a file, and there is no callback here to pass the question
        // to. The driver has to answer by itself, or the run would wait or keep the old content.
        QVERIFY(
            archiver.extractItems(archive, {inArchive(archive, "a.txt")}, dirPath(tree.path(QStringLiteral("out")))));
        QCOMPARE(tree.read(QStringLiteral("out/a.txt")), QByteArray("a.txt"));
    }

    void abortCompressionIntoNewArchive()
    {
        TempTree tree;
        // 8 << 20 is 8388608 bytes, 8 MiB. Being random it takes a while to compress, so the abort
        // has time to arrive in the middle of the work.
        QVERIFY(tree.makeFile(QStringLiteral("src/big.bin"), randomBytes(8 << 20)));
        const Path archive(tree.path(QStringLiteral("new.7z")));
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        TestCallback callback;
        // The abort waits until the archive has appeared in the work folder, so it hits a run that
        // has really begun to write.
        callback.abortWhen = [&] { return isWriting(tree, QStringLiteral("new.7z")); };
        SevenZipArchiver archiver(&callback);
        QVERIFY(!archiver.compressItems(archive, {src.childFile("big.bin")}, src, CompressOptions()));
        QCOMPARE(archiver.status(), Result(Result::CanceledByUser));
        // Neither a partial archive nor the work folder may remain.
        QCOMPARE(TempTree::entryNames(tree.root()), QStringList{"src"});
    }

    void abortCompressionIntoExistingArchive()
    {
        TempTree tree;
        makeSources(tree, {"a.txt"});
        QVERIFY(tree.makeFile(QStringLiteral("src/big.bin"), randomBytes(8 << 20)));
        const Path archive(tree.path(QStringLiteral("t.7z")));
        makeArchive(tree, archive.toString(), {"a.txt"});
        const QByteArray original = readFile(archive.toString());
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        TestCallback callback;
        // For an existing archive the work folder holds its copy t.7z before the program writes
        // anything, so that name would trigger too soon. The .tmp file appears when 7-Zip starts
        // on the changed archive.
        callback.abortWhen = [&] { return isWriting(tree, QStringLiteral("t.7z.tmp")); };
        SevenZipArchiver archiver(&callback);
        QVERIFY(!archiver.compressItems(archive, {src.childFile("big.bin")}, src, CompressOptions()));
        QCOMPARE(archiver.status(), Result(Result::CanceledByUser));
        // The user's archive is compared byte for byte: until a change has succeeded it must not
        // be touched.
        QCOMPARE(readFile(archive.toString()), original);
        QCOMPARE(TempTree::entryNames(tree.root()), (QStringList{"src", "t.7z"}));
    }

    // A "<archive>.tmp" that was there before the run is not the run's to delete.
    void abortLeavesForeignTemporaryFile_data()
    {
        QTest::addColumn<bool>("extract");
        QTest::newRow("extraction") << true;
        QTest::newRow("compression into a new archive") << false;
    }

    void abortLeavesForeignTemporaryFile()
    {
        QFETCH(bool, extract);
        TempTree tree;
        makeSources(tree, {"a.txt"});
        const Path archive(tree.path(QStringLiteral("t.7z")));
        if (extract)
            makeArchive(tree, archive.toString(), {"a.txt"});
        QVERIFY(tree.makeFile(QStringLiteral("t.7z.tmp"), "user data"));
        QVERIFY(tree.makeDir(QStringLiteral("out")));
        TestCallback callback;
        callback.abortWhen = [] { return true; };
        SevenZipArchiver archiver(&callback);
        // A real archiver can finish a one-file job before the abort reaches
        // it, and a finished job stands; this one lists the archive but is
        // still working on the job when asked to stop.
        archiver.setExecutable(OB::Test::writeScript(tree.path(QStringLiteral("slow")),
            "[ \"$1\" = l ] && exec 7z \"$@\"\necho working\nexec sleep 60\n"));
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        const bool ok = extract
            ? archiver.extractItems(archive, {inArchive(archive, "a.txt")}, dirPath(tree.path(QStringLiteral("out"))))
            : archiver.compressItems(archive, {src.childFile("a.txt")}, src, CompressOptions());
        QVERIFY(!ok);
        QCOMPARE(archiver.status(), Result(Result::CanceledByUser));
        QCOMPARE(tree.read(QStringLiteral("t.7z.tmp")), QByteArray("user data"));
        // The extraction had an archive from the start and must keep it. A canceled compression
        // into a new one must not leave any.
        QCOMPARE(tree.exists(QStringLiteral("t.7z")), extract);
    }

    void abortWhileTheArchiverIsSilent()
    {
        TempTree tree;
        const Path archive(tree.path(QStringLiteral("t.7z")));
        QVERIFY(tree.makeFile(QStringLiteral("t.7z"), "archive"));
        TestCallback callback;
        QElapsedTimer timer;
        timer.start();
        // The script prints nothing, so there is no output to wake the driver. The condition turns
        // true after 300 ms and is seen only if isAborted() is also polled during silence.
        callback.abortWhen = [&] { return timer.elapsed() > 300; };
        SevenZipArchiver archiver(&callback);
        archiver.setExecutable(OB::Test::writeScript(tree.path(QStringLiteral("silent")), "exec sleep 60\n"));
        QVERIFY(!archiver.deleteItems(archive, {inArchive(archive, "a.txt")}));
        QCOMPARE(archiver.status(), Result(Result::CanceledByUser));
        // The limit lies far below the 60 seconds of the sleep, so passing it shows that the
        // process was stopped and not waited for, with room for a slow machine.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

    void crashingArchiver()
    {
        TempTree tree;
        const Path archive(tree.path(QStringLiteral("t.7z")));
        SevenZipArchiver archiver(nullptr);
        // The shell sends the signal to itself, so the program ends by a crash and not with an
        // exit code.
        archiver.setExecutable(OB::Test::writeScript(tree.path(QStringLiteral("crash")), "kill -SEGV $$\n"));
        QVERIFY(archiver.loadArchiveItems(archive).isEmpty());
        QCOMPARE(archiver.status(), Result(Result::ArchiverFailed, QStringLiteral("Process crashed.")));
    }

    void failingArchiverDoublesLineBreaks()
    {
        TempTree tree;
        const Path archive(tree.path(QStringLiteral("t.7z")));
        QVERIFY(tree.makeFile(QStringLiteral("t.7z"), "archive"));
        SevenZipArchiver archiver(nullptr);
        // The error output is "\nfirst\nsecond\n\n". Line breaks at both ends are dropped and the
        // one in the middle is doubled, which gives "first\n\nsecond".
        archiver.setExecutable(
            OB::Test::writeScript(tree.path(QStringLiteral("fail")), "printf '\\nfirst\\nsecond\\n\\n' >&2\nexit 2\n"));
        QVERIFY(!archiver.deleteItems(archive, {inArchive(archive, "a.txt")}));
        QCOMPARE(archiver.status(), Result(Result::ArchiverFailed, QStringLiteral("first\n\nsecond")));
    }

    void missingProgramIsLoggedWithoutPassword()
    {
        TempTree tree;
        makeSources(tree, {"a.txt"});
        const Path src = dirPath(tree.path(QStringLiteral("src")));
        SevenZipArchiver archiver(nullptr);
        // The folder "missing" is not made either, so the start fails at once and the arguments
        // are logged.
        const QString missing = tree.path(QStringLiteral("missing/7z"));
        archiver.setExecutable(missing);
        capturedLog.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const bool ok = archiver.compressItems(
            Path(tree.path(QStringLiteral("t.7z"))), {src.childFile("a.txt")}, src, withPassword("Sup3rSecret"));
        qInstallMessageHandler(previous);
        QVERIFY(!ok);
        QCOMPARE(archiver.status(), Result(Result::ArchiverFailedToStart));
        // The count comes first because the fixed positions below depend on it: at() must not be
        // called beyond the end of the list.
        QCOMPARE(capturedLog.size(), 5);
        QCOMPARE(capturedLog.at(0), QStringLiteral("Archiver failed to start."));
        QVERIFY(capturedLog.at(1).startsWith(QStringLiteral("Error code:")));
        QVERIFY(capturedLog.at(2).startsWith(QStringLiteral("Error message:")));
        QCOMPARE(capturedLog.at(3), QStringLiteral("Program: ") + missing);
        QVERIFY(capturedLog.at(4).startsWith(QStringLiteral("Arguments: a ")));
        // The blanks on both sides show that -p stands alone, with no password attached to it.
        QVERIFY(capturedLog.at(4).contains(QStringLiteral(" -p ")));
        for (const QString& line : std::as_const(capturedLog))
            QVERIFY2(!line.contains(QStringLiteral("Sup3rSecret")), qPrintable(line));
    }

    // Output arrives in pieces: a prompt or the marker split between them still counts.
    void splitPromptIsAnswered()
    {
        TempTree tree;
        const Path archive(tree.path(QStringLiteral("t.7z")));
        const QByteArray answer = tree.path(QStringLiteral("answer")).toUtf8();
        // The prompt is cut inside the word "password", with a pause that puts the halves into
        // separate reads. The script then stores the line it receives. The time limit of 10
        // seconds ends the wait if no answer comes, so the test fails on an empty answer and does
        // not hang.
        const QString fake = OB::Test::writeScript(tree.path(QStringLiteral("prompt")),
            "printf 'Enter pass'\nsleep 0.3\nprintf 'word (will not be echoed):'\n"
            "pw=$(timeout 10 head -n 1)\nprintf '%s' \"$pw\" > '"
                + answer + "'\nexit 0\n");
        TestCallback callback;
        callback.password = "split secret";
        SevenZipArchiver archiver(&callback);
        archiver.setExecutable(fake);
        QVERIFY(tree.makeDir(QStringLiteral("out")));
        QVERIFY(
            archiver.extractItems(archive, {inArchive(archive, "a.txt")}, dirPath(tree.path(QStringLiteral("out")))));
        // The blank in the password has to survive, and the line feed that ends the answer is
        // taken off by the shell.
        QCOMPARE(tree.read(QStringLiteral("answer")), QByteArray("split secret"));
        QCOMPARE(callback.passwordRequests, 1);
    }

    void extractionProgressStartsAfterTheSplitTypeMarker()
    {
        TempTree tree;
        const Path archive(tree.path(QStringLiteral("t.7z")));
        // The 33% comes before the "Type = " line and must not be reported, although it follows a
        // line feed and would count as progress by itself. The marker is split after "Ty", so the
        // driver has to join reads to see it. In printf, %% prints one percent sign.
        const QString fake = OB::Test::writeScript(tree.path(QStringLiteral("typed")),
            "printf '\\n 33%%\\nTy'\nsleep 0.3\n"
            "printf 'pe = 7z\\n'\nsleep 0.3\n"
            "printf '\\b\\b\\b\\b 50%%'\nsleep 0.3\nexit 0\n");
        TestCallback callback;
        SevenZipArchiver archiver(&callback);
        archiver.setExecutable(fake);
        QVERIFY(tree.makeDir(QStringLiteral("out")));
        QVERIFY(
            archiver.extractItems(archive, {inArchive(archive, "a.txt")}, dirPath(tree.path(QStringLiteral("out")))));
        // 50 is the one value after the marker, and 100 is added when the run has succeeded.
        QCOMPARE(callback.progress, (QList<int>{50, 100}));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code that moc
// generates for it has to be included below; without it the program would not link.
OB_TEST_MAIN(TestSevenZipArchiver)
#include "tst_sevenziparchiver.moc"
