/*
 * Holds the core's preferences, makes the private folders of this run and turns sizes, dates and
 * times into display text. Date and time formats, the sets of enabled extensions and the last
 * filter are shared between threads under m_lock; the temporary folder and the run folder are made
 * on first demand under m_temporaryDirMutex. Static methods reach the one instance through self(),
 * so it has to exist first. Extensions are stored as lists of disabled ones, while the sets in
 * memory hold the enabled ones.
 */
#include "core/services/corepreferences.h"

#include "core/paths/attributeutils.h"
#include "core/paths/filesystem.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/logger.h"
#include "core/paths/pathutils.h"
#include "core/paths/timeutils.h"
#include "core/services/coreservices.h"
#include "core/services/preferencekeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OB {

namespace {

const QString dateFormatKey = QStringLiteral("Preferences/DateFormat");
const QString timeFormatKey = QStringLiteral("Preferences/TimeFormat");
const QString disabledArchiveFormatsKey = QStringLiteral("Preferences/DisabledArchiveFormats");
const QString disabledImageFormatsKey = QStringLiteral("Preferences/DisabledImageFormats");
const QString defaultDateFormat = QStringLiteral("yyyy-mm-dd");
const QString defaultTimeFormat = QStringLiteral("hh:mm");

// Written in lower case because lookups lower the extension they are given. Since only disabled
// extensions are stored, one added here is enabled for existing users too. The order is the one in
// which saveDisabled() writes.
QStringList archiveExtensions()
{
    return {QStringLiteral("7z"),  QStringLiteral("arj"), QStringLiteral("bz2"),  QStringLiteral("bzip2"),
            QStringLiteral("cab"), QStringLiteral("cpio"), QStringLiteral("deb"), QStringLiteral("dmg"),
            QStringLiteral("gz"),  QStringLiteral("gzip"), QStringLiteral("img"), QStringLiteral("iso"),
            QStringLiteral("lha"), QStringLiteral("lzh"), QStringLiteral("pkg"),  QStringLiteral("rar"),
            QStringLiteral("rpm"), QStringLiteral("tar"), QStringLiteral("taz"),  QStringLiteral("tbz"),
            QStringLiteral("tbz2"), QStringLiteral("tgz"), QStringLiteral("tpz"), QStringLiteral("txz"),
            QStringLiteral("wim"), QStringLiteral("xar"), QStringLiteral("xz"),   QStringLiteral("z"),
            QStringLiteral("zip")};
}

QSet<QString> writableArchiveExtensions()
{
    return {QStringLiteral("7z"), QStringLiteral("bz2"), QStringLiteral("gz"), QStringLiteral("tar"),
            QStringLiteral("wim"), QStringLiteral("xz"), QStringLiteral("zip")};
}

// The list comes from the image plug-ins Qt finds, so it can differ from one installation to
// another.
QStringList imageExtensions()
{
    QStringList list;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray& format : formats) {
        // Some Qt installations can render PDF as an image; such files are not to count as
        // pictures here.
        if (format != "pdf")
            list.append(QString::fromLatin1(format));
    }
    // A .jfif file holds JPEG data, but Qt reports that format under other names, so the extension
    // is added by hand unless Qt lists it.
    if (!list.contains(QStringLiteral("jfif")))
        list.prepend(QStringLiteral("jfif"));
    return list;
}

QSet<QString> toSet(const QStringList& list)
{
    return QSet<QString>(list.begin(), list.end());
}

// Switches one extension, ignoring its letter case. The lock is released on return, and it must
// be: the callers go on to saveDisabled(), which takes the same lock for reading and would wait
// for ever if it were still held.
void setEnabled(QReadWriteLock& lock, QSet<QString>& enabled, const QString& extension, bool enable)
{
    QWriteLocker locker(&lock);
    if (enable)
        enabled.insert(extension.toLower());
    else
        enabled.remove(extension.toLower());
}

