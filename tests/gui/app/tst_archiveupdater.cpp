/*
 * Checks how changes to files extracted from an archive find their way back into it. A test
 * typically registers a copy with an ArchiveUpdater, alters the copy on disk, runs a check and
 * compares the question shown and then the archive's content. The question is a modal box, so the
 * answers are queued before the check starts. The writing is done by a task that the main window's
 * monitor runs, so waitForTasks() comes before the archive is read, except after
 * checkBeforeExit(), which finishes the work itself.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "gui/app/archiveupdater.h"
#include "gui/app/mainwindow.h"
#include "gui/foundation/preferences.h"
#include "gui/tasks/taskmanager.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "temptree.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

using OB::ArchiveUpdater;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

class TestArchiveUpdater : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_dir;
    std::unique_ptr<OB::MainWindow> m_window;
    Path m_root;

    // The same name has three places: file() is in the test folder, member() inside pack.zip,
    // copyOf() in copies/. So copyOf("a.txt") is the extracted copy of member("a.txt").
    QString file(const QString& name) const { return m_dir->path(name); }
    Path member(const QString& name) const { return m_root.childFile(name); }
    Path copyOf(const QString& name) const { return Path::fromString(file("copies/" + name), false); }

    static bool write(const Path& path, const QByteArray& data)
    {
        QFile out(path.toString());
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(data) == data.size();
    }

    // The member as the archive holds it now.
    QByteArray archived(const QString& name) const
    {
        QByteArray output;
        // x -so sends the member to standard output instead of a file. A failure gives a text that
        // matches no expected content, so the comparison fails and says why.
        if (OB::Test::runArchiver({"x", "-so", file("pack.zip"), name}, m_dir->root(), &output) != 0)
            return "(cannot extract)";
        return output;
    }

    // Registers the extracted copy of the member, as opening it does.
    void watch(ArchiveUpdater& updater, const QString& name) const
    {
        updater.registerFile(member(name), copyOf(name));
    }

    // Runs one check answering the scripted boxes; returns what was shown
    // (the message, then the texts of the detail rows, one a line).
    static QList<OB::Test::SeenModal> check(ArchiveUpdater& updater, const QStringList& answers)
    {
        // Set up first, because checkFiles() comes back only after its boxes are closed. With no
        // answers given, the returned list should be empty.
        ModalAnswerer answerer;
        for (const QString& answer : answers)
            answerer.answer(ModalAnswer::button(answer));
        updater.checkFiles();
        // QVERIFY2 leaves its function with a bare return, which a function returning a list does
        // not allow; the lambda takes that return. The failure is recorded and the boxes seen are
        // still returned.
        [&] { QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n'))); }();
        return answerer.seen();
    }

    static bool waitForTasks()
    {
        // Runs the event loop while it waits, up to 30 seconds, so the tasks can make progress and
        // the count can fall.
        return QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000);
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        // work/ goes into the archive and copies/ plays the extracted files; both begin with the
        // same text, such as "old a.txt", so a copy counts as unchanged until a test writes to it.
        for (const char* name : {"a.txt", "b.txt"}) {
            QVERIFY(m_dir->makeFile(QStringLiteral("work/") + name, QByteArray("old ") + name));
            QVERIFY(m_dir->makeFile(QStringLiteral("copies/") + name, QByteArray("old ") + name));
        }
        // Run inside work/ so that the members are stored without a folder, as member() expects.
        QCOMPARE(OB::Test::runArchiver({"a", "-bd", file("pack.zip"), "a.txt", "b.txt"}, file("work")), 0);
        m_root = Path::archiveRoot(Path::fromString(file("pack.zip"), false));
        // The window's task monitor runs the copies back into the archive.
        m_window = std::make_unique<OB::MainWindow>();
        // Tasks run as bars: no progress window among the answered boxes.
        OB::Preferences::autoMinimizeTasks.setValue(true);
    }

    void cleanupFunction() override
    {
        // The window's monitor works on the archive, so the window goes before the folder that
        // holds it.
        m_window.reset();
        m_dir.reset();
    }

private slots:
    void changeIsAskedAboutAndWrittenBack()
    {
        ArchiveUpdater updater(nullptr);
        watch(updater, "a.txt");
        QVERIFY(check(updater, {}).isEmpty());

        QVERIFY(write(copyOf("a.txt"), "new a.txt, longer"));
        const QList<OB::Test::SeenModal> seen = check(updater, {"Yes"});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().text.section('\n', 0, 0),
                 QStringLiteral("Temporary file extracted from archive has been changed. Do you want to update the "
                                "archive?"));
        QCOMPARE(seen.first().buttons, (QStringList{"Yes", "No"}));
        QVERIFY(waitForTasks());
        QCOMPARE(archived("a.txt"), QByteArray("new a.txt, longer"));
        QCOMPARE(archived("b.txt"), QByteArray("old b.txt"));
        // The answer settles the change.
        QVERIFY(check(updater, {}).isEmpty());
    }

    void detailsNameArchiveAndMember()
    {
        ArchiveUpdater updater(nullptr);
        QVERIFY(m_dir->makeFile("copies/deep.txt", "x"));
        // The archive holds no sub/deep.txt, which does not matter here: the answer is No, so
        // nothing is written.
        updater.registerFile(m_root.childDir("sub").childFile("deep.txt"), copyOf("deep.txt"));
        QVERIFY(write(copyOf("deep.txt"), "changed"));
        const QList<OB::Test::SeenModal> seen = check(updater, {"No"});
        QCOMPARE(seen.size(), 1);
        const QStringList lines = seen.first().text.split('\n');
        // Long values are elided in the narrow box.
        QVERIFY2(lines.contains("pack.zip"), qPrintable(lines.join('|')));
        QVERIFY2(lines.value(2).startsWith("sub/") && lines.value(2).endsWith(".txt"), qPrintable(lines.join('|')));
    }

    void noDeclinesOnlyThisChange()
    {
        ArchiveUpdater updater(nullptr);
        watch(updater, "a.txt");
        QVERIFY(write(copyOf("a.txt"), "first change"));
        QCOMPARE(check(updater, {"No"}).size(), 1);
        QVERIFY(check(updater, {}).isEmpty());
        // Also of another length, 14 bytes after 12, so the change does not rest on the clock
        // having moved on between the writes.
        QVERIFY(write(copyOf("a.txt"), "second change!"));
        QCOMPARE(check(updater, {"No"}).size(), 1);
        QCOMPARE(archived("a.txt"), QByteArray("old a.txt"));
    }

    void changedFilesAreAskedInTurn()
    {
        ArchiveUpdater updater(nullptr);
        watch(updater, "a.txt");
        watch(updater, "b.txt");
        QVERIFY(write(copyOf("a.txt"), "new a"));
        QVERIFY(write(copyOf("b.txt"), "new b"));
        // The answers go by registration order: No to a.txt, Yes to b.txt, within a single check.
        QCOMPARE(check(updater, {"No", "Yes"}).size(), 2);
        QVERIFY(waitForTasks());
        QCOMPARE(archived("a.txt"), QByteArray("old a.txt"));
        QCOMPARE(archived("b.txt"), QByteArray("new b"));
    }

    void deletedCopyIsSkipped()
    {
        ArchiveUpdater updater(nullptr);
        watch(updater, "a.txt");
        QVERIFY(OB::FileSystem::removeFile(copyOf("a.txt")));
        QVERIFY(check(updater, {}).isEmpty());
        QVERIFY(check(updater, {}).isEmpty());
    }

    // A save in the same second as the registration, with the same size.
    void changeWithinTheSameSecondIsSeen()
    {
        ArchiveUpdater updater(nullptr);
        const QByteArray name = OB::FileNameCodec::encode(copyOf("a.txt").toString());
        // First the access time, then the modification time, the one that matters here: 0.1 s past
        // a fixed second. Set before watch(), so that the registration sees it.
        struct timespec times[2] = {{0, 0}, {1700000000, 100000000}};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        watch(updater, "a.txt");
        QVERIFY(write(copyOf("a.txt"), "new a.txt"));
        // 0.2 s now, in the same second; "old a.txt" and "new a.txt" are both 9 bytes. The write
        // itself had moved the time to the present, so it is set back, leaving the nanoseconds as
        // the only difference in time and size.
        times[1].tv_nsec = 200000000;
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        QCOMPARE(check(updater, {"Yes"}).size(), 1);
        QVERIFY(waitForTasks());
        QCOMPARE(archived("a.txt"), QByteArray("new a.txt"));
    }

    void changeIsAskedAboutBeforeExit()
    {
        ArchiveUpdater updater(nullptr);
        watch(updater, "a.txt");
        QVERIFY(write(copyOf("a.txt"), "last words"));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("Yes"));
        updater.checkBeforeExit();
        // Written back by the time the call returns, before the folder goes.
        QCOMPARE(archived("a.txt"), QByteArray("last words"));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
    }

    void formatThatCannotBeWrittenKeepsTheCopy()
    {
        ArchiveUpdater updater(nullptr);
        QVERIFY(m_dir->makeFile("copies/c.txt", "old"));
        // No old.rar is ever made: the format in the name is enough for the refusal.
        const Path inRar = Path::archiveRoot(Path::fromString(file("old.rar"), false)).childFile("c.txt");
        updater.registerFile(inRar, copyOf("c.txt"));
        QVERIFY(write(copyOf("c.txt"), "edited"));
        const QList<OB::Test::SeenModal> seen = check(updater, {"OK"});
        QCOMPARE(seen.size(), 1);
        const QStringList lines = seen.first().text.split('\n');
        QVERIFY2(lines.first().contains("cannot be updated"), qPrintable(lines.first()));
        // The copy's path, elided in the narrow box.
        QVERIFY2(lines.value(2).startsWith('/') && lines.value(2).endsWith("txt"), qPrintable(lines.join('|')));
        QCOMPARE(seen.first().buttons, QStringList{"OK"});
        QCOMPARE(OB::TaskManager::taskCount(), 0);
        // Said once for the change; the copy stays.
        QVERIFY(check(updater, {}).isEmpty());
        QVERIFY(QFile::exists(copyOf("c.txt").toString()));
    }

    // A question open over a tick never lets a second check begin.
    void noSecondCheckWhileAsking()
    {
        ArchiveUpdater updater(nullptr);
        watch(updater, "a.txt");
        watch(updater, "b.txt");
        QVERIFY(write(copyOf("a.txt"), "new a"));
        QVERIFY(write(copyOf("b.txt"), "new b"));
        int asked = 0;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("No"));
        answerer.answer(ModalAnswer::button("No"));
        // A zero timer fires in the next event loop to run, here that of the first box, so the
        // inner call lands in the middle of the outer check.
        QTimer::singleShot(0, &updater, [&] {
            ++asked;
            // Called while the first question is open: must do nothing.
            updater.checkFiles();
        });
        updater.checkFiles();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(asked, 1);
        // One box for each file: a check begun inside the other would have asked again and shown
        // more.
        QCOMPARE(answerer.seen().size(), 2);
    }
};

OB_GUI_TEST_MAIN(TestArchiveUpdater)

#include "tst_archiveupdater.moc"
