/*
 * Drives the static CorePreferences calls against a live CoreObjects and checks the outcome in
 * memory, in the stored settings and on disk. init() points TMPDIR at a fresh folder and then
 * makes the core; cleanup() ends the core, empties the store and puts TMPDIR back, so one test's
 * changes do not reach the next. The earlier tests cover formats, patterns, resetting and the
 * filter, the later ones the temporary and run folders: their place, their modes, their refusal
 * and their removal. Tests of removal end the core themselves halfway, after which the reset in
 * cleanup() has nothing left to do.
 */
#include "core/paths/dirlock.h"
#include "core/paths/leftoverjournal.h"
#include "core/tasks/coreobjects.h"
#include "core/services/corepreferences.h"
#include "core/services/filter.h"

#include "smallvolume.h"
#include "testmain.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using OB::CoreObjects;
using OB::CorePreferences;
using OB::Path;

namespace {

// Both keys are spelled out here instead of taken from CorePreferences, so a changed name in the
// store makes these tests fail.
const QString disabledArchivesKey = QStringLiteral("Preferences/DisabledArchiveFormats");
const QString disabledImagesKey = QStringLiteral("Preferences/DisabledImageFormats");

// Permission bits of the path itself, a symbolic link not being followed. The mask drops the file
// type but keeps the set-id and sticky bits, so a folder of 040700 gives 0700. A failed lstat
// gives -1, which equals no mode.
int modeOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

}

class TestCorePreferences : public QObject
{
    Q_OBJECT

private:
    QSettings* settings() { return CoreObjects::settings(); }

    // A fresh system temporary folder per test, so no two tests share one.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QByteArray m_oldTmpDir;
    // Stands for one run of the program: resetting it is how a test reaches the orderly end of
    // that run.
    std::unique_ptr<CoreObjects> m_core;

    // The expected common folder, worked out without asking CorePreferences: for user id 1000 it
    // is ombrix-1000 in the test's own folder. It carries the user and not the run, so runs of one
    // user share it.
    QString commonDirText() const
    {
        return m_tmp->path() + QStringLiteral("/ombrix-%1").arg(::geteuid());
    }

private slots:
    void init()
    {
        // The old value is saved first and the new folder is made while it still applies; only
        // then does TMPDIR name the new folder. The core comes last, so that it never sees the
        // system's real temporary folder.
        m_oldTmpDir = qgetenv("TMPDIR");
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
        m_core = std::make_unique<CoreObjects>(nullptr);
    }

    void cleanup()
    {
        // The core goes first, while the folder that holds its temporary files still exists and
        // TMPDIR still names it. Dropping m_tmp last removes whatever a test left there.
        m_core.reset();
        settings_clear();
        qputenv("TMPDIR", m_oldTmpDir);
        m_tmp.reset();
    }

