/*
 * Tests small helpers for names, times, text, folder contents and password masking, mostly through
 * tables whose rows give an input and the exact result. The tests are independent of each other
 * but for one point of order: the masking key is made on first use and stays for the life of the
 * process, so the test with many threads has to come first. One test starts this same program
 * again to see a second key, and an environment variable tells the two runs apart.
 */
#include "core/paths/dircontentutils.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/nameutils.h"
#include "core/paths/objectutils.h"
#include "core/paths/passwordmasking.h"
#include "core/paths/textmatching.h"
#include "core/paths/textutils.h"
#include "core/paths/timeutils.h"

#include "testmain.h"

#include <QKeySequence>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

using OB::DirContentUtils;
using OB::NameUtils;
using OB::ObjectUtils;
using OB::PasswordMasking;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::Paths;
using OB::TextMatching;
using OB::TextUtils;
using OB::TimeUtils;

namespace {

// Set in the copy of this program that masks a password for the parent.
const char* const maskChildVariable = "OB_TEST_MASK_OUTPUT";
// Shared by the masking tests, so that results from threads, later calls and another process can
// be compared.
const QByteArray samplePassword = QByteArrayLiteral("correct horse battery staple, 40 bytes!!");

// The type of the file sits in the top four bits and the permissions, in octal, in the low ones,
// as in the mode that stat() gives.
constexpr quint16 regularFile = 0x8000 | 0644;
constexpr quint16 directory = 0x4000 | 0755;
constexpr quint16 symlinkMode = 0xA000 | 0777;

Paths paths(const QStringList& texts)
{
    Paths result;
    for (const QString& t : texts)
        result.append(Path(t));
    return result;
}

}

