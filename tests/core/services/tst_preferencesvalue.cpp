/*
 * Checks how a PreferencesValue moves between the value it holds, its default and a key in an INI
 * settings file. A test calls startWith(), which may write the file and then makes the CoreObjects
 * whose store is used, constructs preferences over a key and drives them with load(), setValue()
 * or save(). The outcome is read twice: from value(), and from the file itself through
 * storedText() or from the store's keys. init() has to redirect the settings path before any of
 * this, and cleanup() drops the store and the folder again.
 */
#include "core/tasks/coreobjects.h"
#include "core/services/preferencesvalue.h"

#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>

using OB::CoreObjects;
using OB::PreferencesValue;

namespace {

// The default used in the load tests, Second, lies strictly between the bounds First and Third, so
// falling back to the default can be told from clamping: a stored 7 must give 1, not 2.
enum class Mode { First = 0, Second = 1, Third = 2 };

const QString valueKey = QStringLiteral("Preferences/Value");

}

// Each test runs against its own settings file in a temporary folder, written
// as raw INI text first where the test needs a stored value.
class TestPreferencesValue : public QObject
{
    Q_OBJECT

private:
    // Declared before m_core, so that even without cleanup() the folder is destroyed after the
    // core objects that use it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CoreObjects> m_core;

    QString fileName() const { return m_dir->path() + QStringLiteral("/Ombrix/Ombrix.conf"); }