// All extensions, less those in the stored list of disabled ones (taken as stored).
void loadDisabled(QReadWriteLock& lock, QSet<QString>& enabled, const QStringList& all, const QString& key)
{
    // The settings are read before the lock is taken, so readers wait only while the set itself is
    // rebuilt.
    const QStringList disabled = CoreServices::settings()->value(key).toStringList();
    QWriteLocker locker(&lock);
    enabled = toSet(all);
    for (const QString& extension : disabled)
        enabled.remove(extension);
}

// Stores the known extensions that are not enabled.
void saveDisabled(QReadWriteLock& lock, const QSet<QString>& enabled, const QStringList& all, const QString& key)
{
    QStringList disabled;
    {
        // The block ends the read lock before the settings are written, so a slow store does not
        // hold up other threads.
        QReadLocker locker(&lock);
        for (const QString& extension : all) {
            if (!enabled.contains(extension))
                disabled.append(extension);
        }
    }
    CoreServices::settings()->setValue(key, disabled);
}

// Makes sure that `dir` is a real folder owned by this user that nobody else
// can enter: created with mode 0700 when missing; a symbolic link, another
// user's folder or anything else standing there is refused, so that no other
// user can read what the program puts there or plant a folder in its place.
// An empty text when it is so, else why not.
QString ensurePrivateDir(const QString& dir)
{
    const QByteArray native = QFile::encodeName(dir);
    QString why;
    // Once open, the folder is examined and changed through this descriptor instead of its name,
    // so the checks and the change of mode concern one and the same folder even if the name is
    // given to another meanwhile.
    int fd = -1;
    // Making it first and accepting EEXIST leaves no gap between a test and the creation. Whatever
    // already stands there is examined below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        // Copied at once, because translating and building the message may change errno.
        const int error = errno;
        why = CorePreferences::tr("It cannot be made: %1.").arg(qt_error_string(error));
    } else if ((fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0) {
        const int error = errno;
        // With O_NOFOLLOW and O_DIRECTORY the error code for a link can be the same as for a plain
        // file, so lstat() is needed to tell the user which of the two it is.
        struct stat st;
        if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            why = CorePreferences::tr("It is a symbolic link, not a folder.");
        else if (error == ENOTDIR)
            why = CorePreferences::tr("It is not a folder.");
        else
            why = CorePreferences::tr("It cannot be opened: %1.").arg(qt_error_string(error));
    } else {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
            why = CorePreferences::tr("It is not a folder.");
        } else if (st.st_uid != ::geteuid()) {
            // A folder of another user is refused before its mode matters: its owner could open it
            // up again at any time.
            why = CorePreferences::tr("It belongs to another user.");
        } else if ((st.st_mode & 07777) != 0700) {
            // Reached for too many rights as well as too few: 0755 is open to others, 0500 keeps
            // the owner from writing, and 02700 carries a special bit. All of them are set to
            // 0700.
            if (::fchmod(fd, 0700) != 0) {
                const int error = errno;
                // Tells the two cases apart by the mode before the change: 0755 & 077 is 055, so
                // others can get in; 0500 & 077 is 0, so the folder is private but its mode is
                // still not the wanted one.
                why = (st.st_mode & 077) != 0
                    ? CorePreferences::tr("It is open to other users and cannot be made private: %1.")
                          .arg(qt_error_string(error))
                    : CorePreferences::tr("Its permissions cannot be set: %1.").arg(qt_error_string(error));
            } else if (::fstat(fd, &st) != 0 || (st.st_mode & 077) != 0) {
                // Some file systems take a change of mode without making it.
                why = CorePreferences::tr("It is open to other users and cannot be made private.");
            }
        }
        ::close(fd);
    }
    // Logged here as well as returned, so the reason is on record even when a caller passes no
    // place for it.
    if (!why.isEmpty())
        Logger::warning(QStringLiteral("Cannot use the temporary folder %1: %2").arg(dir, why));
    return why;
}

// The system's reason for the last failure, as a sentence.
QString systemReason(int error)
{
    return qt_error_string(error) + QLatin1Char('.');
}