class TestCoreUtils : public QObject
{
    Q_OBJECT

private slots:
    // First in the file: the key is made while several threads ask for it.
    void maskingKeyIsMadeOnceForAllThreads()
    {
        // Sized before the threads start, so each thread writes to an element of its own and the
        // list does not grow meanwhile.
        QList<QByteArray> results(8);
        std::vector<std::thread> threads;
        // i is captured by value, as the loop changes it while the threads run.
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&results, i] { results[i] = PasswordMasking::obfuscatePassword(samplePassword); });
        // All threads must be joined before their results are read; destroying a std::thread that
        // is still joinable would end the program.
        for (std::thread& t : threads)
            t.join();
        for (const QByteArray& masked : results)
            QCOMPARE(masked, results.first());
        // A call after the threads are done must still use the same key.
        QCOMPARE(PasswordMasking::obfuscatePassword(samplePassword), results.first());
    }

    void maskingRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("pw");
        QTest::newRow("longer than the key") << samplePassword + samplePassword;
        // The length is given because the text starts with a zero byte, where a plain C string
        // would end.
        QTest::newRow("zero and high bytes") << QByteArray("\0\xff\x80 x", 5);
        QTest::newRow("utf-8") << QString::fromUtf8("pässwörd€").toUtf8();
    }

    void maskingRoundTrip()
    {
        QFETCH(QByteArray, password);
        const QByteArray masked = PasswordMasking::obfuscatePassword(password);
        // Masking keeps the length, also for an empty password and for one longer than the key.
        QCOMPARE(masked.size(), password.size());
        // A very short password could come out unchanged by chance, and an empty one has to, so a
        // difference is asked for only from 8 bytes on.
        if (password.size() >= 8)
            QVERIFY(masked != password);
        QCOMPARE(PasswordMasking::deobfuscatePassword(masked), password);
        // The two functions undo each other in either order, so bytes that were never masked
        // survive too.
        QCOMPARE(PasswordMasking::obfuscatePassword(PasswordMasking::deobfuscatePassword(password)), password);
    }

    // Runs once as the test and once, with the variable set, as a second
    // process that reports its masked form.
    void maskedFormDiffersBetweenProcesses()
    {
        const QByteArray childOutput = qgetenv(maskChildVariable);
        // Only the child has the variable. It must return from this branch, or it would start a
        // child of its own, and so on without end.
        if (!childOutput.isEmpty()) {
            QFile out(QString::fromLocal8Bit(childOutput));
            QVERIFY(out.open(QIODevice::WriteOnly));
            const QByteArray masked = PasswordMasking::obfuscatePassword(samplePassword);
            QCOMPARE(PasswordMasking::deobfuscatePassword(masked), samplePassword);
            // Written as hex, so the file is plain text and the parent can turn it back into the
            // same bytes.
            out.write(masked.toHex());
            return;
        }

        QTemporaryDir dir;
        const QString outFile = dir.filePath(QStringLiteral("masked"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Goes into a copy of the environment, so the variable is not set in this process.
        env.insert(QString::fromLatin1(maskChildVariable), outFile);
        child.setProcessEnvironment(env);
        // Starts this same program with arguments that name this one function, so the other tests
        // are not run again.
        child.start(QCoreApplication::applicationFilePath(),
                    OB::Test::testClassArguments({QStringLiteral("maskedFormDiffersBetweenProcesses")}));
        QVERIFY(child.waitForFinished(60000));
        // A failed check in the child gives an exit code other than 0, so it fails the parent as
        // well.
        QCOMPARE(child.exitCode(), 0);
        QFile in(outFile);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray childMasked = QByteArray::fromHex(in.readAll());
        QCOMPARE(childMasked.size(), samplePassword.size());
        // Equal bytes here would mean that both processes masked with the same key.
        QVERIFY(childMasked != PasswordMasking::obfuscatePassword(samplePassword));
    }

    // Times are in seconds and the tolerance in milliseconds. The tolerance itself still counts as
    // equal: 1 s is 1000 ms, which is over 999 but within 1000.
    void timestampCompare_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("toleranceMs");
        QTest::addColumn<int>("result");

        QTest::newRow("equal") << 100LL << 100LL << 0LL << 0;
        QTest::newRow("later, no tolerance") << 101LL << 100LL << 0LL << 1;
        QTest::newRow("earlier, no tolerance") << 100LL << 101LL << 0LL << -1;
        QTest::newRow("999 ms is no tolerance") << 101LL << 100LL << 999LL << 1;
        QTest::newRow("999 ms is no tolerance, earlier") << 100LL << 101LL << 999LL << -1;
        QTest::newRow("1 s within 1000 ms") << 101LL << 100LL << 1000LL << 0;
        QTest::newRow("1 s within 1000 ms, earlier") << 100LL << 101LL << 1000LL << 0;
        // 2 s is 2000 ms, one more than the tolerance, so the later time wins.
        QTest::newRow("2 s beyond 1999 ms") << 102LL << 100LL << 1999LL << 1;
        QTest::newRow("2 s within 2000 ms") << 100LL << 102LL << 2000LL << 0;
        QTest::newRow("3 s beyond 2000 ms") << 100LL << 103LL << 2000LL << -1;
    }

    void timestampCompare()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, toleranceMs);
        QTEST(TimeUtils::timestampCompare(a, b, toleranceMs), "result");
    }

    // Both items are fixed but for the size of the second: the first has 10 bytes and time 1001,
    // the second time 1000.
    void timestampCompareOfInfos_data()
    {
        QTest::addColumn<qint64>("sizeB");
        QTest::addColumn<qint64>("toleranceMs");
        QTest::addColumn<int>("result");

        QTest::newRow("same size, within tolerance") << 10LL << 2000LL << 0;
        // With sizes 10 and 11 the files surely differ, so even a second within the tolerance
        // counts and the result is 1.
        QTest::newRow("other size, tolerance ignored") << 11LL << 2000LL << 1;
        QTest::newRow("same size, tolerance too small") << 10LL << 999LL << 1;
    }

    void timestampCompareOfInfos()
    {
        QFETCH(qint64, sizeB);
        QFETCH(qint64, toleranceMs);
        QFETCH(int, result);
        const PathInfo a(Path("/x/a"), 10, 1001, regularFile);
        const PathInfo b(Path("/y/a"), sizeB, 1000, regularFile);
        QCOMPARE(TimeUtils::timestampCompare(a, b, toleranceMs), result);
        // Swapping the items must turn the sign round; a result of 0 stays 0.
        QCOMPARE(TimeUtils::timestampCompare(b, a, toleranceMs), -result);
    }

    void dateTimes()
    {
        // Zero and negative timestamps mean no time and give an invalid date.
        QVERIFY(!TimeUtils::timestampToDateTime(0).isValid());
        QVERIFY(!TimeUtils::timestampToDateTime(-5).isValid());
        // One day, one hour, one minute and one second after the epoch. The text expected below is
        // that of a local time zone without an offset from UTC.
        const QDateTime dt = TimeUtils::timestampToDateTime(86400 + 3661);
        QCOMPARE(dt.timeSpec(), Qt::LocalTime);
        QCOMPARE(dt.toString(Qt::ISODate), QStringLiteral("1970-01-02T01:01:01"));
        QCOMPARE(TimeUtils::dateTimeToTimestamp(dt), 86400LL + 3661);

        // Here the milliseconds count: a difference of 1500 is over a tolerance of 1000 and just
        // within one of 1500.
        const QDateTime later = dt.addMSecs(1500);
        QCOMPARE(TimeUtils::dateTimeCompare(later, dt, 1000), 1);
        QCOMPARE(TimeUtils::dateTimeCompare(dt, later, 1000), -1);
        QCOMPARE(TimeUtils::dateTimeCompare(later, dt, 1500), 0);
        QCOMPARE(TimeUtils::dateTimeCompare(dt, later, 1500), 0);
    }

    void fileNameParts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("extension");

        // A dot at the very start belongs to the name and does not begin an extension.
        QTest::newRow("hidden file") << ".bashrc" << ".bashrc" << "";
        // The last dot divides the name, so only "gz" is the extension.
        QTest::newRow("two dots") << "archive.tar.gz" << "archive.tar" << "gz";
        // The dot is in neither part, so joining the two does not give back the original name.
        QTest::newRow("trailing dot") << "name." << "name" << "";
        QTest::newRow("no dot") << "README" << "README" << "";
        QTest::newRow("hidden with extension") << ".config.ini" << ".config" << "ini";
        QTest::newRow("empty") << "" << "" << "";
    }

    void fileNameParts()
    {
        QFETCH(QString, name);
        QTEST(NameUtils::baseFileName(name), "base");
        QTEST(NameUtils::fileExtension(name), "extension");
    }

    // The limit counts encoded bytes of stem and tail together. With the 7 bytes of " - Copy" 248
    // are left: 82 accented letters of three bytes take 246, and the last two bytes stay unused
    // because an e alone would lose its accent. Characters of four bytes fill the room exactly, as
    // 62 * 4 = 248.
    void stemToFit_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("fitted");
        QTest::addColumn<bool>("fits");
        const QString cjk = QString(83, QChar(0x6587));  // 249 bytes
        QTest::newRow("fits as it is") << "report" << " - Copy.txt" << 255 << "report" << true;
        // The tail has 11 bytes, and 244 + 11 = 255 just fits. One more letter in the stem, as in
        // the next row, has to be cut.
        QTest::newRow("exactly the limit") << QString(244, QLatin1Char('a')) << " - Copy.txt" << 255
                                           << QString(244, QLatin1Char('a')) << true;
        QTest::newRow("one byte over") << QString(245, QLatin1Char('a')) << " - Copy.txt" << 255
                                       << QString(244, QLatin1Char('a')) << true;
        // Three bytes a character: 244 bytes of room hold 81 of them, never
        // a part of the 82nd.
        QTest::newRow("whole characters") << cjk << " - Copy.txt" << 255 << QString(81, QChar(0x6587)) << true;
        // An accent that follows its letter stays with it.
        QTest::newRow("marks stay with their letter")
            << QString(QStringLiteral("e\u0301")).repeated(100) << " - Copy" << 255
            << QString(QStringLiteral("e\u0301")).repeated(82) << true;
        // Four bytes a character, two UTF-16 units each.
        QTest::newRow("surrogate pairs") << QString(QStringLiteral("\U0001F600")).repeated(70) << " - Copy" << 255
                                         << QString(QStringLiteral("\U0001F600")).repeated(62) << true;
        // A byte that is not UTF-8 is one byte of the name.
        QTest::newRow("bytes that are not UTF-8")
            << OB::FileNameCodec::decode(QByteArray(300, char(0xff))) << " - Copy" << 255
            << OB::FileNameCodec::decode(QByteArray(248, char(0xff))) << true;
        // The tail takes all 255 bytes. An empty stem is then a valid answer, unlike the missing
        // value of the next row, where the tail alone is too long.
        QTest::newRow("nothing of the stem") << "abc" << QString(255, QLatin1Char('t')) << 255 << "" << true;
        QTest::newRow("tail too long") << "abc" << QString(256, QLatin1Char('t')) << 255 << "" << false;
    }

    void stemToFit()
    {
        QFETCH(QString, stem);
        QFETCH(QString, tail);
        QFETCH(int, maxBytes);
        QFETCH(bool, fits);
        const std::optional<QString> fitted = NameUtils::stemToFit(stem, tail, maxBytes);
        QCOMPARE(fitted.has_value(), fits);
        // The row without a fit has no value to read, so the checks of the text are left out for
        // it.
        if (fits) {
            QTEST(*fitted, "fitted");
            // Measured in encoded bytes, not in characters, because the limit is one of bytes.
            QVERIFY(OB::FileNameCodec::encode(*fitted + tail).size() <= maxBytes);
        }
    }

    // Users may write the letters in either case, but Qt reads MM as the month and mm as minutes.
    // The same input letters therefore turn into MM in a date and mm in a time.
    void dateAndTimeLetters_data()
    {
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<QString>("userFormat");
        QTest::addColumn<QString>("toolkitFormat");
        QTest::addColumn<QString>("formatted");

        QTest::newRow("default date") << true << "yyyy-mm-dd" << "yyyy-MM-dd" << "2024-03-07";
        QTest::newRow("upper-case date") << true << "DD.mm.YYYY" << "dd.MM.yyyy" << "07.03.2024";
        QTest::newRow("mixed date") << true << "Dd/Mm/yY" << "dd/MM/yy" << "07/03/24";
        QTest::newRow("default time") << false << "hh:mm" << "hh:mm" << "14:05";
        QTest::newRow("upper-case time") << false << "HH:MM:SS.ZZZ" << "hh:mm:ss.zzz" << "14:05:09.042";
    }

    void dateAndTimeLetters()
    {
        QFETCH(bool, isDate);
        QFETCH(QString, userFormat);
        // Values chosen to show mix-ups: day 7 and month 3 differ, 14 hours needs the 24-hour
        // clock, and 9 seconds and 42 milliseconds need leading zeros.
        const QDateTime sample(QDate(2024, 3, 7), QTime(14, 5, 9, 42));
        const QString format = isDate ? TimeUtils::effectiveDateFormat(userFormat)
                                      : TimeUtils::effectiveTimeFormat(userFormat);
        QTEST(format, "toolkitFormat");
        QTEST(sample.toString(format), "formatted");
    }

    void wordStartMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("match");

        QTest::newRow("at start") << "barista" << "bar" << true;
        QTest::newRow("after underscore") << "foo_bar" << "bar" << true;
        // An upper-case letter after a lower-case one starts a word, while in FOOBAR below the
        // letter before it is upper-case too, so nothing starts there.
        QTest::newRow("upper case inside word") << "fooBar" << "bar" << true;
        QTest::newRow("term case does not matter") << "fooBar" << "BAR" << true;
        QTest::newRow("inside word") << "foobar" << "bar" << false;
        QTest::newRow("upper after upper") << "FOOBAR" << "bar" << false;
        QTest::newRow("digit after dash") << "a-2" << "2" << true;
        // A digit right after a letter does not start a word, but a letter after a digit does, as
        // the next row shows.
        QTest::newRow("digit after letter") << "a2" << "2" << false;
        QTest::newRow("letter after digit") << "1b" << "b" << true;
        // The first "bar" lies inside a word and is refused; the search has to go on to the second
        // one.
        QTest::newRow("later occurrence") << "foobar bar" << "bar" << true;
        // A term that starts with a symbol matches at the start of the text, as in the next row,
        // but not after a letter.
        QTest::newRow("term starting with a symbol") << "a_x" << "_x" << false;
        QTest::newRow("term starting with a symbol at start") << "_x" << "_x" << true;
        QTest::newRow("absent") << "foo" << "bar" << false;
        QTest::newRow("mark before: letter before it decides")
            << QString::fromUtf8("xe\u0301Bar") << "bar" << true;
        // Without a letter under the mark there is nothing to judge by, so this is no match
        // although only the mark comes before the term.
        QTest::newRow("mark before, nothing before it") << QString::fromUtf8("\u0301bar") << "bar" << false;
        QTest::newRow("mark first: the letter after it decides")
            << QString::fromUtf8("x-\u0301b") << QString::fromUtf8("\u0301b") << true;
        QTest::newRow("mark first, inside word")
            << QString::fromUtf8("xa\u0301b") << QString::fromUtf8("\u0301b") << false;
        // The term is a mark with no letter after it that could decide.
        QTest::newRow("mark last") << QString::fromUtf8("x-\u0301") << QString::fromUtf8("\u0301") << false;
        QTest::newRow("non-latin word start") << QString::fromUtf8("αβ γδ") << QString::fromUtf8("ΓΔ") << true;
    }

    void wordStartMatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QTEST(TextMatching::wordStartMatch(text, term), "match");
    }

    // The estimate is elapsed * (100 - percent) / percent. At 50 percent it equals the elapsed
    // time, so those rows show the rounding alone.
    void timeRemaining_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("text");

        QTest::newRow("minutes and tens of seconds") << 50.0 << 130000LL << "2 minute(s) 10 second(s) remaining";
        QTest::newRow("10 s as is") << 50.0 << 10000LL << "10 second(s) remaining";
        // From 10 s on, seconds go to the nearest five: 12 gives 10 and 13 gives 15.
        QTest::newRow("12 s down to 10") << 50.0 << 12000LL << "10 second(s) remaining";
        QTest::newRow("13 s up to 15") << 50.0 << 13000LL << "15 second(s) remaining";
        QTest::newRow("64 s to nearest five") << 50.0 << 64000LL << "65 second(s) remaining";
        // 65 s is where minutes begin. The seconds beside minutes are rounded to tens, so 1 minute
        // 5 becomes 1 minute 10.
        QTest::newRow("65 s in minutes") << 50.0 << 65000LL << "1 minute(s) 10 second(s) remaining";
        QTest::newRow("0-4 s of a minute shown as 0") << 50.0 << 124000LL << "2 minute(s) 0 second(s) remaining";
        // 119 s is 1 minute 59, and 59 rounds to 60 without being carried into the minutes.
        QTest::newRow("55-59 s of a minute shown as 60") << 50.0 << 119000LL << "1 minute(s) 60 second(s) remaining";
        // Below 10 s the value goes to the nearest whole second, not to five.
        QTest::newRow("half a second rounds up") << 50.0 << 7500LL << "8 second(s) remaining";
        // A quarter took 40 s, so the other three take 120 s.
        QTest::newRow("quarter done") << 25.0 << 40000LL << "2 minute(s) 0 second(s) remaining";
        QTest::newRow("60 s still in seconds") << 25.0 << 20000LL << "60 second(s) remaining";
        QTest::newRow("done") << 100.0 << 5000LL << "0 second(s) remaining";
        // With nothing done the formula would divide by zero, so the text is empty.
        QTest::newRow("nothing done: no estimate") << 0.0 << 5000LL << "";
    }

    void timeRemaining()
    {
        QFETCH(double, percent);
        QFETCH(qint64, elapsedMs);
        QTEST(TimeUtils::getTimeRemaining(percent, elapsedMs), "text");
    }

    // A part that all items share stays in the pattern and one that differs becomes a star. The
    // copy form puts "-Copy" before the extension.
    void renamePattern_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("copyPattern");

        QTest::newRow("one file") << QStringList{"/d/photo.jpg"} << "photo.jpg" << "photo-Copy.jpg";
        QTest::newRow("same extension") << QStringList{"/d/a.txt", "/d/b.txt"} << "*.txt" << "*-Copy.txt";
        QTest::newRow("same base") << QStringList{"/d/a.txt", "/d/a.md"} << "a.*" << "a-Copy.*";
        QTest::newRow("nothing shared") << QStringList{"/d/a.txt", "/d/b.md"} << "*.*" << "*-Copy.*";
        QTest::newRow("folder and file") << QStringList{"/d/x/", "/d/x.txt"} << "*.*" << "*-Copy.*";
        QTest::newRow("one file without extension") << QStringList{"/d/README"} << "README" << "README-Copy";
        // The dot of a folder does not begin an extension, so "-Copy" goes to the very end.
        QTest::newRow("one folder with a dot") << QStringList{"/d/v1.2/"} << "v1.2" << "v1.2-Copy";
        // Folders have no extension, so the pattern is a lone star and not "*.*". An empty list
        // gives the same.
        QTest::newRow("two folders") << QStringList{"/d/a/", "/e/b/"} << "*" << "*-Copy";
        QTest::newRow("same-named folders") << QStringList{"/d/a/", "/e/a/"} << "a" << "a-Copy";
        QTest::newRow("extension case counts") << QStringList{"/d/a.txt", "/d/b.TXT"} << "*.*" << "*-Copy.*";
        QTest::newRow("empty") << QStringList{} << "*" << "*-Copy";
    }

    void renamePattern()
    {
        QFETCH(QStringList, items);
        const Paths list = paths(items);
        QTEST(NameUtils::renamePattern(list, false), "pattern");
        QTEST(NameUtils::renamePattern(list, true), "copyPattern");
    }

    void commonNames()
    {
        // The folder is passed over, so the two files alone decide the extension. In the base name
        // check below the folder does count.
        QCOMPARE(NameUtils::commonExtension(paths({"/d/a/", "/d/b.txt", "/d/c.txt"})), QStringLiteral("txt"));
        QCOMPARE(NameUtils::commonExtension(paths({"/d/a/"})), QString());
        QCOMPARE(NameUtils::commonBaseName(paths({"/d/a/", "/d/a.txt"})), QStringLiteral("a"));
        QCOMPARE(NameUtils::commonBaseName(Paths()), QString());
    }

    // Kinds with a count of zero are left out, and "empty" is shown when nothing is left.
    void formatDirContent_data()
    {
        QTest::addColumn<int>("dirs");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("links");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << 0 << 0 << 0 << "" << "empty";
        QTest::newRow("links only") << 0 << 0 << 3 << "" << "3 symlink(s)";
        QTest::newRow("all kinds") << 2 << 5 << 1 << "txt" << "2 folder(s), 5 file(s) (*.txt), 1 symlink(s)";
        QTest::newRow("files without common extension") << 0 << 2 << 0 << "" << "2 file(s)";
        // The extension describes the files, so it is dropped when there are none.
        QTest::newRow("folders only") << 1 << 0 << 0 << "txt" << "1 folder(s)";
    }

    void formatDirContent()
    {
        QFETCH(int, dirs);
        QFETCH(int, files);
        QFETCH(int, links);
        QFETCH(QString, extension);
        QTEST(DirContentUtils::formatDirContent(dirs, files, links, extension), "text");
    }

    // The link is told by its mode and not by its name: link.txt counts as a symlink and not as a
    // third file.
    void contentOfSelection()
    {
        const PathInfos infos{
            PathInfo(Path("/d/sub/"), 4096, 50, directory),
            PathInfo(Path("/d/a.txt"), 10, 300, regularFile),
            PathInfo(Path("/d/b.txt"), 20, 100, regularFile),
            PathInfo(Path("/d/link.txt"), 7, 400, symlinkMode),
        };
        const OB::DirContentInfo content = DirContentUtils::getContentInfo(infos);
        QCOMPARE(content.status, qint32(OB::DirContentInfo::Complete));
        QCOMPARE(content.dirs, 1);
        QCOMPARE(content.files, 2);
        QCOMPARE(content.symlinks, 1);
        // The sizes of the folder and the link are part of the sum, 4133 in all. The latest time
        // in the next check comes from the link.
        QCOMPARE(content.totalSize, 4096 + 10 + 20 + 7);
        QCOMPARE(content.latestTime, 400);
        QCOMPARE(DirContentUtils::formatDirContent(content, infos),
                 QStringLiteral("1 folder(s), 2 file(s) (*.txt), 1 symlink(s)"));

        // A single item is described by its name instead of counts.
        const PathInfos one{infos.at(1)};
        QCOMPARE(DirContentUtils::formatDirContent(DirContentUtils::getContentInfo(one), one), QStringLiteral("a.txt"));

        // An empty selection counts as complete at once, with 0 as its latest time.
        const OB::DirContentInfo none = DirContentUtils::getContentInfo({});
        QCOMPARE(none.status, qint32(OB::DirContentInfo::Complete));
        QCOMPARE(none.latestTime, 0);
    }

    void quickFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");

        QTest::newRow("contains, any case") << "ab" << "xABy" << true;
        QTest::newRow("contains, absent") << "ab" << "a-b" << false;
        // A star at the end ties the filter to the start of the name; without one the text may
        // stand anywhere.
        QTest::newRow("starts with") << "ab*" << "abc" << true;
        QTest::newRow("starts with, elsewhere") << "ab*" << "cab" << false;
        // The question mark stands for one character, and the match may still lie in the middle of
        // the name.
        QTest::newRow("question mark") << "a?c" << "xabcx" << true;
        QTest::newRow("dot is literal") << "a.c" << "abc" << false;
    }

    void quickFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        const QRegularExpression re = TextMatching::quickFilterRegExp(filter);
        QVERIFY(re.isValid());
        QTEST(re.match(name).hasMatch(), "matches");
    }

    void quickFilterToolTip()
    {
        QCOMPARE(TextMatching::quickFilterToolTip(QString()), QString());
        // The star decides the wording, "starting with" or "containing", and is not shown itself.
        QCOMPARE(TextMatching::quickFilterToolTip(QStringLiteral("ab*")),
                 QStringLiteral("Quick-filter items starting with \"ab\"\n(click to cancel)"));
        QCOMPARE(TextMatching::quickFilterToolTip(QStringLiteral("ab")),
                 QStringLiteral("Quick-filter items containing \"ab\"\n(click to cancel)"));
    }

    // The same "a.b" is tried as literal text and as an expression, since only the last option
    // gives the dot its special meaning.
    void searchExpression_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<bool>("regularExpression");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("matches");

        QTest::newRow("literal dot") << "a.b" << false << false << false << "axb" << false;
        QTest::newRow("literal dot matches dot") << "a.b" << false << false << false << "xa.bx" << true;
        QTest::newRow("expression dot") << "a.b" << false << false << true << "axb" << true;
        QTest::newRow("ignoring case") << "Cat" << false << false << false << "CAT" << true;
        QTest::newRow("case sensitive") << "Cat" << true << false << false << "CAT" << false;
        QTest::newRow("whole word inside word") << "cat" << false << true << false << "concat" << false;
        // The full stop after the word ends it just as a space would.
        QTest::newRow("whole word") << "cat" << false << true << false << "a cat." << true;
        QTest::newRow("literal brackets") << "[a]" << false << false << false << "a" << false;
    }

    void searchExpression()
    {
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWords);
        QFETCH(bool, regularExpression);
        QFETCH(QString, subject);
        // The search options are given by position, so their order here must be that of the fields
        // of the structure.
        const QRegularExpression re =
            TextMatching::createRegularExpression({text, caseSensitive, wholeWords, regularExpression});
        QVERIFY(re.isValid());
        QTEST(re.match(subject).hasMatch(), "matches");
    }

    void smallHelpers()
    {
        QCOMPARE(TextMatching::escapeForRenameExpression(QStringLiteral("a[1]]")), QStringLiteral("a\\[1\\]\\]"));
        QCOMPARE(TextMatching::escapeForRenameExpression(QStringLiteral("a\\[b\\\\")),
                 QStringLiteral("a\\\\\\[b\\\\\\\\"));
        QCOMPARE(TextUtils::divideAndRoundUp(0, 4), 0);
        QCOMPARE(TextUtils::divideAndRoundUp(8, 4), 2);
        QCOMPARE(TextUtils::divideAndRoundUp(9, 4), 3);
        // The largest int: adding the divisor before dividing would overflow, so the rounding up
        // has to work without that.
        QCOMPARE(TextUtils::divideAndRoundUp(2147483647, 2), 1073741824);
        QVERIFY(TextUtils::endsWithSeparator(QStringLiteral("/a/")));
        QVERIFY(!TextUtils::endsWithSeparator(QStringLiteral("/a")));
        QCOMPARE(TextUtils::systemLineSeparator(), QByteArray("\n"));
        QCOMPARE(TextUtils::formatOnOffState(QStringLiteral("Hidden"), true), QStringLiteral("Hidden: ON"));
        QCOMPARE(TextUtils::formatOnOffState(QStringLiteral("Hidden"), false), QStringLiteral("Hidden: OFF"));
        // Without a shortcut there are no empty brackets after the text.
        QCOMPARE(TextUtils::textWithShortcut(QStringLiteral("Copy"), QKeySequence()), QStringLiteral("Copy"));
        QCOMPARE(TextUtils::textWithShortcut(QStringLiteral("Copy"), QKeySequence(QStringLiteral("F5"))),
                 QStringLiteral("Copy (F5)"));
    }

    // Three levels deep, to show that blocking goes on to the children of children and that
    // unblocking takes the same way.
    void blockAllSignals()
    {
        QObject parent;
        auto* child = new QObject(&parent);
        auto* grandChild = new QObject(child);
        ObjectUtils::blockAllSignals(&parent, true);
        QVERIFY(parent.signalsBlocked() && child->signalsBlocked() && grandChild->signalsBlocked());
        ObjectUtils::blockAllSignals(&parent, false);
        QVERIFY(!parent.signalsBlocked() && !child->signalsBlocked() && !grandChild->signalsBlocked());
    }
};

OB_TEST_MAIN(TestCoreUtils)
#include "tst_coreutils.moc"
