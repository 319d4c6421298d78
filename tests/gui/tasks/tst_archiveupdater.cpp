#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/scopedworkdiroverride.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "gui/app/application.h"
#include "gui/app/mainwindow.h"
#include "gui/foundation/preferences.h"
#include "gui/tasks/archiveupdater.h"
#include "gui/tasks/taskmanager.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "scopedenvironmentvariable.h"
#include "smallvolume.h"
#include "temptree.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <optional>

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

    QString file(const QString& name) const { return m_dir->path(name); }
    Path member(const QString& name) const { return m_root.childFile(name); }
    Path copyOf(const QString& name) const { return Path::fromString(file("copies/" + name), false); }

    static bool write(const Path& path, const QByteArray& data)
    {
        QFile out(path.toString());
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(data) == data.size();
    }

    // The member as the archive holds it now.
    QByteArray archived(const QString& name, const QString& archive = QString()) const
    {
        QByteArray output;
        if (OB::Test::runArchiver({"x", "-so", archive.isEmpty() ? file("pack.zip") : archive, name}, m_dir->root(),
                                  &output)
            != 0)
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
        ModalAnswerer answerer;
        for (const QString& answer : answers)
            answerer.answer(ModalAnswer::button(answer));
        updater.checkFiles();
        [&] { QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n'))); }();
        return answerer.seen();
    }

    // Every file below the kept-edits folder.
    static QStringList keptFiles()
    {
        QStringList files;
        QDirIterator it(ArchiveUpdater::keptCopiesDir().toString(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    // The permission bits of the kept-edits folder, of the folder of the kept
    // copy and of the copy, as "0700 0700 0600".
    static QString keptModes(const Path& kept)
    {
        QStringList modes;
        for (const Path& item : {ArchiveUpdater::keptCopiesDir(), kept.parent(), kept}) {
            struct stat st {};
            modes.append(::lstat(QFile::encodeName(item.toString()).constData(), &st) == 0
                             ? QString::asprintf("%04o", unsigned(st.st_mode & 07777))
                             : QStringLiteral("missing"));
        }
        return modes.join(QLatin1Char(' '));
    }

    static bool waitForTasks()
    {
        return QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000);
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        for (const char* name : {"a.txt", "b.txt"}) {
            QVERIFY(m_dir->makeFile(QStringLiteral("work/") + name, QByteArray("old ") + name));
            QVERIFY(m_dir->makeFile(QStringLiteral("copies/") + name, QByteArray("old ") + name));
        }
        QCOMPARE(OB::Test::runArchiver({"a", "-bd", file("pack.zip"), "a.txt", "b.txt"}, file("work")), 0);
        m_root = Path::archiveRoot(Path::fromString(file("pack.zip"), false));
        // The window's task monitor runs the copies back into the archive.
        m_window = std::make_unique<OB::MainWindow>();
        // Tasks run as bars: no progress window among the answered boxes.
        OB::Preferences::autoMinimizeTasks.setValue(true);
    }

    void cleanupFunction() override
    {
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
        updater.registerFile(m_root.childDir("sub").childFile("deep.txt"), copyOf("deep.txt"));
        QVERIFY(write(copyOf("deep.txt"), "changed"));
        const QList<OB::Test::SeenModal> seen = check(updater, {"No"});
        QCOMPARE(seen.size(), 1);
        const QStringList lines = seen.first().text.split('\n');
        // Long values are elided in the narrow box.
        QVERIFY2(lines.contains("pack.zip"), qPrintable(lines.join('|')));
        QVERIFY2(lines.value(2).startsWith("sub/") && lines.value(2).endsWith(".txt"), qPrintable(lines.join('|')));
    }

    // The edit goes back into the archive it came from, also after this
    // program changed it, and after what moved only the archive's change time
    // (its mode, an attribute, a name of it made and removed, a rename away
    // and back): its content is what it was. Where that archive is gone or
    // another file took its name, the user is told what became of it and the
    // edit stays unwritten, offered to keep.
    void archiveThatWentElsewhere_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("told");  // empty: written back
        QTest::newRow("changed by this program") << "change" << "";
        QTest::newRow("its mode changed") << "chmod" << "";
        QTest::newRow("an extended attribute set") << "xattr" << "";
        QTest::newRow("a hard link made and removed") << "link" << "";
        QTest::newRow("renamed away and back") << "away and back" << "";
        QTest::newRow("renamed") << "rename" << "the archive it came from was moved, renamed or deleted since.";
        QTest::newRow("deleted") << "delete" << "the archive it came from was moved, renamed or deleted since.";
        QTest::newRow("replaced by another archive")
            << "replace" << "another file has taken the name of the archive it came from since.";
    }

    void archiveThatWentElsewhere()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, told);
        ArchiveUpdater updater(nullptr);
        updater.registerFile(member("a.txt"), copyOf("a.txt"),
                             OB::ArchiveChange::originOf(Path::fromString(file("pack.zip"), false)));
        // Taken on the updater's thread before anything happens to the archive.
        QTRY_VERIFY(!updater.originDigest(copyOf("a.txt")).isEmpty());
        const QByteArray archiveName = QFile::encodeName(file("pack.zip"));
        if (meanwhile == u"change") {
            OB::SevenZipArchiver archiver(nullptr);
            QVERIFY(archiver.deleteItems(Path::fromString(file("pack.zip"), false), {member("b.txt")}));
        } else if (meanwhile == u"chmod") {
            QCOMPARE(::chmod(archiveName.constData(), 0600), 0);
        } else if (meanwhile == u"xattr") {
            if (::setxattr(archiveName.constData(), "user.note", "x", 1, 0) != 0)
                QSKIP("the temporary folder's file system keeps no extended attributes");
        } else if (meanwhile == u"link") {
            const QByteArray other = QFile::encodeName(file("same.zip"));
            QCOMPARE(::link(archiveName.constData(), other.constData()), 0);
            QCOMPARE(::unlink(other.constData()), 0);
        } else if (meanwhile == u"away and back") {
            QVERIFY(QFile::rename(file("pack.zip"), file("moved.zip")));
            QVERIFY(QFile::rename(file("moved.zip"), file("pack.zip")));
        } else if (meanwhile == u"rename") {
            QVERIFY(QFile::rename(file("pack.zip"), file("moved.zip")));
        } else if (meanwhile == u"delete") {
            QVERIFY(QFile::remove(file("pack.zip")));
        } else {
            QCOMPARE(OB::Test::runArchiver({"a", "-bd", file("other.zip"), "b.txt"}, file("work")), 0);
            QVERIFY(QFile::remove(file("pack.zip")));
            QVERIFY(QFile::rename(file("other.zip"), file("pack.zip")));
        }
        const QByteArray before = m_dir->read("pack.zip");
        QVERIFY(write(copyOf("a.txt"), "edited"));

        if (told.isEmpty()) {
            QCOMPARE(check(updater, {"Yes"}).size(), 1);
            QVERIFY(waitForTasks());
            QCOMPARE(archived("a.txt"), QByteArray("edited"));
            QVERIFY(check(updater, {}).isEmpty());
            return;
        }
        const QList<OB::Test::SeenModal> seen = check(updater, {"OK"});
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().text.startsWith(
                     QStringLiteral("Temporary file extracted from archive has been changed, but ") + told
                     + QStringLiteral(" The changed file is kept until the program ends.")),
                 qPrintable(seen.first().text));
        QVERIFY(waitForTasks());
        QCOMPARE(m_dir->read("pack.zip"), before);
        if (meanwhile == u"rename")
            QCOMPARE(archived("a.txt", file("moved.zip")), QByteArray("old a.txt"));
        // Asked once per change, and offered at the end as an edit that did not reach its archive.
        QVERIFY(check(updater, {}).isEmpty());
        QCOMPARE(updater.registeredFiles().size(), 1);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("Keep")));
        updater.checkBeforeExit();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(keptFiles().size(), 1);
    }

    void noDeclinesOnlyThisChange()
    {
        ArchiveUpdater updater(nullptr);
        watch(updater, "a.txt");
        QVERIFY(write(copyOf("a.txt"), "first change"));
        QCOMPARE(check(updater, {"No"}).size(), 1);
        QVERIFY(check(updater, {}).isEmpty());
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
        struct timespec times[2] = {{0, 0}, {1700000000, 100000000}};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        watch(updater, "a.txt");
        QVERIFY(write(copyOf("a.txt"), "new a.txt"));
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

    // An edit counts as written back only once its task has finished
    // cleanly: a failed one is offered again, and at the end of the run the
    // copy is listed and kept where the user can find it.
    void failedWriteBackIsOfferedAgainAndKeptAtExit_data()
    {
        QTest::addColumn<QString>("atExit");
        QTest::newRow("keep") << "Keep";
        QTest::newRow("delete") << "Delete";
    }

    void failedWriteBackIsOfferedAgainAndKeptAtExit()
    {
        QFETCH(QString, atExit);
        OB::Test::SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        const QString pack = volume.path(QStringLiteral("pack.zip"));
        QVERIFY(QFile::copy(file("pack.zip"), pack));
        const Path root = Path::archiveRoot(Path::fromString(pack, false));
        ArchiveUpdater updater(nullptr);
        updater.registerFile(root.childFile("a.txt"), copyOf("a.txt"));
        QVERIFY(write(copyOf("a.txt"), "edited a.txt"));
        // Nothing, root included, can change the archive now.
        QVERIFY(volume.remountReadOnly());

        // Yes, and the task reports its failure.
        const QList<OB::Test::SeenModal> first = check(updater, {"Yes", "OK"});
        QCOMPARE(first.size(), 2);
        QVERIFY2(first.last().text.startsWith(QStringLiteral("Archiver failed.")), qPrintable(first.last().text));
        QVERIFY(waitForTasks());
        QCOMPARE(archived("a.txt", pack), QByteArray("old a.txt"));

        const QList<OB::Test::SeenModal> again = check(updater, {"No"});
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first().text.section('\n', 0, 0),
                 QStringLiteral("The changed file extracted from the archive could not be written back into it. Do "
                                "you want to try again?"));
        QVERIFY(check(updater, {}).isEmpty());

        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(atExit));
        updater.checkBeforeExit();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 1);
        const QString asked = answerer.seen().first().text;
        QVERIFY2(asked.contains(QStringLiteral("\npack.zip: a.txt\n")), qPrintable(asked));
        QVERIFY2(asked.contains(ArchiveUpdater::keptCopiesDir().toNativePath()), qPrintable(asked));
        QCOMPARE(answerer.seen().first().buttons, (QStringList{"Keep", "Delete"}));
        const QStringList kept = keptFiles();
        if (atExit == QLatin1String("Keep")) {
            QCOMPARE(kept.size(), 1);
            QVERIFY2(kept.first().contains(QStringLiteral("/pack.zip ")), qPrintable(kept.first()));
            QCOMPARE(OB::Test::readFile(kept.first()), QByteArray("edited a.txt"));
            QCOMPARE(keptModes(Path::fromString(kept.first(), false)), QStringLiteral("0700 0700 0600"));
        } else {
            QVERIFY(kept.isEmpty());
        }
    }

    void unwrittenCopiesOutliveACrash_data()
    {
        // The XDG data home; DIR stands for the test's folder, RELATIVE for it without its leading "/".
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("keptIn");    // HOME stands for the home folder
        // A kept-edits folder of an earlier run, open to all, with a copy in it.
        QTest::addColumn<bool>("openBefore");
        QTest::newRow("data home of the session") << "" << "HOME/.local/share" << false;
        QTest::newRow("data home elsewhere") << "DIR/data" << "DIR/data" << false;
        // Relative: ignored, never below the folder the program was started
        // from (nor below the root, when taken as a path from there).
        QTest::newRow("relative data home") << "RELATIVE/relative data" << "HOME/.local/share" << false;
        QTest::newRow("kept-edits folder open to all") << "" << "HOME/.local/share" << true;
    }

    // A run that ends without its exit check (a crash): the next start keeps
    // the copies never written back, says where, and drops the rest.
    void unwrittenCopiesOutliveACrash()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, keptIn);
        QFETCH(bool, openBefore);
        std::optional<OB::Test::ScopedEnvironmentVariable> xdg;
        if (!dataHome.isEmpty())
            xdg.emplace("XDG_DATA_HOME", dataHome.replace(QLatin1String("DIR"), m_dir->root())
                                             .replace(QLatin1String("RELATIVE"), m_dir->root().mid(1)));
        keptIn.replace(QLatin1String("HOME"), QDir::homePath()).replace(QLatin1String("DIR"), m_dir->root());
        const QString keptFolder = keptIn + QStringLiteral("/Ombrix/kept archive edits/");
        QString earlier;
        if (openBefore) {
            earlier = keptFolder + QStringLiteral("pack.zip 123456/a.txt");
            QVERIFY(QDir().mkpath(QFileInfo(earlier).path()));
            QVERIFY(write(Path::fromString(earlier, false), "edited before"));
            for (const QString& folder : {keptFolder, QFileInfo(earlier).path()})
                QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
            QVERIFY(::chmod(QFile::encodeName(earlier).constData(), 0644) == 0);
        }
        QVERIFY(m_dir->makeDir(QStringLiteral("started here")));
        const OB::ScopedWorkDirOverride startedHere(file("started here"));
        const Path instance = OB::CorePreferences::temporaryDir();
        QVERIFY(!instance.isNull());
        const Path changed = instance.childDir("111111").childFile("a.txt");
        const Path unchanged = instance.childDir("222222").childFile("b.txt");
        const Path written = instance.childDir("333333").childFile("c.txt");
        for (const Path& copy : {changed, unchanged, written}) {
            QVERIFY(OB::FileSystem::makeDir(copy.parent().toString()));
            QVERIFY(write(copy, "old"));
            // As the archive gave it; its kept copy is the user's alone all the same.
            QVERIFY(::chmod(QFile::encodeName(copy.toString()).constData(), 0644) == 0);
        }
        {
            ArchiveUpdater updater(nullptr);
            updater.registerFile(member("a.txt"), changed);
            updater.registerFile(member("b.txt"), unchanged);
            updater.registerFile(member("c.txt"), written);
            QVERIFY(write(changed, "edited a"));
            QVERIFY(write(written, "edited c"));
            QCOMPARE(check(updater, {"No", "Yes"}).size(), 2);
            QVERIFY(waitForTasks());
            QCOMPARE(archived("c.txt"), QByteArray("edited c"));
        }
        // The lock goes with the process.
        OB::CorePreferences::takeTemporaryDirLock().reset();

        const OB::ArchiveUpdater::KeptCopies kept = OB::Application::cleanupStaleTempDirs();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().archive, QStringLiteral("pack.zip"));
        QCOMPARE(kept.first().member, QStringLiteral("a.txt"));
        QStringList expectedFiles{kept.first().location.toString()};
        if (openBefore)
            expectedFiles.append(earlier);
        QStringList files = keptFiles();
        files.sort();
        expectedFiles.sort();
        QCOMPARE(files, expectedFiles);
        QVERIFY2(kept.first().location.toString().startsWith(keptFolder), qPrintable(kept.first().location.toString()));
        QCOMPARE(keptModes(kept.first().location), QStringLiteral("0700 0700 0600"));
        QCOMPARE(OB::Test::TempTree::entryNames(file("started here")), QStringList());
        QVERIFY(!QFileInfo::exists(file("relative data")));
        QCOMPARE(OB::Test::readFile(kept.first().location.toString()), QByteArray("edited a"));
        QVERIFY(!QFileInfo::exists(instance.toString()));

        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("OK"));
        ArchiveUpdater::showKeptCopies(kept, nullptr);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY2(answerer.seen().value(0).text.contains(kept.first().location.toNativePath()),
                 qPrintable(answerer.seen().value(0).text));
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
        QTimer::singleShot(0, &updater, [&] {
            ++asked;
            // Called while the first question is open: must do nothing.
            updater.checkFiles();
        });
        updater.checkFiles();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(asked, 1);
        QCOMPARE(answerer.seen().size(), 2);
    }
};

OB_GUI_TEST_MAIN(TestArchiveUpdater)

#include "tst_archiveupdater.moc"