// A new folder of this run in `common`, private and locked before anyone
// sees it: it is made under a hidden name, which the start-up clean-up of
// other runs passes over, locked inside and only then given its dated name.
// The null path when that fails, `error` saying why.
Path makeLockedDir(const Path& common, std::unique_ptr<DirLock>* lock, int* error)
{
    const QString pattern = QStringLiteral("%1-{}").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The leading dot is what hides the folder until it is locked.
    const Path hidden = FileSystem::makeUniqueDir(common, QLatin1Char('.') + pattern);
    if (hidden.isNull()) {
        *error = errno;
        return Path();
    }
    // The common folder already keeps others out; this one is private as well.
    ::chmod(QFile::encodeName(hidden.toString()).constData(), 0700);
    *lock = std::make_unique<DirLock>(hidden);
    // Failing to lock is not treated as a failure: the folder is still renamed and returned, and
    // `lock` is left empty. Callers must therefore not take a valid path as proof of a lock.
    if (!(*lock)->tryLock())
        lock->reset();
    const Path dir = FileSystem::renameToUniqueName(hidden, pattern);
    if (dir.isNull()) {
        *error = errno;
        // The lock is let go before the folder it lies in is deleted, so that nothing is left
        // behind under the hidden name.
        lock->reset();
        FileSystem::forceDeleteDir(hidden.toString());
    }
    return dir;
}

}

CorePreferences::CorePreferences(QObject* parent)
    : QObject(parent)
    , m_allArchiveExtensions(archiveExtensions())
    , m_writableArchiveExtensions(writableArchiveExtensions())
    , m_allImageExtensions(imageExtensions())
{
    // The formats and the lists of disabled extensions are read and written directly by this
    // class, not through option objects, so their types are declared by hand: text for the
    // formats, lists of texts for the extensions.
    PreferenceKeys::declare(dateFormatKey, &PreferenceKeys::holds<QString>);
    PreferenceKeys::declare(timeFormatKey, &PreferenceKeys::holds<QString>);
    PreferenceKeys::declareTextLength(dateFormatKey, maxFormatLength);
    PreferenceKeys::declareTextLength(timeFormatKey, maxFormatLength);
    PreferenceKeys::declare(disabledArchiveFormatsKey, &PreferenceKeys::holdsTexts);
    PreferenceKeys::declare(disabledImageFormatsKey, &PreferenceKeys::holdsTexts);
    // An import of preferences is held to the entries of their lists.
    PreferenceKeys::declareRange(sizeMultiplierFormat.key(), int(SizeFormat::Si), int(SizeFormat::Jedec));
    PreferenceKeys::declareRange(folderModificationTimeOption.key(), int(FolderModificationTimeOption::FolderTimeOnly),
                                 int(FolderModificationTimeOption::ContentTimeOnly));
    // Browsing archives is on or off; the program stores 1 for on.
    PreferenceKeys::declareRange(archiver.key(), 0, 1);
    // Records of what runs leave beside the user's files live in this run's folder.
    LeftoverJournal::setDirProvider([] { return CorePreferences::runDir(); });
}

// Deleting the temporary folder is the member deleter's work, unless it is to stay.
CorePreferences::~CorePreferences()
{
    // The provider calls runDir(), which needs the instance, so it is taken away before anything
    // is torn down.
    LeftoverJournal::setDirProvider(nullptr);
    // Null when no one asked for the folder in this run or when it could not be made; there is
    // nothing to clean up then.
    if (!m_runDir.isNull()) {
        m_runDirLock.reset();
        // A record still there names what the next start is to settle.
        if (FileSystem::isDirEmpty(m_runDir.childDir(LeftoverJournal::dirName()).toString()))
            FileSystem::forceDeleteDir(m_runDir.toString());
    }
    // With a null path the deleter has no folder left to remove.
    if (m_keepTemporaryDir)
        m_temporaryDir.setPath(Path());
}

CorePreferences* CorePreferences::self()
{
    CorePreferences* p = instance();
    Q_ASSERT_X(p != nullptr, "CorePreferences", "used before the core object set was created");
    return p;
}

