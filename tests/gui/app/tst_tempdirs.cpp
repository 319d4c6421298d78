/*
 * Checks how a start clears away what ended instances left: their temporary folders, the partial
 * files they wrote beside the user's own, and the records of those files. Each test lays out such
 * remains, runs Application::cleanupStaleTempDirs and looks at what is gone, what is kept and what
 * was logged. Whether a folder's lock has a living holder decides its fate, and LockHolder plays
 * that other process. LeftoverJournal's provider is shared state: tests point it at a dead run's
 * folder while recording and put it back through a scope guard. The last test turns to the other
 * side, how this instance protects its own folder.
 */
#include "core/paths/dirlock.h"
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/services/corepreferences.h"
#include "gui/app/application.h"

#include "guitestmain.h"
#include "lockholder.h"
#include "messagelog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <memory>

using OB::Application;
using OB::CorePreferences;
using OB::DirLock;
using OB::Path;

enum class Leftover { LockHeld, LockFree, NoLockFile, Hidden, PlainFile, OldLockHeld };
// QTest keeps the column's values in a QVariant, which needs the type declared, and the macro has
// to stand at global scope.
Q_DECLARE_METATYPE(Leftover)

namespace {

QString commonDir()
{
    return CorePreferences::commonTemporaryDir().toString();
}

bool writeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

}

class TestTempDirs : public OB::Test::GuiTest
{
    Q_OBJECT

protected:
    void cleanupFunction() override
    {
        // What one function left must not meet the next one's clean-up.
        if (commonDir().isEmpty())
            return;
        // An empty path would make QDir mean the current directory, and the loop would delete its
        // contents; hence the return above.
        QDir common(commonDir());
        // Hidden entries are included because one row leaves a folder whose name starts with a
        // dot. Without NoDotAndDotDot the loop would also reach the parent folder.
        const QStringList names = common.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : names)
            OB::FileSystem::forceDeletePath(common.filePath(name));
    }

