#pragma once

#include "core/paths/dirlock.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/paths/scopeditemdeleter.h"
#include "core/services/filter.h"
#include "core/services/preferencesvalue.h"
#include "cpputils/singleton.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSet>
#include <QSize>
#include <QStringList>

#include <memory>

namespace OB {

// Units of size texts.
enum class SizeFormat {
    Si = 0,    // powers of 1000: kB, MB, GB, TB
    Iec = 1,   // powers of 1024: kiB, MiB, GiB, TiB
    Jedec = 2, // powers of 1024: kB, MB, GB, TB
};

// Which time a folder shows and sorts by.
enum class FolderModificationTimeOption {
    FolderTimeOnly = 0,
    ContentTimePreferred = 1,
    ContentTimeOnly = 2,
};

// The preferences that the core and many GUI parts read: single values, the
// custom date and time formats, the archive and image formats in use, the
// last list filter and this instance's temporary folder. Everything is static
// and acts on the one instance, which the core object set creates and loads
// first. The instance data is read by worker threads while the GUI thread may
// change it, so it is kept under a lock.
class CorePreferences : public QObject, public Singleton<CorePreferences>
{
    Q_OBJECT

public:
    explicit CorePreferences(QObject* parent = nullptr);
    ~CorePreferences() override;

    static inline PreferencesValue<int, int> quickFilterMode{QStringLiteral("Preferences/QuickFilterMode"), 1};
    static inline PreferencesValue<int, int> historyItemMaxCount{QStringLiteral("Preferences/HistoryItemMaxCount"),
                                                                 1000};
    static inline PreferencesValue<bool, bool> useSpecialTimeDateLabels{
        QStringLiteral("Preferences/TodayYesterdayDate"), true};
    static inline PreferencesValue<bool, bool> hideUnavailableDrives{
        QStringLiteral("Preferences/HideUnavailableDrives"), false};
    static inline PreferencesValue<bool, bool> naturalNumericSorting{
        QStringLiteral("Preferences/NaturalNumericSorting"), false};
    static inline PreferencesValue<int, int> archiver{QStringLiteral("Preferences/Archiver"), 1};
    static inline PreferencesValue<SizeFormat, int> sizeMultiplierFormat{QStringLiteral("Preferences/UseSizeFormat"),
                                                                         SizeFormat::Si};
    static inline PreferencesValue<bool, bool> useCustomDateFormat{QStringLiteral("Preferences/UseCustomDateFormat"),
                                                                   false};
    static inline PreferencesValue<bool, bool> useCustomTimeFormat{QStringLiteral("Preferences/UseCustomTimeFormat"),
                                                                   false};
    static inline PreferencesValue<FolderModificationTimeOption, int> folderModificationTimeOption{
        QStringLiteral("Preferences/FolderModificationTimeOption"), FolderModificationTimeOption::ContentTimePreferred};
    static inline PreferencesValue<bool, bool> autoMergeDirs{QStringLiteral("Preferences/AutoMergeDirs"), false};

    static void load();
    static void reset();

    // The longest custom date or time format: no format needs more, and
    // every date or time shown is as long as its format.
    static constexpr qsizetype maxFormatLength = 1000;
    // Custom formats in the program's own letters ("yyyy-mm-dd", "hh:mm").
    static QString customDateFormat();
    static QString customTimeFormat();
    static void setCustomDateFormat(const QString& format);
    static void setCustomTimeFormat(const QString& format);

    static const QStringList& allArchiveExtensions();
    static bool isEnabledArchiveFormat(const QString& extension);
    static bool isEnabledArchiveFormat(const Path& path);
    static bool isWritableArchiveFormat(const QString& extension);
    static bool isWritableArchiveFormat(const Path& path);
    static void setArchiveFormatEnabled(QString extension, bool enabled);

    static QStringList allImageExtensions();
    static bool isImageExtensionEnabled(const QString& extension);
    static bool hasImageExtension(const Path& path);
    static void setImageExtensionEnabled(QString extension, bool enabled);

    static bool browseArchives();
    static bool isItemVisible(const PathInfo& info);

    static Filter lastFilter();
    static void setLastFilter(const Filter& filter);