void CorePreferences::load()
{
    quickFilterMode.load();
    historyItemMaxCount.load();
    useSpecialTimeDateLabels.load();
    hideUnavailableDrives.load();
    naturalNumericSorting.load();
    archiver.load();
    sizeMultiplierFormat.load();
    useCustomDateFormat.load();
    useCustomTimeFormat.load();
    folderModificationTimeOption.load();
    autoMergeDirs.load();

    QSettings* settings = CoreServices::settings();
    // Goes through the setters, which also work out the effective formats. They write to the
    // settings too, so a default used for a missing key is stored from then on.
    setCustomDateFormat(settings->value(dateFormatKey, defaultDateFormat).toString());
    setCustomTimeFormat(settings->value(timeFormatKey, defaultTimeFormat).toString());

    loadEnabledArchivedFormats();
    loadEnabledImageFormats();
}

void CorePreferences::reset()
{
    quickFilterMode.setValue(quickFilterMode.defaultValue());
    historyItemMaxCount.setValue(historyItemMaxCount.defaultValue());
    useSpecialTimeDateLabels.setValue(useSpecialTimeDateLabels.defaultValue());
    hideUnavailableDrives.setValue(hideUnavailableDrives.defaultValue());
    naturalNumericSorting.setValue(naturalNumericSorting.defaultValue());
    archiver.setValue(archiver.defaultValue());
    sizeMultiplierFormat.setValue(sizeMultiplierFormat.defaultValue());
    useCustomDateFormat.setValue(useCustomDateFormat.defaultValue());
    useCustomTimeFormat.setValue(useCustomTimeFormat.defaultValue());
    folderModificationTimeOption.setValue(folderModificationTimeOption.defaultValue());
    autoMergeDirs.setValue(autoMergeDirs.defaultValue());

    setCustomDateFormat(defaultDateFormat);
    setCustomTimeFormat(defaultTimeFormat);

    // The stored lists of disabled formats stay until the next change.
    resetEnabledArchivedFormats();
    // Only the sets in memory are filled again. If zip is then disabled, the stored archive list
    // becomes just zip, and earlier entries vanish from it.
    resetEnabledImageFormats();
}

QString CorePreferences::customDateFormat()
{
    CorePreferences* p = self();
    QReadLocker locker(&p->m_lock);
    // The copy is made while the lock is held, so the caller keeps a sound text even if another
    // thread sets a new format right after.
    return p->m_customDateFormat;
}

QString CorePreferences::customTimeFormat()
{
    CorePreferences* p = self();
    QReadLocker locker(&p->m_lock);
    return p->m_customTimeFormat;
}

// Stores the format as typed and keeps its effective form beside it. Both are replaced under one
// write lock, and the conversion is done once here instead of at every date shown.
void CorePreferences::setCustomDateFormat(const QString& format)
{
    CoreServices::settings()->setValue(dateFormatKey, format);
    CorePreferences* p = self();
    QWriteLocker locker(&p->m_lock);
    p->m_customDateFormat = format;
    p->m_effectiveCustomDateFormat = TimeUtils::effectiveDateFormat(format);
}

void CorePreferences::setCustomTimeFormat(const QString& format)
{
    CoreServices::settings()->setValue(timeFormatKey, format);
    CorePreferences* p = self();
    QWriteLocker locker(&p->m_lock);
    p->m_customTimeFormat = format;
    p->m_effectiveCustomTimeFormat = TimeUtils::effectiveTimeFormat(format);
}

const QStringList& CorePreferences::allArchiveExtensions()
{
    // Handed out by reference and without the lock, which works because the constructor fills the
    // list and nothing here changes it later.
    return self()->m_allArchiveExtensions;
}

bool CorePreferences::isEnabledArchiveFormat(const QString& extension)
{
    CorePreferences* p = self();
    QReadLocker locker(&p->m_lock);
    // Lowered to match the lists, so "ZIP" finds "zip".
    return p->m_enabledArchiveExtensions.contains(extension.toLower());
}

bool CorePreferences::isEnabledArchiveFormat(const Path& path)
{
    return isEnabledArchiveFormat(path.fileExtension());
}