    // A null array leaves the store without a file. Any other text goes under the [Preferences]
    // header, so "Value=5" becomes the key Preferences/Value.
    void startWith(const QByteArray& ini)
    {
        if (!ini.isNull()) {
            QDir().mkpath(m_dir->path() + QStringLiteral("/Ombrix"));
            // The file object lives only in this block: its destructor flushes and closes the text
            // before CoreObjects is made below.
            QFile file(fileName());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Preferences]\n" + ini + "\n");
        }
        m_core = std::make_unique<CoreObjects>(nullptr);
        // Proves that the redirected path took effect; otherwise a test would work on the settings
        // of the user who runs it.
        QCOMPARE(CoreObjects::settings()->fileName(), fileName());
    }

    // What the store holds on disk for the key, or a null text without the key.
    QString storedText()
    {
        // Pending changes may still be in memory, and the text below is read past QSettings,
        // straight from the file.
        CoreObjects::settings()->sync();
        QFile file(fileName());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        for (const QByteArray& line : file.readAll().split('\n')) {
            // mid(6) skips the six characters of "Value=". A bare "Value=" therefore gives an
            // empty text that is not null, which loadInteger() tells apart from a removed key.
            if (line.startsWith("Value="))
                return QString::fromUtf8(line.mid(6));
        }
        return QString();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // QSettings applies a new path only to objects made afterwards, so this has to come before
        // startWith().
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
    }

    void cleanup()
    {
        // The core objects go first, while the folder of their settings file still exists.
        m_core.reset();
        m_dir.reset();
    }

    void freshStoreWritesNothing()
    {
        startWith(QByteArray());
        PreferencesValue<int> number(valueKey, 1);
        PreferencesValue<QString> text(QStringLiteral("Preferences/Text"), QStringLiteral("x"));
        number.load();
        text.load();
        // Saving a value equal to the default must not create the key either.
        number.save();
        QCOMPARE(number.value(), 1);
        QCOMPARE(text.value(), QStringLiteral("x"));
        CoreObjects::settings()->sync();
        // Only the two custom formats of the core preferences, which are always stored.
        QStringList keys = CoreObjects::settings()->allKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({QStringLiteral("Preferences/DateFormat"), QStringLiteral("Preferences/TimeFormat")}));
    }

    void loadInteger_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("keptText");  // null: the key was removed

        QTest::newRow("number") << QByteArray("Value=5") << 5 << "5";
        QTest::newRow("negative") << QByteArray("Value=-3") << -3 << "-3";
        QTest::newRow("equals default stays") << QByteArray("Value=1") << 1 << "1";
        // The default is 1, so a result of 0 shows that the text was converted, not replaced by
        // the default. Such a key keeps its text; only values with no conversion are removed.
        QTest::newRow("letters convert to 0") << QByteArray("Value=abc") << 0 << "abc";
        QTest::newRow("empty text converts to 0") << QByteArray("Value=") << 0 << "";
        // QSettings reads an unquoted comma as a list separator, so this is a list of two texts
        // and no number.
        QTest::newRow("list is removed") << QByteArray("Value=5, 6") << 1 << QString();
        // This is how QSettings writes an invalid QVariant into an INI file.
        QTest::newRow("invalid is removed") << QByteArray("Value=@Invalid()") << 1 << QString();
        QTest::newRow("absent") << QByteArray("Other=5") << 1 << QString();
    }

    void loadInteger()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, value);
        QFETCH(QString, keptText);
        startWith(line);
        PreferencesValue<int> pref(valueKey, 1);
        pref.load();
        QCOMPARE(pref.value(), value);
        QCOMPARE(storedText(), keptText);
        // QCOMPARE takes a null and an empty QString as equal, so the removed key needs this
        // separate check.
        QCOMPARE(storedText().isNull(), keptText.isNull());
    }

    void loadTextAndList()
    {
        // The quotes keep "a, b" one text, while the bare "x, y" is split. "Single=z" is read back
        // as plain text and has to become a list of one.
        startWith("Value=\"a, b\"\nList=x, y\nSingle=z\nNumberList=1, 2");
        PreferencesValue<QString> text(valueKey, QStringLiteral("d"));
        PreferencesValue<QStringList> list(QStringLiteral("Preferences/List"), {});
        PreferencesValue<QStringList> single(QStringLiteral("Preferences/Single"), {});
        PreferencesValue<bool> flag(QStringLiteral("Preferences/NumberList"), true);
        text.load();
        list.load();
        single.load();
        flag.load();
        QCOMPARE(text.value(), QStringLiteral("a, b"));
        QCOMPARE(list.value(), QStringList({"x", "y"}));
        QCOMPARE(single.value(), QStringList{"z"});
        QCOMPARE(flag.value(), true);  // a list cannot be a flag: default, key removed
        QVERIFY(!CoreObjects::settings()->contains(QStringLiteral("Preferences/NumberList")));
    }

    void nullTextKeepsDefaultAndKey()
    {
        startWith(QByteArray());
        // A null text is present in the store but holds nothing: load() falls back to "d", yet
        // unlike an invalid value the key is not removed.
        CoreObjects::settings()->setValue(valueKey, QString());
        PreferencesValue<QString> text(valueKey, QStringLiteral("d"));
        text.load();
        QCOMPARE(text.value(), QStringLiteral("d"));
        QVERIFY(CoreObjects::settings()->contains(valueKey));
    }

    // The store is outside input: an enumeration loads as stored, and its
    // users ask for the value within the known range.
    void loadEnumeration_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("inRange");

        QTest::newRow("known") << QByteArray("Value=2") << 2 << 2;
        QTest::newRow("above range") << QByteArray("Value=7") << 7 << 1;
        QTest::newRow("below range") << QByteArray("Value=-1") << -1 << 1;
        // The list cannot become an integer, so load() already gives the default 1, which is in
        // range.
        QTest::newRow("list") << QByteArray("Value=0, 2") << 1 << 1;
    }

    void loadEnumeration()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, value);
        QFETCH(int, inRange);
        startWith(line);
        // The second template argument is the type used in the store, here a plain integer.
        PreferencesValue<Mode, int> pref(valueKey, Mode::Second);
        pref.load();
        QCOMPARE(int(pref.value()), value);
        // Out of range means the default, not the nearest bound: 7 and -1 both give 1, while
        // value() above still reports the number as loaded.
        QCOMPARE(int(pref.valueInRange(Mode::First, Mode::Third)), inRange);
    }

    void enumerationIsStoredAsInteger()
    {
        startWith(QByteArray());
        PreferencesValue<Mode, int> pref(valueKey, Mode::First);
        pref.setValue(Mode::Third);
        QCOMPARE(storedText(), QStringLiteral("2"));
    }

    void storedOnlyWhileDifferent()
    {
        startWith(QByteArray());
        PreferencesValue<int> pref(valueKey, 1);
        pref.load();
        pref.setValue(5);
        QCOMPARE(pref.value(), 5);
        QCOMPARE(storedText(), QStringLiteral("5"));
        // Going back to the default removes the key instead of storing 1.
        pref.setValue(1);
        QVERIFY(storedText().isNull());

        // The same value again does nothing: a key put back stays.
        CoreObjects::settings()->setValue(valueKey, 1);
        pref.setValue(1);
        QCOMPARE(storedText(), QStringLiteral("1"));
    }

    void storedDefaultStaysUntilNextWrite()
    {
        startWith("Value=1");
        PreferencesValue<int> pref(valueKey, 1);
        pref.load();
        // The held value is already 1, so setValue() returns without touching the store. save()
        // has no such shortcut and removes the key that equals the default.
        pref.setValue(1);
        QCOMPARE(storedText(), QStringLiteral("1"));
        pref.save();
        QVERIFY(storedText().isNull());
    }

    void nanIsAlwaysWritten()
    {
        startWith(QByteArray());
        const double nan = std::numeric_limits<double>::quiet_NaN();
        PreferencesValue<double> pref(valueKey, 1.5);
        // NaN is unequal to everything, itself included, so it can never count as the default and
        // must always be stored.
        pref.setValue(nan);
        QVERIFY(std::isnan(pref.value()));
        QVERIFY(!storedText().isNull());
        // Taken away behind the preference's back, so that only save() can put the key back.
        CoreObjects::settings()->remove(valueKey);
        pref.save();
        QVERIFY(!storedText().isNull());
        pref.setValue(1.5);
        QVERIFY(storedText().isNull());
    }

    void loadStartsFromDefault()
    {
        startWith("Value=9");
        PreferencesValue<int> pref(valueKey, 1);
        pref.setValue(4);
        // With the key gone, load() must give 1 and not leave the 4 set before.
        CoreObjects::settings()->remove(valueKey);
        pref.load();
        QCOMPARE(pref.value(), 1);
    }

    // A default found at start-up: held before loading, what an absent key
    // gives, and what removes the key again.
    void defaultSetAtStartUp()
    {
        startWith("Value=9");
        PreferencesValue<QString> pref(valueKey, QStringLiteral("en"));
        // Moves the held value to the new default at once, but leaves the stored 9 alone until
        // something is written.
        pref.setDefaultValue(QStringLiteral("de"));
        QCOMPARE(pref.value(), QStringLiteral("de"));
        QCOMPARE(storedText(), QStringLiteral("9"));
        pref.load();
        QCOMPARE(pref.value(), QStringLiteral("9"));
        // Equal to the new default, so the key goes; measured against the old default "en" it
        // would have been stored.
        pref.setValue(QStringLiteral("de"));
        QVERIFY(storedText().isNull());
        pref.load();
        QCOMPARE(pref.value(), QStringLiteral("de"));
    }
};

OB_TEST_MAIN(TestPreferencesValue)
#include "tst_preferencesvalue.moc"