    void freshStartEnablesEveryFormat()
    {
        QVERIFY(CorePreferences::isEnabledArchiveFormat(QStringLiteral("ZIP")));
        QVERIFY(CorePreferences::isEnabledArchiveFormat(QStringLiteral("zip")));
        // Pins the number of known archive extensions, so adding or dropping one means changing
        // this number too.
        QCOMPARE(CorePreferences::allArchiveExtensions().size(), 29);
        QVERIFY(!CorePreferences::isWritableArchiveFormat(QStringLiteral("rar")));
        QVERIFY(CorePreferences::isWritableArchiveFormat(QStringLiteral("7Z")));
        QVERIFY(CorePreferences::isImageExtensionEnabled(QStringLiteral("PNG")));
        QVERIFY(CorePreferences::allImageExtensions().contains(QStringLiteral("jfif")));
        QVERIFY(!CorePreferences::allImageExtensions().contains(QStringLiteral("pdf")));
        // A fresh start writes the two custom formats and nothing else of ours.
        QCOMPARE(settings()->value(QStringLiteral("Preferences/DateFormat")).toString(), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(settings()->value(QStringLiteral("Preferences/TimeFormat")).toString(), QStringLiteral("hh:mm"));
        QVERIFY(!settings()->contains(disabledArchivesKey));
        QVERIFY(!settings()->contains(CorePreferences::sizeMultiplierFormat.key()));
    }

    void extensionsOfPaths()
    {
        QVERIFY(CorePreferences::isEnabledArchiveFormat(Path(QStringLiteral("/d/a.tar.gz"))));
        QVERIFY(CorePreferences::isWritableArchiveFormat(Path(QStringLiteral("/d/a.tar.gz"))));
        QVERIFY(CorePreferences::isEnabledArchiveFormat(Path(QStringLiteral("/d/A.RAR"))));
        QVERIFY(CorePreferences::hasImageExtension(Path(QStringLiteral("/d/photo.JPG"))));
        // A folder has no extension, whatever its name.
        QVERIFY(!CorePreferences::isEnabledArchiveFormat(Path(QStringLiteral("/d/folder.zip/"))));
        QVERIFY(!CorePreferences::hasImageExtension(Path(QStringLiteral("/d/pics.png/"))));
        // No dot in the name, so there is no extension to look up.
        QVERIFY(!CorePreferences::isEnabledArchiveFormat(Path(QStringLiteral("/d/README"))));
    }

    void disablingStoresTheDisabledList()
    {
        // The store lists what is disabled, in lower case. Enabling the format again under the
        // name RAR has to find the entry rar, so the case of the argument must not matter.
        CorePreferences::setArchiveFormatEnabled(QStringLiteral("rar"), false);
        QVERIFY(!CorePreferences::isEnabledArchiveFormat(QStringLiteral("RAR")));
        QCOMPARE(settings()->value(disabledArchivesKey).toStringList(), QStringList{QStringLiteral("rar")});

        CorePreferences::setArchiveFormatEnabled(QStringLiteral("RAR"), true);
        QVERIFY(CorePreferences::isEnabledArchiveFormat(QStringLiteral("rar")));
        // Enabling the last disabled format leaves the key in place with an empty list; the key is
        // not removed.
        QVERIFY(settings()->contains(disabledArchivesKey));
        QVERIFY(settings()->value(disabledArchivesKey).toStringList().isEmpty());

        // Writability ignores whether the format is enabled.
        CorePreferences::setArchiveFormatEnabled(QStringLiteral("zip"), false);
        QVERIFY(CorePreferences::isWritableArchiveFormat(QStringLiteral("zip")));
        QVERIFY(!CorePreferences::isEnabledArchiveFormat(QStringLiteral("zip")));
    }

    void storedListsAreLoaded()
    {
        // Written straight to the store, past the setters, so the running preferences know nothing
        // of it until load() reads it.
        settings()->setValue(disabledArchivesKey,
                             QStringList{QStringLiteral("zip"), QStringLiteral("nosuchformat"), QStringLiteral("TAR")});
        settings()->setValue(disabledImagesKey, QStringList{QStringLiteral("png")});
        CorePreferences::load();
        QVERIFY(!CorePreferences::isEnabledArchiveFormat(QStringLiteral("zip")));
        QVERIFY(!CorePreferences::isEnabledArchiveFormat(QStringLiteral("nosuchformat")));
        // Entries are taken as stored: a capitalised one matches nothing.
        QVERIFY(CorePreferences::isEnabledArchiveFormat(QStringLiteral("tar")));
        QVERIFY(CorePreferences::isEnabledArchiveFormat(QStringLiteral("7z")));
        QVERIFY(!CorePreferences::isImageExtensionEnabled(QStringLiteral("png")));
        QVERIFY(CorePreferences::isImageExtensionEnabled(QStringLiteral("jpg")));
        // Saving again drops what is not a known format.
        CorePreferences::setArchiveFormatEnabled(QStringLiteral("7z"), true);
        QCOMPARE(settings()->value(disabledArchivesKey).toStringList(), QStringList{QStringLiteral("zip")});
    }

    // The store only lists disabled extensions, so one that is enabled but unknown has no place in
    // it, and load() builds the set anew without it.
    void unknownImageExtensionLastsForTheRunOnly()
    {
        CorePreferences::setImageExtensionEnabled(QStringLiteral("XYZ"), true);
        QVERIFY(CorePreferences::isImageExtensionEnabled(QStringLiteral("xyz")));
        QVERIFY(settings()->value(disabledImagesKey).toStringList().isEmpty());
        CorePreferences::load();
        QVERIFY(!CorePreferences::isImageExtensionEnabled(QStringLiteral("xyz")));
    }

    void customFormats()
    {
        CorePreferences::setCustomDateFormat(QStringLiteral("DD.mm.YYYY"));
        QCOMPARE(CorePreferences::customDateFormat(), QStringLiteral("DD.mm.YYYY"));
        QCOMPARE(settings()->value(QStringLiteral("Preferences/DateFormat")).toString(), QStringLiteral("DD.mm.YYYY"));
        CorePreferences::useCustomDateFormat.setValue(true);
        // The case of the letters typed by the user is put right for Qt, where MM is the month and
        // mm the minutes: DD.mm.YYYY becomes dd.MM.yyyy here, and HH:MM:SS becomes hh:mm:ss below.
        // The stored text keeps the user's spelling.
        QCOMPARE(CorePreferences::effectiveDateFormat(), QStringLiteral("dd.MM.yyyy"));
        CorePreferences::setCustomTimeFormat(QStringLiteral("HH:MM:SS"));
        CorePreferences::useCustomTimeFormat.setValue(true);
        QCOMPARE(CorePreferences::effectiveTimeFormat(), QStringLiteral("hh:mm:ss"));
        // Writing the default still stores it.
        CorePreferences::setCustomTimeFormat(QStringLiteral("hh:mm"));
        QCOMPARE(settings()->value(QStringLiteral("Preferences/TimeFormat")).toString(), QStringLiteral("hh:mm"));
    }

    void resetRestoresDefaults()
    {
        CorePreferences::historyItemMaxCount.setValue(5);
        CorePreferences::sizeMultiplierFormat.setValue(OB::SizeFormat::Iec);
        CorePreferences::setCustomDateFormat(QStringLiteral("dd/mm"));
        CorePreferences::setArchiveFormatEnabled(QStringLiteral("zip"), false);
        QVERIFY(settings()->contains(CorePreferences::historyItemMaxCount.key()));

        // Reset treats two kinds of setting differently. Those with a key() lose their entry and
        // fall back to the default, so the history count goes from 5 to 1000; the two custom
        // formats are written out again with their default text.
        CorePreferences::reset();
        QVERIFY(!settings()->contains(CorePreferences::historyItemMaxCount.key()));
        QVERIFY(!settings()->contains(CorePreferences::sizeMultiplierFormat.key()));
        QCOMPARE(CorePreferences::historyItemMaxCount.value(), 1000);
        QCOMPARE(settings()->value(QStringLiteral("Preferences/DateFormat")).toString(), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(settings()->value(QStringLiteral("Preferences/TimeFormat")).toString(), QStringLiteral("hh:mm"));
        QVERIFY(CorePreferences::isEnabledArchiveFormat(QStringLiteral("zip")));
        // The stored disabled list stays until the next change of a format.
        QCOMPARE(settings()->value(disabledArchivesKey).toStringList(), QStringList{QStringLiteral("zip")});
    }

    // Browsing follows the archiver setting: 0 turns it off, while 7 and the default leave it on.
    // The two items below are both regular files of mode 0644, so the leading dot alone decides
    // which one is hidden.
    void browseArchivesAndVisibility()
    {
        QVERIFY(CorePreferences::browseArchives());
        CorePreferences::archiver.setValue(0);
        QVERIFY(!CorePreferences::browseArchives());
        CorePreferences::archiver.setValue(7);
        QVERIFY(CorePreferences::browseArchives());

        QVERIFY(CorePreferences::isItemVisible(OB::PathInfo(Path(QStringLiteral("/d/a")), 0, 0, 0100644)));
        QVERIFY(!CorePreferences::isItemVisible(OB::PathInfo(Path(QStringLiteral("/d/.a")), 0, 0, 0100644)));
    }

    void lastFilterLivesInMemoryOnly()
    {
        QVERIFY(CorePreferences::lastFilter().isNull());
        const OB::Filter filter({QStringLiteral("txt")}, {QDate(2024, 5, 17)}, {QStringLiteral("Images")});
        QVERIFY(!filter.isNull());
        QCOMPARE(filter.extensions(), QStringList{QStringLiteral("txt")});
        QCOMPARE(filter.predefinedFilters(), QStringList{QStringLiteral("Images")});
        CorePreferences::setLastFilter(filter);
        QCOMPARE(CorePreferences::lastFilter(), filter);
        // Searches the values under every key for a word from the filter, so the test does not
        // depend on the key a stored filter would have.
        const QStringList keys = settings()->allKeys();
        for (const QString& key : keys)
            QVERIFY2(!settings()->value(key).toString().contains(QStringLiteral("Images")), qPrintable(key));
    }

    void temporaryDirIsStableDatedAndPrivate()
    {
        // Named after the day it was made on: that of just before or just after, should midnight pass.
        const QString before = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const Path dir = CorePreferences::temporaryDir();
        const QString after = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QVERIFY(!dir.isNull());
        // A second call has to return the same folder, as callers ask again instead of keeping the
        // path.
        QCOMPARE(CorePreferences::temporaryDir(), dir);
        QVERIFY2(dir.name().startsWith(before + QLatin1Char('-')) || dir.name().startsWith(after + QLatin1Char('-')),
                 qPrintable(dir.name()));
        QCOMPARE(dir.parent(), CorePreferences::commonTemporaryDir());
        QCOMPARE(dir.parent().toString(), commonDirText());
        QCOMPARE(modeOf(commonDirText()), 0700);
        QCOMPARE(modeOf(dir.toString()), 0700);

        // The instance's folder goes with everything in it.
        QVERIFY(QDir().mkpath(dir.toString() + QStringLiteral("/sub")));
        QFile file(dir.toString() + QStringLiteral("/sub/member.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Ending the core removes the run's own folder with the file in it, but not the common
        // folder around it, which other runs of the same user may be using.
        m_core.reset();
        QVERIFY(!QFileInfo::exists(dir.toString()));
        QVERIFY(QFileInfo(commonDirText()).isDir());
    }

    // The run's folder of records lies in the user's state folder, which a
    // reboot leaves alone, private and locked while the run lives. It goes at
    // the orderly end, unless a record in it names what the next start is
    // to settle.
    void runDirOutlivesTheTemporaryFolder_data()
    {
        // Decides both how the record ends and what is expected of the folder afterwards:
        // released, the folder goes; kept, it stays.
        QTest::addColumn<bool>("recordLeft");
        QTest::newRow("every record released") << false;
        QTest::newRow("a record left") << true;
    }

    void runDirOutlivesTheTemporaryFolder()
    {
        QFETCH(bool, recordLeft);
        const Path dir = CorePreferences::runDir();
        QVERIFY(!dir.isNull());
        QCOMPARE(CorePreferences::runDir(), dir);
        QCOMPARE(dir.parent(), CorePreferences::commonRunDir());
        // Relies on XDG_STATE_HOME being set for the test process; with it unset, the expected
        // path would shrink to /Ombrix/runs.
        QCOMPARE(dir.parent().toString(), qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Ombrix/runs"));
        QVERIFY(!dir.name().startsWith(QLatin1Char('.')));
        QCOMPARE(modeOf(dir.parent().toString()), 0700);
        QCOMPARE(modeOf(dir.toString()), 0700);
        // The run holds the lock on its folder while it lives, which is how another start can tell
        // it from one left behind.
        QVERIFY(!OB::DirLock::isFree(dir));
        QVERIFY(!CorePreferences::temporaryDir().toString().startsWith(dir.parent().toString()));

        // Where the journal keeps its records from now on.
        QFile item(m_tmp->path() + QStringLiteral("/.part"));
        // Only the name of item is used. The file is never made, so a record may name a path where
        // nothing exists yet.
        OB::LeftoverJournal::Entry entry = OB::LeftoverJournal::record(item.fileName());
        QVERIFY(entry.isRecorded());
        // One record is one file in the journal's folder, and that folder lies inside the run's.
        QCOMPARE(QDir(dir.toString() + QLatin1Char('/') + OB::LeftoverJournal::dirName()).entryList(QDir::Files).size(), 1);
        if (recordLeft)
            entry.keep();
        else
            entry.release();
        m_core.reset();
        QCOMPARE(QFileInfo::exists(dir.toString()), recordLeft);
        QVERIFY(QFileInfo(dir.parent().toString()).isDir());
        // The folder outlives the core but its lock does not; a lock still held would make the
        // next start take this run for a living one.
        if (recordLeft)
            QVERIFY(OB::DirLock::isFree(dir));
        // This folder lies outside m_tmp, so cleanup() does not reach it, and the record kept in
        // the second row would otherwise stay behind.
        QVERIFY(QDir(dir.parent().toString()).removeRecursively());
    }

    void looseCommonDirIsTightened()
    {
        QVERIFY(QDir().mkpath(commonDirText()));
        // A mode given to mkdir is cut by the umask, so chmod is what makes sure the folder really
        // starts out as 0777.
        QVERIFY(::chmod(QFile::encodeName(commonDirText()).constData(), 0777) == 0);
        QVERIFY(!CorePreferences::temporaryDir().isNull());
        QCOMPARE(modeOf(commonDirText()), 0700);
    }

    void symlinkAsCommonDirIsRefused()
    {
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), commonDirText()));
        // Each ignoreMessage takes up one warning and fails the test if none comes. Two calls are
        // refused here, so there are two of them, each placed before its call.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a folder")));
        QVERIFY(CorePreferences::commonTemporaryDir().isNull());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a folder")));
        CorePreferences::TemporaryDirFailure failure;
        QVERIFY(CorePreferences::temporaryDir(&failure).isNull());
        // Nothing may be made through the link, and the failure names the link's own path, not the
        // folder it points to.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        QCOMPARE(failure.folder, commonDirText());
        QCOMPARE(failure.reason, QStringLiteral("It is a symbolic link, not a folder."));
    }

    // A plain file draws the same warning as a link but a reason of its own, so the two cases have
    // to be told apart.
    void fileAsCommonDirIsRefused()
    {
        QFile file(commonDirText());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a folder")));
        CorePreferences::TemporaryDirFailure failure;
        QVERIFY(CorePreferences::temporaryDir(&failure).isNull());
        QCOMPARE(failure.folder, commonDirText());
        QCOMPARE(failure.reason, QStringLiteral("It is not a folder."));
    }

    void commonDirOfAnotherUserIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("private to its owner") << 0700;
        // Never made private for its owner: it stays theirs, and refused.
        QTest::newRow("open to all") << 0777;
    }

    void commonDirOfAnotherUserIsRefused()
    {
        QFETCH(int, mode);
        if (!OB::Test::isRoot())
            QSKIP("Making a folder owned by another user needs root");
        const QByteArray common = QFile::encodeName(commonDirText());
        QVERIFY(::mkdir(common.constData(), 0700) == 0);
        QVERIFY(::chown(common.constData(), OB::Test::unprivilegedUid, OB::Test::unprivilegedGid) == 0);
        // The mode is set on its own because the umask would cut it in mkdir: with a umask of 022,
        // 0777 would come out as 0755.
        QVERIFY(::chmod(common.constData(), mode_t(mode)) == 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("another user")));
        CorePreferences::TemporaryDirFailure failure;
        QVERIFY(CorePreferences::temporaryDir(&failure).isNull());
        QVERIFY(QDir(commonDirText()).isEmpty());
        // Root would be able to change this mode, so the check shows that ownership is settled
        // before any tightening. Compare looseCommonDirIsTightened, where the user's own folder
        // does go from 0777 to 0700.
        QCOMPARE(modeOf(commonDirText()), mode);
        QCOMPARE(failure.folder, commonDirText());
        QCOMPARE(failure.reason, QStringLiteral("It belongs to another user."));
    }