// Does not ask whether the format is enabled: a disabled zip still counts as writable, so callers
// that care must check both.
bool CorePreferences::isWritableArchiveFormat(const QString& extension)
{
    return self()->m_writableArchiveExtensions.contains(extension.toLower());
}

bool CorePreferences::isWritableArchiveFormat(const Path& path)
{
    return isWritableArchiveFormat(path.fileExtension());
}

// The set changes first and the save follows, since saving works out the disabled list from the
// set.
void CorePreferences::setArchiveFormatEnabled(QString extension, bool enabled)
{
    CorePreferences* p = self();
    setEnabled(p->m_lock, p->m_enabledArchiveExtensions, extension, enabled);
    saveEnabledArchivedFormats();
}

QStringList CorePreferences::allImageExtensions()
{
    return self()->m_allImageExtensions;
}

bool CorePreferences::isImageExtensionEnabled(const QString& extension)
{
    CorePreferences* p = self();
    QReadLocker locker(&p->m_lock);
    return p->m_enabledImageExtensions.contains(extension.toLower());
}

bool CorePreferences::hasImageExtension(const Path& path)
{
    return isImageExtensionEnabled(path.fileExtension());
}

void CorePreferences::setImageExtensionEnabled(QString extension, bool enabled)
{
    CorePreferences* p = self();
    setEnabled(p->m_lock, p->m_enabledImageExtensions, extension, enabled);
    saveEnabledImageFormats();
}

bool CorePreferences::browseArchives()
{
    // Any value but 0 counts as on.
    return archiver.value() != 0;
}

bool CorePreferences::isItemVisible(const PathInfo& info)
{
    return !info.isHidden();
}

Filter CorePreferences::lastFilter()
{
    CorePreferences* p = self();
    QReadLocker locker(&p->m_lock);
    return p->m_lastFilter;
}

// Kept in memory only: it is not written to the settings, and load() and reset() leave it alone.
void CorePreferences::setLastFilter(const Filter& filter)
{
    CorePreferences* p = self();
    QWriteLocker locker(&p->m_lock);
    p->m_lastFilter = filter;
}

// The folder shared by all runs of one user. It is checked anew at every call, and `failure` may
// be null when the caller does not need the reason.
Path CorePreferences::commonTemporaryDir(TemporaryDirFailure* failure)
{
    // Empty for a system temporary folder that does not exist: the common
    // folder would go to "/".
    const QString system = QDir::tempPath();
    if (system.isEmpty()) {
        // There is no folder name to report in this case, so the message shows what TMPDIR asked
        // for.
        if (failure)
            *failure = {qEnvironmentVariable("TMPDIR"), tr("It does not exist.")};
        return Path();
    }
    // The effective user id is part of the name because the system's temporary folder is shared:
    // two users get two folders instead of refusing each other's.
    const QString dir = system + QStringLiteral("/ombrix-%1").arg(::geteuid());
    const QString why = ensurePrivateDir(dir);
    if (!why.isEmpty()) {
        if (failure)
            *failure = {dir, why};
        return Path();
    }
    return Path::fromString(dir, true);
}

// Makes this run's folder at the first call and returns the same one afterwards. The mutex is held
// throughout, so two threads asking at once do not make two folders. A failure is not remembered:
// the next call tries again. `failure` is filled only when the null path is returned.
Path CorePreferences::temporaryDir(TemporaryDirFailure* failure)
{
    CorePreferences* p = self();
    QMutexLocker locker(&p->m_temporaryDirMutex);
    if (p->m_temporaryDir.path().isNull()) {
        const Path common = commonTemporaryDir(failure);
        if (common.isNull())
            return Path();
        std::unique_ptr<DirLock> lock;
        int error = 0;
        const Path dir = makeLockedDir(common, &lock, &error);
        if (dir.isNull()) {
            if (failure)
                *failure = {common.toString(), systemReason(error)};
            return Path();
        }
        p->m_temporaryDir.setPath(dir);
        // Kept for as long as the folder is in use, as the lock marks it as taken for the clean-up
        // of other runs. It may be empty if locking failed.
        p->m_temporaryDirLock = std::move(lock);
    }
    return p->m_temporaryDir.path();
}