    // Why a temporary folder cannot be had: the path of the folder that is in
    // the way, missing, or in which it was to be made, and the reason, a
    // sentence for the user.
    struct TemporaryDirFailure
    {
        QString folder;
        QString reason;
    };
    // The private folder of this user's instances in the system's temporary
    // folder, made on demand with mode 0700. A null path when it cannot be
    // made or what stands there is not a folder of this user; `failure` then
    // says where and why.
    static Path commonTemporaryDir(TemporaryDirFailure* failure = nullptr);
    // This instance's dated folder inside the common one, made on the first
    // call and deleted with the instance; a null path when it cannot be made,
    // `failure` saying where and why.
    // It is made under a hidden name, which the start-up clean-up of other
    // instances passes over, locked inside and only then given its dated
    // name, so that it is never seen unlocked.
    static Path temporaryDir(TemporaryDirFailure* failure = nullptr);
    // The lock taken when the folder was made, for the one who holds it from
    // then on; null when it was handed out already or could not be taken.
    // Until then the core preferences hold it.
    static std::unique_ptr<DirLock> takeTemporaryDirLock();
    // Leaves this instance's folder in place at the end of the run, for what
    // it holds that could not be put elsewhere; the next start's clean-up
    // looks at it as at any folder of an ended instance.
    static void keepTemporaryDir();
    // This run's folder in the user's state folder, which a reboot leaves
    // alone: the leftover journal keeps its records there. Made private on
    // the first call, locked while the run lives, and deleted at the orderly
    // end unless records remain, which the next start settles; a null path
    // when it cannot be made.
    static Path runDir();
    // The folder of all runs' folders, made private with the first run's
    // folder; null when no state folder is known.
    static Path commonRunDir();

    static void loadEnabledArchivedFormats();
    static void saveEnabledArchivedFormats();
    static void resetEnabledArchivedFormats();
    static void loadEnabledImageFormats();
    static void saveEnabledImageFormats();
    static void resetEnabledImageFormats();

    // Labels of size, date and time texts.
    static QString notAvailableLabel();
    static QString justNowTimeLabel();
    static QString todayDateLabel();
    static QString yesterdayDateLabel();

    // Formatting of sizes, dates and times, following the preferences above.
    // The overloads that take "now" or "today" serve callers that format many
    // items against one moment, and tests.
    static QString systemDateFormat();
    static QString effectiveDateFormat();
    static QString effectiveTimeFormat();
    static QString formatNumber(double x);
    static QString formatSize(qint64 bytes);
    static QString formatSizeAsBytes(qint64 bytes);
    static QString formatSizeFull(qint64 bytes);
    static QString formatTime(const QTime& time);
    static QString formatDate(const QDate& date, bool withLabel);
    static QString formatDate(const QDate& date, bool withLabel, const QDate& today);
    static QString formatDateTime(const QDateTime& dateTime, bool withAge);
    static QString formatDateTime(const QDateTime& dateTime, bool withAge, const QDateTime& now);
    static QString formatTimestamp(qint64 seconds, bool withAge);
    static QString formatTimeAgo(const QDateTime& time);
    static QString formatTimeAgo(const QDateTime& time, const QDateTime& now);
    static QString formatAttributesLong(const PathInfo& info);
    static QString formatAttributesShort(const PathInfo& info);
    static QString formatDimensions(const QSize& size);

private:
    static CorePreferences* self();

    mutable QReadWriteLock m_lock;
    QString m_customDateFormat;
    QString m_effectiveCustomDateFormat;
    QString m_customTimeFormat;
    QString m_effectiveCustomTimeFormat;
    QMutex m_temporaryDirMutex;
    ScopedItemDeleter m_temporaryDir;
    bool m_keepTemporaryDir = false;
    // Released before the folder goes.
    std::unique_ptr<DirLock> m_temporaryDirLock;
    Path m_runDir;
    std::unique_ptr<DirLock> m_runDirLock;
    const QStringList m_allArchiveExtensions;
    QSet<QString> m_enabledArchiveExtensions;
    const QSet<QString> m_writableArchiveExtensions;
    const QStringList m_allImageExtensions;
    QSet<QString> m_enabledImageExtensions;
    Filter m_lastFilter;
};

}