    void temporaryDirFailureSaysWhereAndWhy_data()
    {
        QTest::addColumn<QString>("system");    // the system's temporary folder: "volume" or "missing"
        QTest::addColumn<int>("commonMode");    // the common folder on the volume, made before; 0: none
        QTest::addColumn<QString>("where");     // COMMON and SYSTEM stand for those folders
        QTest::addColumn<QString>("reason");
        // The rows follow the steps of making the folder: the system's folder must exist, the
        // common one must be made or be private, and last comes the run's own folder inside it.
        // The last row fails only at that final step, so its reason is the bare system error with
        // nothing before it.
        QTest::newRow("no system temporary folder") << "missing" << 0 << "SYSTEM" << "It does not exist.";
        QTest::newRow("read-only, no common folder")
            << "volume" << 0 << "COMMON" << "It cannot be made: Read-only file system.";
        QTest::newRow("read-only, common folder open to all")
            << "volume" << 0777 << "COMMON"
            << "It is open to other users and cannot be made private: Read-only file system.";
        QTest::newRow("read-only, common folder private")
            << "volume" << 0700 << "COMMON" << "Read-only file system.";
    }

    // The refusal names the folder and tells why, for a message to the user.
    void temporaryDirFailureSaysWhereAndWhy()
    {
        QFETCH(QString, system);
        QFETCH(int, commonMode);
        QFETCH(QString, where);
        QFETCH(QString, reason);
        OB::Test::SmallVolume volume;
        // Never made, so the row without a volume can use this path as it is.
        QString systemDir = m_tmp->path() + QStringLiteral("/missing");
        if (system == QLatin1String("volume")) {
            if (!volume.isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume.reason());
            systemDir = volume.root();
            // The same name as in commonDirText(), but on the volume, as that helper always
            // answers with a path in m_tmp.
            const QByteArray common = QFile::encodeName(volume.path(QStringLiteral("ombrix-%1").arg(::geteuid())));
            // Has to come before the remount, after which nothing can be made or changed on the
            // volume.
            if (commonMode != 0) {
                QVERIFY(::mkdir(common.constData(), 0700) == 0);
                QVERIFY(::chmod(common.constData(), mode_t(commonMode)) == 0);
            }
            QVERIFY(volume.remountReadOnly());
        }
        // Replaces the value from init() before the folder is first asked for. cleanup() restores
        // TMPDIR from m_oldTmpDir, so it need not be put back here.
        qputenv("TMPDIR", QFile::encodeName(systemDir));
        where.replace(QLatin1String("COMMON"), systemDir + QStringLiteral("/ombrix-%1").arg(::geteuid()))
            .replace(QLatin1String("SYSTEM"), systemDir);
        // Only the two rows that fail on the common folder itself log a warning. Expecting one in
        // the other rows would fail them, since an expected message that never comes is an error.
        // The reason is escaped because its full stop would otherwise match any character.
        if (system == QLatin1String("volume") && commonMode != 0700)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(reason)));
        CorePreferences::TemporaryDirFailure failure;
        QVERIFY(CorePreferences::temporaryDir(&failure).isNull());
        QCOMPARE(failure.folder, where);
        QCOMPARE(failure.reason, reason);
    }

private:
    // Declared outside the private slots, as Qt Test would run it as a test of its own there. It
    // opens the store through a default QSettings, because cleanup() has ended the core by the
    // time it is called.
    void settings_clear()
    {
        // The next test starts from an empty store.
        QSettings().clear();
    }
};

// The class is defined in a source file, so the code that Q_OBJECT needs is included below, after
// the definition.
OB_TEST_MAIN(TestCorePreferences)
#include "tst_corepreferences.moc"