Path CorePreferences::commonRunDir()
{
    const QString state = PathUtils::stateHome();
    // Without a state folder there is no place for the records; runDir() passes the null path on.
    if (state.isEmpty())
        return Path();
    return Path::fromString(state + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral("/runs"),
                            true);
}

// Works like temporaryDir(), under the same mutex, but reports failures to the log only. m_runDir
// stays null after a failure, so the next call tries again. Callers, the leftover journal among
// them, have to expect a null path.
Path CorePreferences::runDir()
{
    CorePreferences* p = self();
    QMutexLocker locker(&p->m_temporaryDirMutex);
    if (p->m_runDir.isNull()) {
        const Path common = commonRunDir();
        if (common.isNull())
            return Path();
        if (!FileSystem::makePrivateDir(common.toString())) {
            Logger::warning(QStringLiteral("Cannot make the folder of runs' records %1: %2")
                                .arg(common.toString(), qt_error_string(errno)));
            return Path();
        }
        int error = 0;
        p->m_runDir = makeLockedDir(common, &p->m_runDirLock, &error);
        if (p->m_runDir.isNull())
            Logger::warning(QStringLiteral("Cannot make the folder of this run's records in %1: %2")
                                .arg(common.toString(), qt_error_string(error)));
    }
    return p->m_runDir;
}

std::unique_ptr<DirLock> CorePreferences::takeTemporaryDirLock()
{
    CorePreferences* p = self();
    QMutexLocker locker(&p->m_temporaryDirMutex);
    // Hands the lock over to the caller, who then decides how long the folder stays locked. The
    // result is empty if the folder was not made yet, could not be locked, or the lock was taken
    // before.
    return std::move(p->m_temporaryDirLock);
}

void CorePreferences::keepTemporaryDir()
{
    CorePreferences* p = self();
    QMutexLocker locker(&p->m_temporaryDirMutex);
    // Only noted here; the destructor acts on it.
    p->m_keepTemporaryDir = true;
}

void CorePreferences::loadEnabledArchivedFormats()
{
    CorePreferences* p = self();
    loadDisabled(p->m_lock, p->m_enabledArchiveExtensions, p->m_allArchiveExtensions, disabledArchiveFormatsKey);
}

void CorePreferences::saveEnabledArchivedFormats()
{
    CorePreferences* p = self();
    saveDisabled(p->m_lock, p->m_enabledArchiveExtensions, p->m_allArchiveExtensions, disabledArchiveFormatsKey);
}

void CorePreferences::resetEnabledArchivedFormats()
{
    CorePreferences* p = self();
    QWriteLocker locker(&p->m_lock);
    p->m_enabledArchiveExtensions = toSet(p->m_allArchiveExtensions);
}

void CorePreferences::loadEnabledImageFormats()
{
    CorePreferences* p = self();
    loadDisabled(p->m_lock, p->m_enabledImageExtensions, p->m_allImageExtensions, disabledImageFormatsKey);
}

// Works from the extensions known in this run, so a disabled one that Qt no longer supports drops
// out of the stored list at the next save.
void CorePreferences::saveEnabledImageFormats()
{
    CorePreferences* p = self();
    saveDisabled(p->m_lock, p->m_enabledImageExtensions, p->m_allImageExtensions, disabledImageFormatsKey);
}

void CorePreferences::resetEnabledImageFormats()
{
    CorePreferences* p = self();
    QWriteLocker locker(&p->m_lock);
    p->m_enabledImageExtensions = toSet(p->m_allImageExtensions);
}

// Labels and formatting of sizes, dates and times.

QString CorePreferences::notAvailableLabel()
{
    return QStringLiteral("   -   ");
}

QString CorePreferences::justNowTimeLabel()
{
    return tr("just now");
}

QString CorePreferences::todayDateLabel()
{
    return tr("today");
}

QString CorePreferences::yesterdayDateLabel()
{
    return tr("yesterday");
}

QString CorePreferences::systemDateFormat()
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

