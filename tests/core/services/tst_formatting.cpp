/*
 * Checks the texts that CorePreferences makes from numbers, sizes, dates, ages, attributes and
 * dimensions, plus the attributes shared by several items. The preferences are global state: one
 * core lives for the whole run, and the values are reset before each test function and data row,
 * after which a test sets the few it depends on. Functions that need the current time get it as an
 * argument, so the expected texts do not depend on the day of the run. Rows hold the input and the
 * expected text, and QTEST compares a result with the named column of the current row.
 */
#include "core/paths/attributeutils.h"
#include "core/services/corepreferences.h"
#include "core/tasks/coreobjects.h"

#include "testmain.h"

#include <QLocale>
#include <QSettings>

#include <memory>

using OB::CorePreferences;
using OB::Path;
using OB::PathInfo;
using OB::SizeFormat;

namespace {

// A fixed "now" of 16:00, late enough for a time earlier the same day and early enough that 30
// seconds more stays on the same date.
const QDateTime now(QDate(2024, 5, 17), QTime(16, 0));

}

class TestFormatting : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<OB::CoreObjects> m_core;

private slots:
    void initTestCase() { m_core = std::make_unique<OB::CoreObjects>(nullptr); }

    void init()
    {
        // Undoes what the previous row set, such as labels switched off or another size format.
        CorePreferences::reset();
        // The custom formats give texts like "2024-05-17 14:05" on any machine; the system formats
        // would vary with its locale.
        CorePreferences::useCustomDateFormat.setValue(true);
        CorePreferences::useCustomTimeFormat.setValue(true);
    }

    void cleanupTestCase() { m_core.reset(); }

    void formatNumber_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        // Precision follows the size of the number: two decimals below 10, one below 100, none
        // from there on.
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("small") << 1.5 << "1.50";
        // The number of decimals is chosen before rounding, so 9.996 keeps two and becomes
        // "10.00", while 10.0 itself gets one.
        QTest::newRow("rounds up to ten") << 9.996 << "10.00";
        QTest::newRow("ten") << 10.0 << "10.0";
        // The same at the next limit: 99.96 is still below 100 and keeps its one decimal.
        QTest::newRow("rounds up to hundred") << 99.96 << "100.0";
        QTest::newRow("hundred") << 100.0 << "100";
        QTest::newRow("large") << 1234.4 << "1234";
    }

    void formatNumber()
    {
        QFETCH(double, x);
        QTEST(CorePreferences::formatNumber(x), "text");
    }

    void formatSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        // SI divides by 1000, the other two by 1024. IEC and JEDEC give the same numbers and
        // differ in the unit text, "kiB" against "kB".
        QTest::addColumn<QString>("si");
        QTest::addColumn<QString>("iec");
        QTest::addColumn<QString>("jedec");
        QTest::newRow("0") << qint64(0) << "0 B" << "0 B" << "0 B";
        QTest::newRow("999") << qint64(999) << "999 B" << "999 B" << "999 B";
        // 1000 bytes reach the first SI unit but stay plain bytes for the formats that count in
        // 1024.
        QTest::newRow("1000") << qint64(1000) << "1.00 kB" << "1000 B" << "1000 B";
        QTest::newRow("1023") << qint64(1023) << "1.02 kB" << "1023 B" << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.02 kB" << "1.00 kiB" << "1.00 kB";
        QTest::newRow("1536") << qint64(1536) << "1.54 kB" << "1.50 kiB" << "1.50 kB";
        // 153600 / 1000 is 153.6 and rounds to 154, while 153600 / 1024 is exactly 150.
        QTest::newRow("153600") << qint64(153600) << "154 kB" << "150 kiB" << "150 kB";
        // The unit is chosen before rounding: 999.999 kB is below the limit of the next unit, so
        // the text is "1000 kB" and not "1.00 MB".
        QTest::newRow("999999") << qint64(999999) << "1000 kB" << "977 kiB" << "977 kB";
        QTest::newRow("1500000") << qint64(1500000) << "1.50 MB" << "1.43 MiB" << "1.43 MB";
        QTest::newRow("5 GiB") << qint64(5368709120) << "5.37 GB" << "5.00 GiB" << "5.00 GB";
        QTest::newRow("2.5 TB") << qint64(2500000000000) << "2.50 TB" << "2.27 TiB" << "2.27 TB";
        // Terabytes are the largest unit, so the number in front just keeps growing.
        QTest::newRow("beyond terabytes") << qint64(5000000000000000) << "5000 TB" << "4547 TiB" << "4547 TB";
        // The largest value is 2^63 - 1; divided by 2^40 this rounds to 2^23, which is 8388608.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9223372 TB" << "8388608 TiB"
                                 << "8388608 TB";
    }

    void formatSize()
    {
        QFETCH(qint64, bytes);
        // The format is read at the time of the call, so one row can go through all three by
        // changing the preference in between.
        CorePreferences::sizeMultiplierFormat.setValue(SizeFormat::Si);
        QTEST(CorePreferences::formatSize(bytes), "si");
        CorePreferences::sizeMultiplierFormat.setValue(SizeFormat::Iec);
        QTEST(CorePreferences::formatSize(bytes), "iec");
        CorePreferences::sizeMultiplierFormat.setValue(SizeFormat::Jedec);
        QTEST(CorePreferences::formatSize(bytes), "jedec");
    }

    void negativeSizesAreNotAvailable()
    {
        // Pins the exact label with its padding, since other rows in this class spell it out as a
        // literal.
        QCOMPARE(CorePreferences::notAvailableLabel(), QStringLiteral("   -   "));
        // A negative size stands for an unknown one; 0 is a real size and gives "0 B".
        QCOMPARE(CorePreferences::formatSize(-1), CorePreferences::notAvailableLabel());
        QCOMPARE(CorePreferences::formatSizeAsBytes(-1), CorePreferences::notAvailableLabel());
        QCOMPARE(CorePreferences::formatSizeFull(-1), CorePreferences::notAvailableLabel());
    }

    void fullSizes()
    {
        // Built with the system locale because the group separator in "1,536" differs between
        // machines.
        const QString bytes1536 = QLocale::system().toString(qint64(1536)) + QStringLiteral(" B");
        QCOMPARE(CorePreferences::formatSizeAsBytes(1536), bytes1536);
        // Below the first unit the short text already gives the exact bytes, so no bracket is
        // added.
        QCOMPARE(CorePreferences::formatSizeFull(512), QStringLiteral("512 B"));
        // No size format is set here: "1.54 kB" is the SI text, so this also pins SI as the value
        // after a reset.
        QCOMPARE(CorePreferences::formatSizeFull(1536), QStringLiteral("1.54 kB (%1)").arg(bytes1536));
    }

    void unknownStoredSizeFormat()
    {
        // Writes a raw number into the settings, past the typed preference, as a damaged or
        // foreign settings file could hold it. It takes effect when load() reads it.
        CoreObjects_settings()->setValue(CorePreferences::sizeMultiplierFormat.key(), 3);
        CorePreferences::load();
        // An unknown format gives an empty text instead of falling back to a known one.
        QCOMPARE(CorePreferences::formatSize(1536), QString());
        // The exact byte count does not depend on the format, so it stays readable behind the
        // empty short text.
        QCOMPARE(CorePreferences::formatSizeFull(1536),
                 QStringLiteral(" (%1 B)").arg(QLocale::system().toString(qint64(1536))));
        CoreObjects_settings()->setValue(CorePreferences::sizeMultiplierFormat.key(), -1);
        CorePreferences::load();
        // Even one byte, which needs no multiplier, gives an empty text when the format is
        // unknown.
        QCOMPARE(CorePreferences::formatSize(1), QString());
    }

    void formatDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("withLabel");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<QString>("text");
        // A label needs both the argument withLabel and the preference; the two rows with one of
        // them off show the plain date.
        QTest::newRow("today") << QDate(2024, 5, 17) << true << true << "2024-05-17 (today)";
        QTest::newRow("yesterday") << QDate(2024, 5, 16) << true << true << "2024-05-16 (yesterday)";
        QTest::newRow("before") << QDate(2024, 5, 15) << true << true << "2024-05-15";
        // Labels exist for today and yesterday; a date in the future stays plain.
        QTest::newRow("tomorrow") << QDate(2024, 5, 18) << true << true << "2024-05-18";
        QTest::newRow("no label asked") << QDate(2024, 5, 17) << false << true << "2024-05-17";
        QTest::newRow("labels off") << QDate(2024, 5, 17) << true << false << "2024-05-17";
        QTest::newRow("invalid") << QDate() << true << true << "   -   ";
    }

    void formatDate()
    {
        QFETCH(QDate, date);
        QFETCH(bool, withLabel);
        QFETCH(bool, labels);
        CorePreferences::useSpecialTimeDateLabels.setValue(labels);
        QTEST(CorePreferences::formatDate(date, withLabel, now.date()), "text");
    }

    void formatTimeAgo_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<QString>("text");
        // A negative age is a time in the future, which can come from clocks that disagree, and it
        // reads like one under a minute.
        QTest::newRow("future") << now << qint64(-30) << true << "just now";
        QTest::newRow("59 s") << now << qint64(59) << true << "just now";
        QTest::newRow("60 s") << now << qint64(60) << true << "1 minute(s) ago";
        // Units are rounded down: 3599 seconds are 59 whole minutes, not one hour.
        QTest::newRow("59 min") << now << qint64(3599) << true << "59 minute(s) ago";
        QTest::newRow("1 h") << now << qint64(3600) << true << "1 hour(s) ago";
        QTest::newRow("2 h") << now << qint64(7200) << false << "2 hour(s) ago";
        // 25 hours ago, on the day before yesterday: calendar days count.
        QTest::newRow("25 h, two days") << QDateTime(QDate(2024, 5, 17), QTime(0, 30)) << qint64(25 * 3600) << true
                                        << "2 day(s) ago";
        // 46 hours ago, on yesterday's date.
        QTest::newRow("46 h, labels on") << QDateTime(QDate(2024, 5, 17), QTime(23, 0)) << qint64(46 * 3600) << true
                                         << "46 hour(s) ago";
        // The time is May 16th 01:00, one calendar day back. With labels off yesterday is counted
        // in days, with labels on it stays in hours.
        QTest::newRow("46 h, labels off") << QDateTime(QDate(2024, 5, 17), QTime(23, 0)) << qint64(46 * 3600)
                                          << false << "1 day(s) ago";
        QTest::newRow("364 days") << now << qint64(364) * 86400 << true << "364 day(s) ago";
        // A year is a flat 365 days. Counted back over February 29th 2024 this reaches May 18th
        // 2023, a day short of a calendar year, and still reads as one.
        QTest::newRow("365 days") << now << qint64(365) * 86400 << true << "1 year(s) ago";
        // 800 / 365 is 2.19, rounded down to 2.
        QTest::newRow("800 days") << now << qint64(800) * 86400 << true << "2 year(s) ago";
    }

    void formatTimeAgo()
    {
        // This "now" comes from the row and hides the one at file scope, since some rows need
        // another time of day.
        QFETCH(QDateTime, now);
        QFETCH(qint64, secondsAgo);
        QFETCH(bool, labels);
        CorePreferences::useSpecialTimeDateLabels.setValue(labels);
        QTEST(CorePreferences::formatTimeAgo(now.addSecs(-secondsAgo), now), "text");
    }

    void formatDateTime_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<bool>("withAge");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<QString>("text");
        const QDateTime earlierToday(QDate(2024, 5, 17), QTime(14, 5));
        const QDateTime yesterday(QDate(2024, 5, 16), QTime(9, 30));
        const QDateTime lastWeek(QDate(2024, 5, 10), QTime(9, 30));
        QTest::newRow("today") << earlierToday << false << true << "today 14:05";
        // The age replaces the word "today" by the full date. From 14:05 to 16:00 is 1 hour 55
        // minutes, rounded down to one hour.
        QTest::newRow("today with age") << earlierToday << true << true << "2024-05-17 14:05 (1 hour(s) ago)";
        QTest::newRow("yesterday") << yesterday << false << true << "yesterday 09:30";
        QTest::newRow("last week") << lastWeek << false << true << "2024-05-10 09:30";
        QTest::newRow("labels off") << earlierToday << false << false << "2024-05-17 14:05";
        // A time later today reads "just now" and not "today 16:00".
        QTest::newRow("future") << now.addSecs(30) << false << true << "just now";
        // Without labels the plain time appears; the 30 seconds are cut off, so 16:00:30 reads
        // 16:00.
        QTest::newRow("future, labels off") << now.addSecs(30) << false << false << "2024-05-17 16:00";
        QTest::newRow("invalid") << QDateTime() << true << true << "   -   ";
    }

    void formatDateTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(bool, withAge);
        QFETCH(bool, labels);
        CorePreferences::useSpecialTimeDateLabels.setValue(labels);
        QTEST(CorePreferences::formatDateTime(time, withAge, now), "text");
    }

    void formatTimestampAndTime()
    {
        // 0 and negative timestamps mean that no time is known, so they do not show as a date
        // around 1970.
        QCOMPARE(CorePreferences::formatTimestamp(0, false), CorePreferences::notAvailableLabel());
        QCOMPARE(CorePreferences::formatTimestamp(-5, true), CorePreferences::notAvailableLabel());
        // Labels off gives plain texts. The timestamp below is one day plus 3660 seconds, which is
        // 01:01 on January 2nd.
        CorePreferences::useSpecialTimeDateLabels.setValue(false);
        // The tests run in UTC.
        QCOMPARE(CorePreferences::formatTimestamp(86400 + 3660, false), QStringLiteral("1970-01-02 01:01"));
        QCOMPARE(CorePreferences::formatTime(QTime(7, 5, 9)), QStringLiteral("07:05"));
        // An invalid time gives an empty text, unlike an invalid date, which gives the label.
        QCOMPARE(CorePreferences::formatTime(QTime()), QString());
        // With the custom format off, the effective format has to be the one of the system.
        CorePreferences::useCustomDateFormat.setValue(false);
        QCOMPARE(CorePreferences::effectiveDateFormat(), CorePreferences::systemDateFormat());
    }

    void attributes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        // The first letter follows the trailing slash of the path, not the file type in the mode;
        // the link rows depend on this.
        QTest::newRow("folder 755") << "/d/sub/" << 040755 << "drwxr-xr-x";
        QTest::newRow("file 644") << "/d/a.txt" << 0100644 << "-rw-r--r--";
        QTest::newRow("file 0") << "/d/a.txt" << 0100000 << "----------";
        // 0421 sets one bit in each group: read for the owner, write for the group, execute for
        // others.
        QTest::newRow("each bit") << "/d/a" << 0100421 << "-r---w---x";
        // The extra bit in 04755 would show as "s" in the listing of ls; here the owner keeps a
        // plain "x".
        QTest::newRow("setuid ignored") << "/d/a" << 0104755 << "-rwxr-xr-x";
        QTest::newRow("link to folder") << "/d/l/" << 0120777 << "drwxrwxrwx";
        QTest::newRow("link to file") << "/d/l" << 0120777 << "-rwxrwxrwx";
    }

    void attributes()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        // The column is an int because the octal literals are. The largest, 0120777, still fits in
        // 16 unsigned bits, so the cast loses nothing.
        const PathInfo info(Path(path), 0, 0, quint16(mode));
        QTEST(CorePreferences::formatAttributesLong(info), "text");
        QTEST(CorePreferences::formatAttributesShort(info), "text");
    }

    void commonAttributes()
    {
        const PathInfo a(Path(QStringLiteral("/d/a")), 0, 0, 0100644);
        const PathInfo b(Path(QStringLiteral("/d/b")), 0, 0, 0100644);
        const PathInfo c(Path(QStringLiteral("/d/c")), 0, 0, 0100600);
        // Same permission bits as the first two files, so just the folder letter makes the texts
        // differ.
        const PathInfo dir(Path(QStringLiteral("/d/e/")), 0, 0, 040644);
        QCOMPARE(OB::AttributeUtils::commonAttributes({}), QString());
        QCOMPARE(OB::AttributeUtils::commonAttributes({a, b}), QStringLiteral("-rw-r--r--"));
        // One differing item is enough for an empty result; there is no partly shared text.
        QCOMPARE(OB::AttributeUtils::commonAttributes({a, c}), QString());
        QCOMPARE(OB::AttributeUtils::commonAttributes({a, dir}), QString());
    }

    void dimensions_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("full hd") << QSize(1920, 1080) << "1920 x 1080";
        QTest::newRow("one pixel") << QSize(1, 1) << "1 x 1";
        // A size with a zero or negative side counts as no picture size and gives an empty text.
        // QSize() is -1 by -1.
        QTest::newRow("no width") << QSize(0, 100) << "";
        QTest::newRow("no height") << QSize(100, 0) << "";
        QTest::newRow("invalid") << QSize() << "";
    }

    void dimensions()
    {
        QFETCH(QSize, size);
        QTEST(CorePreferences::formatDimensions(size), "text");
    }

private:
    // Reaches the store behind the preferences, so a test can plant a raw value. Needs the core
    // that initTestCase() makes.
    static QSettings* CoreObjects_settings() { return OB::CoreObjects::settings(); }
};

OB_TEST_MAIN(TestFormatting)
#include "tst_formatting.moc"