private slots:
    void cleanupOfLeftovers_data()
    {
        QTest::addColumn<Leftover>("leftover");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("lock held by a running process: kept") << Leftover::LockHeld << false;
        QTest::newRow("lock of a dead process: deleted") << Leftover::LockFree << true;
        QTest::newRow("no lock file: deleted") << Leftover::NoLockFile << true;
        QTest::newRow("hidden: kept") << Leftover::Hidden << false;
        QTest::newRow("plain file: ignored") << Leftover::PlainFile << false;
        // A lock is stale only when its holder is gone, never because it is old.
        QTest::newRow("held lock a minute old: kept") << Leftover::OldLockHeld << false;
    }

    // Builds one leftover from the row's kind, runs the clean-up and checks both disk and log. For
    // LockFree the folder gets sub/file and a lock whose holder is killed, so it must vanish with
    // exactly one message; for LockHeld the same folder must stay, with no message.
    void cleanupOfLeftovers()
    {
        QFETCH(Leftover, leftover);
        QFETCH(bool, deleted);
        const QString name = leftover == Leftover::Hidden ? QStringLiteral(".2026-12-14-123456")
                                                          : QStringLiteral("2026-12-14-123456");
        const QString item = commonDir() + u'/' + name;
        std::unique_ptr<OB::Test::LockHolder> holder;
        if (leftover == Leftover::PlainFile) {
            QVERIFY(writeFile(item));
        } else {
            QVERIFY(QDir().mkpath(item + QStringLiteral("/sub")));
            QVERIFY(writeFile(item + QStringLiteral("/sub/file")));
        }
        if (leftover == Leftover::LockHeld || leftover == Leftover::LockFree || leftover == Leftover::OldLockHeld) {
            holder = std::make_unique<OB::Test::LockHolder>(item + QStringLiteral("/lock"));
            QVERIFY(holder->isLocked());
        }
        // Killing the holder, instead of letting it release the lock, gives the state that a
        // crashed instance leaves.
        if (leftover == Leftover::LockFree)
            holder->kill();
        if (leftover == Leftover::OldLockHeld)
            QVERIFY(OB::FileSystem::setLastModified(Path::fromString(item + QStringLiteral("/lock"), false),
                                                    QDateTime::currentDateTime().addSecs(-60)));
        // Opened after the preparations, so that the exact comparisons below cover the clean-up's
        // messages alone.
        OB::Test::MessageLog log;

        Application::cleanupStaleTempDirs();

        QCOMPARE(QFileInfo::exists(item), !deleted);
        const QStringList expectedLog{QStringLiteral("deleted stale temporary folder \"%1\"").arg(item)};
        QCOMPARE(log.messages(QtInfoMsg), deleted ? expectedLog : QStringList());
        QVERIFY(log.messages(QtWarningMsg).isEmpty());
        // A kept folder must also be whole: one that was emptied but not removed would pass the
        // check for existence.
        if (!deleted && leftover != Leftover::PlainFile)
            QVERIFY(QFile::exists(item + QStringLiteral("/sub/file")));
    }

    void whatADeadInstanceWroteBesideTheUsersFilesGoes()
    {
        const QString dead = commonDir() + QStringLiteral("/2026-12-14-333333");
        // Beside the common folder, not in it, as a user's folder would be. The function's own
        // clean-up does not reach there, so a scope guard removes it.
        const QString user = commonDir() + QStringLiteral("/../user-folder");
        QVERIFY(QDir().mkpath(dead));
        QVERIFY(QDir().mkpath(user));
        const auto removeUser = qScopeGuard([&] { OB::FileSystem::forceDeletePath(user); });
        // The dead instance's records, as it wrote them before it ended.
        OB::LeftoverJournal::setDirProvider([dead] { return Path::fromString(dead, true); });
        const auto restore = qScopeGuard([] { OB::LeftoverJournal::setDirProvider([] { return CorePreferences::runDir(); }); });
        // The path is later compared as a string with the reported leftover and the log, so the
        // ".." is resolved first.
        const QString partial = QDir::cleanPath(user + QStringLiteral("/.ombrix-part-1"));
        const QString unrecorded = QDir::cleanPath(user + QStringLiteral("/.ombrix-part-2"));
        OB::LeftoverJournal::Entry first = OB::LeftoverJournal::record(partial);
        QVERIFY(writeFile(partial));
        // Confirms that the dead run made the first file, which allows its removal. The second
        // stays unconfirmed: it could be someone else's, so it must survive and be reported.
        QVERIFY(first.made());
        OB::LeftoverJournal::Entry second = OB::LeftoverJournal::record(unrecorded);
        QVERIFY(writeFile(unrecorded));
        // This file has no record, so the clean-up must not touch it although it lies beside
        // recorded ones.
        QVERIFY(writeFile(user + QStringLiteral("/document")));
        OB::Test::MessageLog log;

        QStringList leftovers;
        Application::cleanupStaleTempDirs(&leftovers);

        QVERIFY(!QFileInfo::exists(partial));
        QCOMPARE(leftovers, QStringList{unrecorded});
        QVERIFY(QFileInfo::exists(unrecorded));
        QVERIFY(QFileInfo::exists(user + QStringLiteral("/document")));
        QVERIFY(!QFileInfo::exists(dead));
        QVERIFY(log.messages(QtInfoMsg).contains(QStringLiteral("removed what an ended instance left \"%1\"").arg(partial)));
    }

    // The records of a run outlive a reboot that empties the temporary
    // folders: the start settles those of ended runs and leaves those of a
    // run that goes on.
    void endedRunsAreSettledAtTheStart()
    {
        const QString dead = CorePreferences::commonRunDir().toString() + QStringLiteral("/2026-12-14-555555");
        const QString user = QDir::cleanPath(commonDir() + QStringLiteral("/../user-folder"));
        QVERIFY(QDir().mkpath(dead));
        QVERIFY(QDir().mkpath(user));
        const auto removeUser = qScopeGuard([&] { OB::FileSystem::forceDeletePath(user); });
        const QString partial = user + QStringLiteral("/.ombrix-part-1");
        const QString unrecorded = user + QStringLiteral("/.ombrix-part-2");
        const QString ours = user + QStringLiteral("/.ombrix-part-3");
        {
            // The block limits the redirection: at its end the provider names this run's folder
            // again, so the third record below belongs to the living run.
            OB::LeftoverJournal::setDirProvider([dead] { return Path::fromString(dead, true); });
            const auto restore = qScopeGuard([] { OB::LeftoverJournal::setDirProvider([] { return CorePreferences::runDir(); }); });
            OB::LeftoverJournal::Entry first = OB::LeftoverJournal::record(partial);
            QVERIFY(writeFile(partial));
            QVERIFY(first.made());
            // The entry is destroyed at the end of the block, before the clean-up runs; keep()
            // lets its record outlive it, as a record does when the process dies.
            first.keep();
            OB::LeftoverJournal::Entry second = OB::LeftoverJournal::record(unrecorded);
            QVERIFY(writeFile(unrecorded));
            second.keep();
        }
        // This run's own, in its own folder.
        OB::LeftoverJournal::Entry own = OB::LeftoverJournal::record(ours);
        QVERIFY(writeFile(ours));
        QVERIFY(own.made());
        // Stands for the reboot: the temporary folders are gone, and the clean-up has only the
        // records under the common run folder to go by.
        QVERIFY(QDir(commonDir()).removeRecursively());

        QStringList leftovers;
        Application::cleanupStaleTempDirs(&leftovers);

        QVERIFY(!QFileInfo::exists(partial));
        QCOMPARE(leftovers, QStringList{unrecorded});
        QVERIFY(QFileInfo::exists(unrecorded));
        QVERIFY(!QFileInfo::exists(dead));
        // Confirmed as made, just like the removed file, but its run is still going on, so neither
        // it nor that run's folder may be touched.
        QVERIFY(QFileInfo::exists(ours));
        QVERIFY(QFileInfo::exists(CorePreferences::runDir().toString()));
    }

    void undeletableFolderOnlyWarns()
    {
        const QString stale = commonDir() + QStringLiteral("/2026-12-14-111111");
        const QString other = commonDir() + QStringLiteral("/2026-12-14-222222");
        QVERIFY(QDir().mkpath(stale));
        QVERIFY(QDir().mkpath(other));
        QVERIFY(writeFile(stale + QStringLiteral("/pinned")));
        // Root may delete anything a permission bit guards; an immutable file it cannot.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), stale + QStringLiteral("/pinned")}) != 0)
            QSKIP("the file system of the temporary folder cannot make a file immutable");
        // The flag has to come off however the test ends, or the clean-up after this function
        // could not delete the folder either.
        const auto release = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), stale + QStringLiteral("/pinned")});
        });
        OB::Test::MessageLog log;

        Application::cleanupStaleTempDirs();

        QCOMPARE(log.messages(QtWarningMsg),
                 QStringList{QStringLiteral("cannot delete stale temporary folder \"%1\"").arg(stale)});
        QVERIFY(QFile::exists(stale + QStringLiteral("/pinned")));
        // The others are still cleaned up.
        QVERIFY(!QFileInfo::exists(other));
    }

    void instanceFolderIsLockedFromItsFirstAppearance()
    {
        // Another instance's clean-up running while this folder is made.
        bool checkedWhileHidden = false;
        // The hook is called with candidate names while temporaryDir() is making the folder.
        // Hidden candidates are passed over; at the visible name it runs a whole clean-up, which
        // must not take the new folder away.
        OB::FileSystem::setUniqueNameHooks(nullptr, [&](const Path& candidate) {
            if (candidate.name().startsWith(u'.'))
                return;
            Application::cleanupStaleTempDirs();
            checkedWhileHidden = true;
        });
        // The hook refers to a local variable, so it must be gone before this function returns.
        const auto resetHooks = qScopeGuard([] { OB::FileSystem::setUniqueNameHooks(nullptr, nullptr); });
        const Path dir = CorePreferences::temporaryDir();
        QVERIFY(!dir.isNull());
        QVERIFY(checkedWhileHidden);
        QVERIFY(!dir.name().startsWith(u'.'));
        QVERIFY(QFileInfo(dir.toString()).isDir());
        // Exactly one entry, hidden ones included: no half-made folder under a dotted name may be
        // left.
        QCOMPARE(QDir(commonDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{dir.name()});

        // ... and right after it was made.
        Application::cleanupStaleTempDirs();
        QVERIFY(QFileInfo(dir.toString()).isDir());
        QVERIFY(!DirLock::isFree(dir));

        // Whoever holds the lock releases it, and the file goes with it.
        std::unique_ptr<DirLock> lock = CorePreferences::takeTemporaryDirLock();
        // Taking the lock hands over its ownership, so a second call gets nothing. Destroying it
        // removes the lock file, and the folder then counts as free for a clean-up.
        QVERIFY(lock && lock->isLocked());
        QVERIFY(!CorePreferences::takeTemporaryDirLock());
        QVERIFY(QFile::exists(dir.toString() + QStringLiteral("/lock")));
        lock.reset();
        QVERIFY(!QFile::exists(dir.toString() + QStringLiteral("/lock")));
        QVERIFY(DirLock::isFree(dir));
    }
};

OB_GUI_TEST_MAIN(TestTempDirs)
#include "tst_tempdirs.moc"