QString CorePreferences::effectiveDateFormat()
{
    // The option is read without m_lock, which guards just the texts kept in this class.
    if (useCustomDateFormat.value()) {
        CorePreferences* p = self();
        QReadLocker locker(&p->m_lock);
        return p->m_effectiveCustomDateFormat;
    }
    return systemDateFormat();
}

QString CorePreferences::effectiveTimeFormat()
{
    if (useCustomTimeFormat.value()) {
        CorePreferences* p = self();
        QReadLocker locker(&p->m_lock);
        return p->m_effectiveCustomTimeFormat;
    }
    return QLocale::system().timeFormat(QLocale::ShortFormat);
}

// Gives about three digits: 1.5 becomes "1.50", 42.5 stays "42.5" and 512.4 becomes "512". The
// decimal sign is a point in every locale. Negative numbers would get two decimals whatever their
// size; formatSize() turns them away beforehand.
QString CorePreferences::formatNumber(double x)
{
    // The decimals are chosen before rounding: 9.996 gives 10.00.
    const int decimals = x < 10 ? 2 : (x < 100 ? 1 : 0);
    return QString::number(x, 'f', decimals);
}

QString CorePreferences::formatSize(qint64 bytes)
{
    if (bytes < 0)
        return notAvailableLabel();

    // The blank in front of each unit is needed: formatSizeFull() recognises plain bytes by the
    // ending " B", which " kB" does not have.
    static const char* const siUnits[] = {" B", " kB", " MB", " GB", " TB"};
    static const char* const iecUnits[] = {" B", " kiB", " MiB", " GiB", " TiB"};
    double factor = 0;
    const char* const* units = nullptr;
    switch (sizeMultiplierFormat.value()) {
    case SizeFormat::Si:
        factor = 1000;
        units = siUnits;
        break;
    case SizeFormat::Iec:
        factor = 1024;
        units = iecUnits;
        break;
    // Counts in steps of 1024 but shows the short names, so its "kB" is larger than that of Si.
    case SizeFormat::Jedec:
        factor = 1024;
        units = siUnits;
        break;
    default:
        return QString();
    }

    double x = double(bytes);
    int unit = 0;
    const int lastUnit = 4;
    // A number equal to the factor moves up, so 1000 bytes in Si give "1.00 kB". Rounding comes
    // later, so 999999 bytes stop at 999.999 and show as "1000 kB". At the last unit the division
    // ends and the number may grow: 5000 TB stays as it is.
    while (!(x < factor) && unit < lastUnit) {
        x /= factor;
        ++unit;
    }
    // Whole bytes get no decimals. The number is below 1024 here, so six digits are enough and no
    // exponent appears.
    if (unit == 0)
        return QString::number(x, 'g', 6) + QLatin1String(units[0]);
    return formatNumber(x) + QLatin1String(units[unit]);
}

QString CorePreferences::formatSizeAsBytes(qint64 bytes)
{
    if (bytes < 0)
        return notAvailableLabel();
    // The exact count with the digit grouping of the system's locale, unlike formatNumber().
    return QLocale::system().toString(bytes) + QStringLiteral(" B");
}

QString CorePreferences::formatSizeFull(qint64 bytes)
{
    if (bytes < 0)
        return notAvailableLabel();
    const QString size = formatSize(bytes);
    // Sizes still shown in bytes are already exact, so they are not repeated in brackets. 1536
    // bytes with Iec give "1.50 kiB (1,536 B)" in an English locale.
    if (size.endsWith(QStringLiteral(" B")))
        return size;
    return QStringLiteral("%1 (%2)").arg(size, formatSizeAsBytes(bytes));
}

QString CorePreferences::formatTime(const QTime& time)
{
    // An invalid time gives an empty text, whereas an invalid date gives the "not available"
    // label.
    if (!time.isValid())
        return QString();
    return time.toString(effectiveTimeFormat());
}

QString CorePreferences::formatDate(const QDate& date, bool withLabel)
{
    return formatDate(date, withLabel, QDate::currentDate());
}

QString CorePreferences::formatDate(const QDate& date, bool withLabel, const QDate& today)
{
    if (!date.isValid())
        return notAvailableLabel();
    const QString text = date.toString(effectiveDateFormat());
    if (withLabel && useSpecialTimeDateLabels.value()) {
        // Positive for days gone by: yesterday gives 1. A future date gives a negative number and
        // so gets no label.
        const qint64 days = date.daysTo(today);
        if (days == 0)
            return QStringLiteral("%1 (%2)").arg(text, todayDateLabel());
        if (days == 1)
            return QStringLiteral("%1 (%2)").arg(text, yesterdayDateLabel());
    }
    return text;
}

QString CorePreferences::formatDateTime(const QDateTime& dateTime, bool withAge)
{
    return formatDateTime(dateTime, withAge, QDateTime::currentDateTime());
}

// Gives the date and time with the age in brackets, or, without the age, puts a word in place of
// the date where one fits. `now` is passed in so that one moment serves all steps and a result can
// be reproduced.
QString CorePreferences::formatDateTime(const QDateTime& dateTime, bool withAge, const QDateTime& now)
{
    if (!dateTime.isValid())
        return notAvailableLabel();
    const QString time = dateTime.toString(effectiveTimeFormat());
    if (withAge) {
        return QStringLiteral("%1 %2 (%3)")
            .arg(dateTime.toString(effectiveDateFormat()), time, formatTimeAgo(dateTime, now));
    }

    QString date;
    if (useSpecialTimeDateLabels.value()) {
        // A time in the future gives a negative number, so it also reads as "just now".
        if (dateTime.secsTo(now) < 60)
            return justNowTimeLabel();
        // Counts calendar days, not spans of 24 hours: 23:50 seen at 00:05 is "yesterday" although
        // only 15 minutes have passed.
        const qint64 days = dateTime.date().daysTo(now.date());
        if (days == 0)
            date = todayDateLabel();
        else if (days == 1)
            date = yesterdayDateLabel();
    }
    // Still empty when the labels are off or the day is neither today nor yesterday.
    if (date.isEmpty())
        date = dateTime.toString(effectiveDateFormat());
    return date + QLatin1Char(' ') + time;
}

QString CorePreferences::formatTimestamp(qint64 seconds, bool withAge)
{
    return formatDateTime(TimeUtils::timestampToDateTime(seconds), withAge);
}

QString CorePreferences::formatTimeAgo(const QDateTime& time)
{
    return formatTimeAgo(time, QDateTime::currentDateTime());
}

// Picks the largest unit that fits and cuts off the remainder, so 3599 seconds are 59 minutes.
// Future times come out as "just now", as their distance is negative.
QString CorePreferences::formatTimeAgo(const QDateTime& time, const QDateTime& now)
{
    const qint64 seconds = time.secsTo(now);
    if (seconds < 60)
        return justNowTimeLabel();
    if (seconds < 3600)
        return tr("%n minute(s) ago", "", int(seconds / 60));
    const qint64 days = time.date().daysTo(now.date());
    // With the special labels on, hours go on to the end of the next calendar day: 06:00 yesterday
    // seen at noon today is "30 hours ago". With them off the same time is "1 day ago".
    if (seconds < 86400 || (useSpecialTimeDateLabels.value() && days <= 1))
        return tr("%n hour(s) ago", "", int(seconds / 3600));
    // A year counts as 365 days, leap days ignored: 365 to 729 days are one year, 730 are two.
    if (days > 364)
        return tr("%n year(s) ago", "", int(days / 365));
    return tr("%n day(s) ago", "", int(days));
}

QString CorePreferences::formatAttributesLong(const PathInfo& info)
{
    return AttributeUtils::attributesText(info);
}

QString CorePreferences::formatAttributesShort(const PathInfo& info)
{
    return formatAttributesLong(info);
}

QString CorePreferences::formatDimensions(const QSize& size)
{
    // Covers the invalid QSize, whose sides are -1, as well as a side of 0; an unknown size shows
    // as nothing instead of "-1 x -1".
    if (size.width() < 1 || size.height() < 1)
        return QString();
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

}
