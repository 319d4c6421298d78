/*
 * Checks how PreferencesDialog writes the preferences to a JSON file, reads them back and resets
 * them, and what it tells the user each time. Most tests set some preferences, queue a button
 * press with a ModalAnswerer, call the dialog directly, then compare the message with what ended
 * up in the file, the settings store and the preference objects. The store and the preference
 * objects are shared by the whole process and can differ until a reload, so tests look at both.
 * The answer has to be queued before the dialog call that brings up the message. Slots ending in
 * _data supply the rows for the slot of the same name.
 */
#include "core/services/bookmarks.h"
#include "core/services/corepreferences.h"
#include "core/services/sharedlistslock.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/application.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/preferencesdialogpage.h"
#include "gui/foundation/shortcut.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/operations/operations.h"
#include "gui/preferences/preferencesdialog.h"

#include "fakeprogram.h"
#include "guitestmain.h"
#include "lockholder.h"
#include "modalanswerer.h"
#include "smallvolume.h"
#include "testfiles.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <sys/stat.h>

using OB::PreferencesDialog;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// The raw settings beneath the typed preferences. Tests write here to change a value behind the
// preference objects, and read here to see what was really stored.
QSettings* store()
{
    return OB::CoreObjects::settings();
}

// A file that is missing, empty or not a JSON object gives an empty object, so a failed export
// shows up as missing keys in the comparison that follows.
QJsonObject readObject(const QString& path)
{
    return QJsonDocument::fromJson(OB::Test::readFile(path)).object();
}

// The field of the row with this label, on the window's first page.
template<class T>
T* exportRowWidget(const PreferencesDialog& dialog, const QString& label)
{
    // The label must match exactly, as the window shows it. A row is found by its text and not by
    // its position, so rows may move within the first page.
    for (const PreferencesDialogItem& item : dialog.pages().first()->dialogItems()) {
        if (item.label->text() == label)
            return qobject_cast<T*>(item.widget);
    }
    // Null also comes back when the row exists but its field is not a T. Callers use the result at
    // once, so a renamed label has to be changed in them too.
    return nullptr;
}

}

// QtTest runs the private slots in the order they are declared, and a test with a _data slot once
// per row. Each test sets the preferences it later compares instead of counting on an earlier
// test.
class TestPreferencesExport : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void exportHoldsThePreferencesGroupOnly()
    {
        QTemporaryDir dir;
        // Both preferences are set so that the store surely holds their keys; the checks on the
        // expected list further down need them.
        OB::Preferences::refreshPeriod.setValue(250);
        OB::Preferences::displayPermissions.setValue(true);
        // Three near misses for the group "Preferences/": another group, one whose name merely
        // begins with "Preferences", and one in lower case. A prefix test without the slash, or
        // one that ignores case, would let one of the last two into the export.
        store()->setValue(QStringLiteral("Bookmarks/size"), 1);
        store()->setValue(QStringLiteral("PreferencesDialog/ActivePage"), 0);
        store()->setValue(QStringLiteral("preferences/lowercase"), 1);
        PreferencesDialog dialog;

        ModalAnswerer answerer;
        // Queued ahead of the export, because the message is modal and needs someone to press its
        // button.
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        const QString file = dir.filePath(QStringLiteral("out"));
        dialog.doExportPreferences(file);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().first().text, QStringLiteral("Preferences have been exported to \"%1\".").arg(file));

        const QJsonObject object = readObject(file);
        // Every key of the group that the store holds, and no other.
        QStringList expected;
        // The expected keys are worked out from the store instead of being listed here, so a new
        // preference needs no change in this test.
        for (const QString& key : store()->allKeys()) {
            if (key.startsWith(QLatin1String("Preferences/")))
                expected.append(key);
        }
        // QJsonObject::keys() returns its keys sorted, so the list from the store has to be sorted
        // as well before the two are compared.
        expected.sort();
        // Keeps the comparison below from passing on two empty lists.
        QVERIFY(expected.contains(QStringLiteral("Preferences/DisplayPermissions")));
        QVERIFY(expected.contains(QStringLiteral("Preferences/RefreshPeriod")));
        QCOMPARE(object.keys(), expected);
        // toInt() gives 0 for a JSON string, and toBool() gives false for anything but a JSON
        // boolean, so these two lines also check that the values were written with their own types
        // and not as text.
        QCOMPARE(object.value(QStringLiteral("Preferences/RefreshPeriod")).toInt(), 250);
        QCOMPARE(object.value(QStringLiteral("Preferences/DisplayPermissions")).toBool(), true);
        // A file cut off before its end would lack the closing brace and the line break after it.
        QVERIFY(OB::Test::readFile(file).endsWith("}\n"));
        // The folder is remembered, not the file: exporting to "out" in the temporary folder
        // stores that folder's path.
        QCOMPARE(store()->value(QStringLiteral("PreferencesDialog/ExportFolder")).toString(), dir.path());
    }

    // Every write and the close count: a failure is said, never confirmed,
    // and an earlier export is replaced only by a complete new one.
    void failedExportIsReported_data()
    {
        // Picks the branch that prepares the target: a folder nobody creates, a device that
        // refuses data, or a small volume filled to the brim.
        QTest::addColumn<QString>("where");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("full device") << "device";
        QTest::newRow("over an export, full volume") << "volume";
    }

    void failedExportIsReported()
    {
        QFETCH(QString, where);
        QTemporaryDir dir;
        // More than the page an earlier, small export takes.
        OB::Preferences::textEditor.setValue(QString(6000, QLatin1Char('e')));
        // Stays empty in the other rows. Being declared before the dialog and the answerer, it is
        // destroyed after both of them.
        std::optional<OB::Test::SmallVolume> volume;
        // The target of the first row. The folder "missing" is never made, so no file can be
        // created in it.
        QString file = dir.filePath(QStringLiteral("missing/out.json"));
        const QByteArray earlier = R"({"Preferences/RefreshPeriod": 250})";
        if (where == QLatin1String("device")) {
            // On Linux this device opens normally and fails each write for lack of space. With
            // buffered output the error may only appear on flush or close, so checking the open
            // alone would report success.
            file = QStringLiteral("/dev/full");
        } else if (where == QLatin1String("volume")) {
            // 64 KiB, which is 16 blocks of 4096 bytes, so filling it takes few writes.
            volume.emplace(64 * 1024);
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            file = volume->path(QStringLiteral("out.json"));
            // Written before the volume is filled, while there is still room for it.
            QVERIFY(OB::Test::writeFile(file, earlier));
            QFile fill(volume->path(QStringLiteral("fill")));
            QVERIFY(fill.open(QIODevice::WriteOnly));
            // QFile buffers, so a write may claim 4096 bytes that never reach the volume; the
            // flush makes a full volume show. Afterwards even the space of the earlier export, if
            // it were given up, could not hold the new one with its 6000 characters of text
            // editor.
            while (fill.write(QByteArray(4096, 'f')) == 4096 && fill.flush()) {
            }
        }
        PreferencesDialog dialog;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        dialog.doExportPreferences(file);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // value(0) gives an empty entry when no message was seen, so the test fails on the
        // comparison where first() would be undefined on an empty list.
        const QString said = answerer.seen().value(0).text;
        // Only the beginning is compared, as the reason after the colon differs from row to row.
        QVERIFY2(said.startsWith(QStringLiteral("Preferences could not be exported to \"%1\": ").arg(file)),
                 qPrintable(said));
        // A failed export still moves the remembered folder: "/dev/full" leaves "/dev", and the
        // first row leaves the path of the folder that does not exist.
        QCOMPARE(store()->value(QStringLiteral("PreferencesDialog/ExportFolder")).toString(),
                 QFileInfo(file).absolutePath());
        // The device must still be a device. An export that wrote a temporary file and renamed it
        // over the target would have put a regular file in its place.
        if (where == QLatin1String("device"))
            QVERIFY(QFileInfo(file).exists() && !QFileInfo(file).isFile());
        if (volume) {
            // Byte for byte the old export: a failed new one has neither emptied nor shortened it.
            QCOMPARE(OB::Test::readFile(file), earlier);
            // Hidden files are listed too, so a temporary file left behind by the failed export
            // would be found. The list comes sorted by name, hence "fill" before "out.json".
            QCOMPARE(QDir(volume->root()).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{QStringLiteral("fill"), QStringLiteral("out.json")}));
        }
    }

    void fileDialogsStartInTheLastFolder_data()
    {
        QTest::addColumn<bool>("exporting");
        QTest::newRow("export") << true;
        QTest::newRow("import") << false;
    }

    void fileDialogsStartInTheLastFolder()
    {
        QFETCH(bool, exporting);
        QTemporaryDir dir;
        // Stored before the dialog is built, so the test holds whether the folder is read when the
        // window is made or when the file dialog opens.
        store()->setValue(QStringLiteral("PreferencesDialog/ExportFolder"), dir.path());
        PreferencesDialog dialog;
        if (exporting)
            dialog.exportPreferences();
        else
            dialog.importPreferences();
        // The call has returned with the file dialog still open, so it can be found as a child of
        // the window and examined without a ModalAnswerer.
        auto* fileDialog = dialog.findChild<QFileDialog*>();
        QVERIFY(fileDialog);
        QCOMPARE(fileDialog->directory().absolutePath(), dir.path());
        QCOMPARE(fileDialog->acceptMode(), exporting ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(fileDialog->fileMode(), exporting ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // With no default suffix a name is kept as typed: "out" does not become "out.json".
        QVERIFY(fileDialog->defaultSuffix().isEmpty());
        QCOMPARE(fileDialog->nameFilters(), QStringList{QStringLiteral("JSON file (*.json)")});
        QCOMPARE(fileDialog->windowTitle(), exporting ? QStringLiteral("Export preferences") : QStringLiteral("Import preferences"));
        QCOMPARE(fileDialog->windowModality(), Qt::WindowModal);
        // Closes the file dialog without a choice, so no export or import follows from it.
        fileDialog->reject();
    }

    void importWritesMembersAndReloads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");  // its first line; FILE stands for the file
        QTest::addColumn<int>("refreshPeriod");
        const QString imported = QStringLiteral("Preferences have been imported.");
        QTest::newRow("one member") << QByteArray(R"({"Preferences/RefreshPeriod": 2000})") << imported << 2000;
        // A number written as text is taken when it reads as one: "5000" ends up as 5000.
        QTest::newRow("text number") << QByteArray(R"({"Preferences/RefreshPeriod": "5000"})") << imported << 5000;
        // Valid JSON, but the object sits inside an array. The 700 expected here is the value the
        // test sets beforehand, so it means that nothing was imported.
        QTest::newRow("array") << QByteArray(R"([{"Preferences/RefreshPeriod": 300}])")
                               << "\"FILE\" is no preferences file: it does not hold a JSON object." << 700;
        // The closing brace is missing. The expected text stops at the bracket because the details
        // of the parse error follow it.
        QTest::newRow("not json") << QByteArray(R"({"Preferences/RefreshPeriod": 3)")
                                  << "\"FILE\" is no preferences file: it is not valid JSON (" << 700;
    }

    void importWritesMembersAndReloads()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(int, refreshPeriod);
        // Only the messages of a refusal name the file. This has to be worked out before the
        // comparison below, where replace() changes the message itself and the word FILE is gone.
        const bool confirmed = !message.contains(QLatin1String("FILE"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("in.json"));
        QVERIFY(OB::Test::writeFile(file, content));
        // Differs from each number in the test files, so 700 afterwards can only mean that the
        // import left it alone.
        OB::Preferences::refreshPeriod.setValue(700);
        OB::Preferences::displayPermissions.setValue(true);
        // Changed behind the dialog: the reload brings it back in.
        store()->setValue(QStringLiteral("Preferences/TabsOnStartup"), 0);

        PreferencesDialog dialog;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        dialog.doImportPreferences(file);
        QVERIFY(answerer.waitUntilDone());
        // Just the first line is compared; after a successful import, lines about what was taken
        // follow it.
        const QString said = answerer.seen().value(0).text.section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(said.startsWith(message.replace(QLatin1String("FILE"), file)), qPrintable(said));
        QCOMPARE(OB::Preferences::refreshPeriod.value(), refreshPeriod);
        // What the file lacks keeps its value; a file that is refused changes nothing.
        QCOMPARE(OB::Preferences::displayPermissions.value(), true);
        // The store says 0 in each row, but the preference object holds its older value until a
        // reload. It is therefore NoTabs exactly when the import was confirmed, and a refused file
        // must not cause a reload.
        QCOMPARE(OB::Preferences::tabsMode.value() == OB::TabsMode::NoTabs, confirmed);
        // The reload has to reach the open window too: entry 0 of the combo box is the one for no
        // tabs.
        QCOMPARE(exportRowWidget<OB::LineComboBox>(dialog, QStringLiteral("Tabs mode"))->currentIndex() == 0, confirmed);
        // The folder is remembered even when the file in it was refused.
        QCOMPARE(store()->value(QStringLiteral("PreferencesDialog/ExportFolder")).toString(), dir.path());
    }

    // Only preferences, each of its type: what else a file holds (user
    // commands, bookmarks, keys of no preference) is left out, and the
    // confirmation says what was taken and what was not.
    void importTakesOnlyPreferences()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("in.json"));
        // Two of the ten members are good. The others fail for different reasons: "soon" is no
        // number, "yes" is no boolean, "NoSuchPreference" is an unknown key, and several lie
        // outside the group altogether.
        QVERIFY(OB::Test::writeFile(file, R"({
            "Commands": [{"Code": "rm -rf ~", "Title": "x"}],
            "Bookmarks/size": 1,
            "Bookmarks/1/Path": "/tmp",
            "Other/Key": "x",
            "Preferences/RefreshPeriod": "soon",
            "Preferences/DisplayPermissions": "yes",
            "Preferences/NoSuchPreference": 1,
            "Preferences/TextEditor": ["a", "b"],
            "Preferences/AutoMinimizeTasks": true,
            "Preferences/TextMarginPercent": 2
        })"));
        OB::Preferences::refreshPeriod.setValue(700);
        const QStringList ignored{"Commands",
                                  "Bookmarks/size",
                                  "Bookmarks/1/Path",
                                  "Other/Key",
                                  "Preferences/NoSuchPreference",
                                  "Preferences/DisplayPermissions",
                                  "Preferences/TextEditor",
                                  "Preferences/RefreshPeriod"};
        // Raw values in the same order as the keys. A key the store lacks gives an invalid
        // QVariant, so the check at the end also notices a key that the import newly created.
        QVariantList before;
        for (const QString& key : ignored)
            before.append(store()->value(key));
        PreferencesDialog dialog;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        dialog.doImportPreferences(file);
        QVERIFY(answerer.waitUntilDone());

        // The whole text is compared. Within a line the keys are sorted and not in the order of
        // the file. "TextEditor" stands in the line about programs although its value is a list,
        // so being a program counts before the type of the value.
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("Preferences have been imported.\n\n"
                                "Taken: 2 preference(s): \"Preferences/AutoMinimizeTasks\", "
                                "\"Preferences/TextMarginPercent\".\n"
                                "Left out, as they start programs of this computer: \"Preferences/TextEditor\".\n"
                                "Ignored, as no preference or not a value it takes: \"Bookmarks/1/Path\", "
                                "\"Bookmarks/size\", "
                                "\"Commands\", \"Other/Key\", \"Preferences/DisplayPermissions\", "
                                "\"Preferences/NoSuchPreference\", \"Preferences/RefreshPeriod\"."));
        QCOMPARE(OB::Preferences::autoMinimizeTasks.value(), true);
        // textSpacing is the preference stored under "Preferences/TextMarginPercent"; the two
        // names differ.
        QCOMPARE(OB::Preferences::textSpacing.value(), 2);
        QCOMPARE(OB::Preferences::refreshPeriod.value(), 700);
        // Compared in the store and not through the preference objects, since some of these keys
        // belong to no preference. The key is printed on failure.
        for (qsizetype i = 0; i < ignored.size(); ++i)
            QVERIFY2(store()->value(ignored.at(i)) == before.at(i), qPrintable(ignored.at(i)));
    }

    // Numbers are held to what the pages offer, a language must be one there
    // is a translation for, and the programs stay this computer's: the
    // confirmation says which was held or left out, and why.
    void importHoldsToWhatThePreferencesOffer_data()
    {
        QTest::addColumn<QString>("key");         // below "Preferences/"
        QTest::addColumn<QByteArray>("value");    // as JSON
        QTest::addColumn<QString>("said");        // the lines after "Taken: ..."
        QTest::addColumn<QString>("stored");      // the store's text afterwards; BEFORE: as it was

        // The value quoted is the one that was stored, not the one the file gave: for a refresh
        // period of 1 the line ends in (500).
        const auto held = [](const QString& key, const QString& value) {
            return QStringLiteral("Held to what the preferences offer: \"Preferences/%1\" (%2).").arg(key, value);
        };
        // Names the key but not the value, so the command from the file does not appear in the
        // message.
        const auto leftOut = [](const QString& key) {
            return QStringLiteral("Left out, as they start programs of this computer: \"Preferences/%1\".").arg(key);
        };
        // 1 is raised to 500, the low end of the range for a period that is on; 60000 further down
        // is lowered to 10000, the high end.
        QTest::newRow("refresh every millisecond") << "RefreshPeriod" << QByteArray("1") << held("RefreshPeriod", "500")
                                                   << "500";
        // Text is turned into a number first and held to the range afterwards: "3" becomes 3 and
        // then 500.
        QTest::newRow("refresh as text") << "RefreshPeriod" << QByteArray("\"3\"") << held("RefreshPeriod", "500")
                                         << "500";
        QTest::newRow("refresh every minute") << "RefreshPeriod" << QByteArray("60000")
                                              << held("RefreshPeriod", "10000") << "10000";
        // Off is a value of its own below the range, so -1 is taken as it is and nothing is added
        // to the message.
        QTest::newRow("refresh off") << "RefreshPeriod" << QByteArray("-1") << "" << "-1";
        // Whatever means off becomes the page's "Off".
        QTest::newRow("refresh at 0") << "RefreshPeriod" << QByteArray("0") << held("RefreshPeriod", "-1") << "-1";
        QTest::newRow("refresh at INT_MIN") << "RefreshPeriod" << QByteArray("-2147483648")
                                            << held("RefreshPeriod", "-1") << "-1";
        // No int can hold -1e300, and C++ leaves the conversion of such a double to int undefined.
        // The range has to be applied before any conversion for this row to hold.
        QTest::newRow("thumbnails kept for ever, far below") << "ThumbnailLifetimeMinutes" << QByteArray("-1e300")
                                                             << held("ThumbnailLifetimeMinutes", "-1") << "-1";
        QTest::newRow("update check by hand, far below") << "ApplicationUpdatePolicy" << QByteArray("-2147483648")
                                                         << held("ApplicationUpdatePolicy", "-1") << "-1";
        QTest::newRow("refresh offered") << "RefreshPeriod" << QByteArray("2000") << "" << "2000";
        // One more than the largest 32-bit int. Wrapped around it would be negative and land at
        // the low end, so the expected 1000 shows that it was compared at its full size.
        QTest::newRow("thumbnail cache of 2^31") << "ThumbnailCacheLimit" << QByteArray("2147483648")
                                                 << held("ThumbnailCacheLimit", "1000") << "1000";
        // Here 0 does not mean off as it does for the refresh period: it is raised to 30, and only
        // a negative value such as -1 stands for keeping them for ever.
        QTest::newRow("thumbnails kept no time") << "ThumbnailLifetimeMinutes" << QByteArray("0")
                                                 << held("ThumbnailLifetimeMinutes", "30") << "30";
        QTest::newRow("thumbnails kept for ever") << "ThumbnailLifetimeMinutes" << QByteArray("-1") << "" << "-1";
        QTest::newRow("history of a billion") << "HistoryItemMaxCount" << QByteArray("1000000000")
                                              << held("HistoryItemMaxCount", "10000") << "10000";
        QTest::newRow("update check every 400 days") << "ApplicationUpdatePolicy" << QByteArray("400")
                                                     << held("ApplicationUpdatePolicy", "30") << "30";
        QTest::newRow("quick filter mode") << "QuickFilterMode" << QByteArray("7") << held("QuickFilterMode", "1")
                                           << "1";
        QTest::newRow("rounded buttons") << "RoundedButtons" << QByteArray("7.5") << held("RoundedButtons", "0.5")
                                         << "0.5";
        // Fractions have the same trouble with size as whole numbers: 1e300 has to come out as 1,
        // the upper end, without passing through an int.
        QTest::newRow("angled buttons beyond an int") << "AngledButtonDisplacement" << QByteArray("1e300")
                                                      << held("AngledButtonDisplacement", "1") << "1";
        QTest::newRow("angled buttons negative") << "AngledButtonDisplacement" << QByteArray("-0.5")
                                                 << held("AngledButtonDisplacement", "0") << "0";
        // Inside the range the fraction is stored unrounded, and its text is "0.6" again.
        QTest::newRow("angled buttons offered") << "AngledButtonDisplacement" << QByteArray("0.6") << "" << "0.6";
        QTest::newRow("spacing") << "TextMarginPercent" << QByteArray("-40") << held("TextMarginPercent", "-2")
                                 << "-2";
        QTest::newRow("thumbnail lines") << "ThumbnailImageLines" << QByteArray("0")
                                         << held("ThumbnailImageLines", "2") << "2";
        // The key has a group of its own below "Preferences/", so the part after the prefix may
        // contain a slash.
        QTest::newRow("image viewer zoom step") << "ImageViewer/ZoomStepPercent" << QByteArray("1000")
                                                << held("ImageViewer/ZoomStepPercent", "100") << "100";
        // A text cannot be moved to a nearest allowed value as a number can. It is left out whole,
        // and the store keeps what it had.
        QTest::newRow("language of 200,000 characters")
            << "Language" << QByteArray("\"" + QByteArray(200000, 'x') + "\"")
            << "Ignored, as no preference or not a value it takes: \"Preferences/Language\"." << "BEFORE";
        QTest::newRow("language with a translation") << "Language" << QByteArray("\"en\"") << "" << "en";
        // Texts no longer than the program takes them.
        const auto ignored = [](const QString& key) {
            return QStringLiteral("Ignored, as no preference or not a value it takes: \"Preferences/%1\".").arg(key);
        };
        // Makes a JSON string, quotes included, of the given length. 1 << 20 is 1,048,576
        // characters, which keeps the file below the 2 MiB an import reads, so it is the value
        // that gets refused and not the file.
        const auto text = [](qsizetype length) { return QByteArray("\"" + QByteArray(length, 'y') + "\""); };
        QTest::newRow("date format of 1 MiB") << "DateFormat" << text(1 << 20) << ignored("DateFormat") << "BEFORE";
        QTest::newRow("date format of 1,001 characters") << "DateFormat" << text(1001) << ignored("DateFormat")
                                                         << "BEFORE";
        // The longest text that is taken; together with the row of 1,001 characters it pins the
        // bound from both sides.
        QTest::newRow("date format of 1,000 characters") << "DateFormat" << text(1000) << ""
                                                         << QString(1000, QLatin1Char('y'));
        QTest::newRow("time format of 1 MiB") << "TimeFormat" << text(1 << 20) << ignored("TimeFormat") << "BEFORE";
        QTest::newRow("icon theme of 1 MiB") << "IconTheme" << text(1 << 20) << ignored("IconTheme") << "BEFORE";
        QTest::newRow("highlighting of 1 MiB") << "FileTypeHighlightingDef" << text(1 << 20)
                                               << ignored("FileTypeHighlightingDef") << "BEFORE";
        // One bad entry spoils the whole list: "/tmp" on its own would be fine, but it is not
        // picked out.
        QTest::newRow("a folder of 1 MiB among the thumbnailed ones")
            << "ThumbnailedDirs" << QByteArray("[\"/tmp\", " + text(1 << 20) + "]") << ignored("ThumbnailedDirs")
            << "BEFORE";
        // Every choice from a list, wherever it is edited (or by nothing but
        // the program itself): held to the entries there are.
        const struct
        {
            // Below "Preferences/", like the key column.
            const char* key;
            // JSON text that is put into the file unchanged, so it must be a valid JSON number.
            const char* given;
            // The nearest entry there is, used both for the message and for the text in the store.
            // A negative number goes to 0 and one that is too large to the last entry: 99 for
            // SortingMode becomes 2.
            const char* held;
        } choices[] = {
            {"UseSizeFormat", "7", "2"},
            {"FolderModificationTimeOption", "-3", "0"},
            {"SortingMode", "99", "2"},
            {"ThumbnailMode", "3", "2"},
            {"TabsOnStartup", "-1", "0"},
            {"UseSystemProxyConfiguration", "5", "1"},
            {"GoBackOrForwardMode", "2", "1"},
            {"ChangeLocationActionPosition", "9", "2"},
            {"BackwardAndForwardActionsPosition", "-9", "0"},
            {"GoToParentActionPosition", "3", "2"},
            {"BookmarkActionPosition", "1000", "2"},
            {"TextElideMode", "40", "3"},
            {"ImageViewer/ImageOrder", "2", "1"},
        };
        // One row per choice, named after its number and key, such as "choice 99 of SortingMode",
        // so a failure says which one it was.
        for (const auto& choice : choices) {
            QTest::addRow("choice %s of %s", choice.given, choice.key)
                << choice.key << QByteArray(choice.given) << held(choice.key, choice.held) << choice.held;
        }
        // Numbers that no page edits, or that the page stores as typed, have
        // the range of what they mean.
        QTest::newRow("fade-out at INT_MIN") << "ImageViewer/FadeOutMilliseconds" << QByteArray("-2147483648")
                                             << held("ImageViewer/FadeOutMilliseconds", "0") << "0";
        QTest::newRow("fade-out offered") << "ImageViewer/FadeOutMilliseconds" << QByteArray("800") << "" << "800";
        // With the row after it this gives the range: INT_MIN is raised to 1 and 50 lowered to 3.
        QTest::newRow("thumbnail text lines at INT_MIN") << "ThumbnailTextLines" << QByteArray("-2147483648")
                                                         << held("ThumbnailTextLines", "1") << "1";
        QTest::newRow("thumbnail text lines, 50") << "ThumbnailTextLines" << QByteArray("50")
                                                  << held("ThumbnailTextLines", "3") << "3";
        QTest::newRow("archive browsing at INT_MIN") << "Archiver" << QByteArray("-2147483648")
                                                     << held("Archiver", "0") << "0";
        QTest::newRow("archive browsing, 7") << "Archiver" << QByteArray("7") << held("Archiver", "1") << "1";
        QTest::newRow("archive browsing off") << "Archiver" << QByteArray("0") << "" << "0";
        // Lists hold no more entries than anyone makes: whole, or not at all.
        const auto list = [](int entries, const QByteArray& entry) {
            QByteArrayList items(entries, "\"" + entry + "\"");
            return "[" + items.join(", ") + "]";
        };
        QTest::newRow("17 keys for one shortcut") << "Shortcuts/Help" << list(17, "F1")
                                                  << ignored("Shortcuts/Help") << "BEFORE";
        // About 600,000 bytes, and the row of 100,000 themes about 1.5 million. Both stay below
        // the size limit of a file, so it is the bound on the list that refuses them.
        QTest::newRow("100,000 keys for one shortcut") << "Shortcuts/Help" << list(100000, "F1")
                                                       << ignored("Shortcuts/Help") << "BEFORE";
        QTest::newRow("21 custom themes") << "CustomeTheme" << list(21, "/tmp/a.json") << ignored("CustomeTheme")
                                          << "BEFORE";
        // A theme is a path, no longer than the system takes one.
        QTest::newRow("a custom theme of 4,097 characters")
            << "CustomeTheme" << list(1, "/" + QByteArray(4096, 't')) << ignored("CustomeTheme") << "BEFORE";
        QTest::newRow("a theme of 4,097 characters")
            << "ApplicationStyle" << text(4097) << ignored("ApplicationStyle") << "BEFORE";
        // A value's texts together are bounded as well: what the settings
        // file read at every start holds for one preference.
        QTest::newRow("thumbnailed folders of 300,500 characters together")
            << "ThumbnailedDirs" << list(500, "/" + QByteArray(600, 'd')) << ignored("ThumbnailedDirs") << "BEFORE";
        QTest::newRow("100,000 custom themes") << "CustomeTheme" << list(100000, "/tmp/a.json")
                                               << ignored("CustomeTheme") << "BEFORE";
        QTest::newRow("1,001 thumbnailed folders") << "ThumbnailedDirs" << list(1001, "/tmp")
                                                   << ignored("ThumbnailedDirs") << "BEFORE";
        QTest::newRow("1,001 disabled archive formats") << "DisabledArchiveFormats" << list(1001, "zip")
                                                        << ignored("DisabledArchiveFormats") << "BEFORE";
        // The members "m0" to "m1000" go into one object in a list of one entry. What is bounded
        // here is the size of the object inside, not the length of the list.
        QByteArrayList members;
        for (int i = 0; i < 1001; ++i)
            members.append("\"m" + QByteArray::number(i) + "\": \"x\"");
        QTest::newRow("a filter of 1,001 members") << "Filters" << "[{" + members.join(", ") + "}]"
                                                   << ignored("Filters") << "BEFORE";
        // A name of any length is quoted by its start only.
        const QString longName(1 << 20, QLatin1Char('k'));
        // The quoted start is 80 characters long, the 12 of "Preferences/" and 68 of the name,
        // followed by an ellipsis. Without the cut the message box would have to show a line of a
        // million characters.
        QTest::newRow("a key of 1 MiB") << longName << QByteArray("1")
                                        << "Ignored, as no preference or not a value it takes: \"Preferences/"
                                               + QString(68, QLatin1Char('k')) + QChar(0x2026) + "\"."
                                        << "BEFORE";
        QTest::newRow("text editor") << "TextEditor" << QByteArray("\"sh -c 'touch marker'\"") << leftOut("TextEditor")
                                     << "BEFORE";
        QTest::newRow("terminal") << "Terminal" << QByteArray("\"/tmp/run-me\"") << leftOut("Terminal") << "BEFORE";
    }

    void importHoldsToWhatThePreferencesOffer()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, said);
        QFETCH(QString, stored);
        // The rows give the key without its group; here it becomes the full key, used for both the
        // file and the store.
        key.prepend(QStringLiteral("Preferences/"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("in.json"));
        // The value is pasted in as it is, so each row decides its JSON type: 3 is a number and
        // "3" with quotes is text.
        QVERIFY(OB::Test::writeFile(file, "{\"" + key.toUtf8() + "\": " + value + "}"));
        // Set in each row, so that the last two checks prove for any file that the programs were
        // left alone.
        OB::Preferences::textEditor.setValue(QStringLiteral("my-editor"));
        OB::Preferences::terminal.setValue(QStringLiteral("my-terminal"));
        // Read after the two programs are set. In the rows for the text editor and the terminal,
        // BEFORE therefore means the values given just above.
        const QVariant before = store()->value(key);
        PreferencesDialog dialog;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        dialog.doImportPreferences(file);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        const QString text = answerer.seen().value(0).text;
        QCOMPARE(text.section(QLatin1Char('\n'), 3), said);
        // An unchanged value is compared as a QVariant, type included; a new one by its text, so
        // that a single column serves numbers, fractions and strings.
        if (stored == QLatin1String("BEFORE"))
            QCOMPARE(store()->value(key), before);
        else
            QCOMPARE(store()->value(key).toString(), stored);
        QCOMPARE(OB::Preferences::textEditor.value(), QStringLiteral("my-editor"));
        QCOMPARE(OB::Preferences::terminal.value(), QStringLiteral("my-terminal"));
    }

    // A file is read only up to a size a preferences file has: a larger
    // one is refused before anything of it is parsed, and a key that is no
    // preference is passed over whatever its value holds. A FIFO is never
    // opened.
    void importStaysSmall_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        // The limit itself still counts as small enough; the next row is one byte longer and is
        // refused.
        QTest::newRow("at the limit") << "file" << PreferencesDialog::importByteLimit;
        QTest::newRow("a byte past the limit") << "file" << PreferencesDialog::importByteLimit + 1;
        // The first factor is made a qint64 so that the product is worked out in 64 bits.
        QTest::newRow("44 MB") << "file" << qint64(44) * 1000 * 1000;
        // The size plays no part for a FIFO.
        QTest::newRow("FIFO") << "fifo" << qint64(0);
    }

    void importStaysSmall()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("in.json"));
        if (kind == QLatin1String("fifo")) {
            // Opening a FIFO for reading normally blocks until something opens it for writing.
            // Nothing does so here, so an import that opened it would hang instead of giving a
            // message.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else {
            // One preference, and a key of no preference holding numbers up
            // to the size asked.
            QByteArray json = R"({"Preferences/RefreshPeriod": 2000, "Preferences/NoSuchPreference": [0)";
            const QByteArray end = "]}";
            // Each further number is the two bytes ",0", so the room left is halved and rounded
            // down. The start takes 70 bytes and the end 2: a size of 101 would leave 29, which is
            // 14 numbers and one byte over.
            const qsizetype numbers = (size - json.size() - end.size()) / 2;
            json.reserve(size);
            for (qsizetype i = 0; i < numbers; ++i)
                json += ",0";
            // An odd byte is filled with a blank, which JSON allows before the closing bracket.
            if ((size - json.size() - end.size()) == 1)
                json += ' ';
            json += end;
            // The rows on either side of the limit differ by one byte, so the file has to have
            // exactly the size asked for.
            QCOMPARE(json.size(), size);
            QVERIFY(OB::Test::writeFile(file, json));
        }
        OB::Preferences::refreshPeriod.setValue(700);
        PreferencesDialog dialog;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        dialog.doImportPreferences(file);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        const QString text = answerer.seen().value(0).text;
        // Three outcomes: not a regular file, too large, or imported. In the last one the long
        // array is ignored by its key alone and is not quoted.
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(text, QStringLiteral("Preferences could not be read from \"%1\": it is not a regular file.").arg(file));
        } else if (size > PreferencesDialog::importByteLimit) {
            QCOMPARE(text, QStringLiteral("\"%1\" is no preferences file: it is larger than 2 MiB.").arg(file));
        } else {
            QCOMPARE(text, QStringLiteral("Preferences have been imported.\n\n"
                                          "Taken: 1 preference(s): \"Preferences/RefreshPeriod\".\n"
                                          "Ignored, as no preference or not a value it takes: "
                                          "\"Preferences/NoSuchPreference\"."));
        }
        // Both members stand in the same file, so a refusal for size also keeps out the good
        // refresh period at its start, and 700 remains.
        const bool taken = kind == QLatin1String("file") && size <= PreferencesDialog::importByteLimit;
        QCOMPARE(OB::Preferences::refreshPeriod.value(), taken ? 2000 : 700);
        QVERIFY(!store()->contains(QStringLiteral("Preferences/NoSuchPreference")));
    }

    // A list at its bound is taken whole; one entry more and it is not.
    void importTakesListsUpToTheirBound_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("taken");
        // Rows come in pairs, the longest list that is taken and one with a single entry more. A
        // changed bound needs both rows of its pair changed.
        QTest::newRow("16 keys for one shortcut") << "Preferences/Shortcuts/Help" << 16 << true;
        QTest::newRow("17 keys for one shortcut") << "Preferences/Shortcuts/Help" << 17 << false;
        QTest::newRow("20 custom themes") << "Preferences/CustomeTheme" << 20 << true;
        QTest::newRow("21 custom themes") << "Preferences/CustomeTheme" << 21 << false;
        QTest::newRow("1,000 thumbnailed folders") << "Preferences/ThumbnailedDirs" << 1000 << true;
        QTest::newRow("1,001 thumbnailed folders") << "Preferences/ThumbnailedDirs" << 1001 << false;
    }

    void importTakesListsUpToTheirBound()
    {
        QFETCH(QString, key);
        QFETCH(int, entries);
        QFETCH(bool, taken);
        QStringList list;
        // All entries differ. The shortcuts run from Ctrl+Alt+A for i = 0 to Ctrl+Alt+P for i =
        // 15, and to Q in the row of 17; the paths from /tmp/0 upwards.
        for (int i = 0; i < entries; ++i)
            list.append(key.endsWith(QLatin1String("Help")) ? QStringLiteral("Ctrl+Alt+%1").arg(QChar(u'A' + i))
                                                            : QStringLiteral("/tmp/%1").arg(i));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("in.json"));
        QVERIFY(OB::Test::writeFile(file, QJsonDocument(QJsonObject{{key, QJsonValue::fromVariant(list)}}).toJson()));
        PreferencesDialog dialog;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        dialog.doImportPreferences(file);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text.section(QLatin1Char('\n'), 2, 2),
                 taken ? QStringLiteral("Taken: 1 preference(s): \"%1\".").arg(key)
                       : QStringLiteral("Taken: 0 preference(s)."));
        // A refused list leaves no shortened version behind. The 0 holds as long as the store had
        // no list under this key before the import.
        QCOMPARE(store()->value(key).toStringList().size(), taken ? entries : 0);
    }

    // A file that names a program of its own for the editor and the terminal:
    // F4 and "Open terminal" still run this computer's.
    void importedProgramsNeverRun()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("marker"));
        const QString script = dir.filePath(QStringLiteral("run-me"));
        // Leaves a trace whenever it runs by adding its arguments to the marker file. The path is
        // in single quotes so that the shell takes it as one word.
        QVERIFY(OB::Test::writeFile(script, "#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(marker) + "'\n"));
        // Without the right to execute, the script could not run in any case and a missing marker
        // would prove nothing.
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // These record the arguments and the working folder of each call, which is how the test
        // sees that this computer's programs were the ones started.
        OB::Test::FakeProgram editor(QStringLiteral("obedit"));
        OB::Test::FakeProgram terminal(QStringLiteral("obterm"));
        QVERIFY(editor.isValid() && terminal.isValid());
        OB::Preferences::textEditor.setValue(editor.name());
        OB::Preferences::terminal.setValue(terminal.name());
        const QString file = dir.filePath(QStringLiteral("in.json"));
        // AutoMinimizeTasks is in the file to show that the import did take place; otherwise a
        // refused file would pass this test as well.
        QJsonObject object{{QStringLiteral("Preferences/TextEditor"), script},
                           {QStringLiteral("Preferences/Terminal"), script},
                           {QStringLiteral("Preferences/AutoMinimizeTasks"), true}};
        QVERIFY(OB::Test::writeFile(file, QJsonDocument(object).toJson()));
        {
            // The block ends the window and the answerer before any program is started.
            PreferencesDialog dialog;
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
            dialog.doImportPreferences(file);
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        }
        QCOMPARE(OB::Preferences::autoMinimizeTasks.value(), true);

        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(OB::Test::writeFile(text, "notes"));
        OB::Operations::editText(OB::Path::fromString(text, false), OB::Path::fromString(dir.path(), true), nullptr);
        OB::Operations::openTerminal(OB::Path::fromString(dir.path(), true), nullptr);
        // The programs are separate processes, so their calls arrive some time after the functions
        // return. Waiting for both also puts the look at the marker after the point where a wrong
        // program would have been started.
        QVERIFY(editor.waitForCalls(1));
        QVERIFY(terminal.waitForCalls(1));
        QCOMPARE(editor.calls().first().arguments.value(0), text);
        QCOMPARE(terminal.calls().first().workingDir, dir.path());
        QVERIFY2(!QFileInfo::exists(marker), qPrintable(OB::Test::readFile(marker)));
    }

    void exportThenImportChangesNothing()
    {
        QTemporaryDir dir;
        OB::Preferences::refreshPeriod.setValue(2000);
        OB::Preferences::autoMinimizeTasks.setValue(true);
        // Blanks at both ends and inside, to notice anything that trims or splits the text on the
        // way.
        OB::Preferences::textEditor.setValue(QStringLiteral("  my editor "));
        PreferencesDialog dialog;
        const QString file = dir.filePath(QStringLiteral("settings.json"));
        ModalAnswerer answerer;
        // One answer for the message of the export and one for that of the import.
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        dialog.doExportPreferences(file);
        // Changed between the two steps, so the 2000 expected at the end can only have come from
        // the file.
        OB::Preferences::refreshPeriod.setValue(900);
        dialog.doImportPreferences(file);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(OB::Preferences::refreshPeriod.value(), 2000);
        QCOMPARE(OB::Preferences::autoMinimizeTasks.value(), true);
        // An import leaves out the text editor, so this value holds because it was not touched,
        // not because the file brought it back.
        QCOMPARE(OB::Preferences::textEditor.value(), QStringLiteral("  my editor "));
    }

    void shortcutsChangedInThisRunTravelBothWays()
    {
        QTemporaryDir dir;
        OB::ShortcutManager* shortcuts = OB::Application::shortcutManager();
        QVERIFY(shortcuts->shortcuts().size() >= 2);
        // The test reads the shortcuts through these same pointers after the import, so the import
        // has to change the entries in place.
        const OB::Shortcut* first = shortcuts->shortcuts().at(0);
        const OB::Shortcut* second = shortcuts->shortcuts().at(1);
        const QString firstKey = QStringLiteral("Preferences/Shortcuts/") + first->id;
        const QString secondKey = QStringLiteral("Preferences/Shortcuts/") + second->id;
        // Changed in this run: the table has not written it yet.
        shortcuts->setShortcut(0, QKeySequence(QStringLiteral("Ctrl+Alt+F7")));
        // The export further down therefore cannot find the new key sequence in the store as it
        // stands; it has to get it from the shortcut table.
        QVERIFY(!store()->contains(firstKey));

        PreferencesDialog dialog;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        const QString exported = dir.filePath(QStringLiteral("out.json"));
        dialog.doExportPreferences(exported);
        // A shortcut is exported as a list of texts even when it has a single key sequence.
        QCOMPARE(readObject(exported).value(firstKey).toVariant().toStringList(), QStringList{QStringLiteral("Ctrl+Alt+F7")});

        const QString imported = dir.filePath(QStringLiteral("in.json"));
        // Names the second shortcut alone, so the first shows what happens to one the file does
        // not mention.
        QVERIFY(OB::Test::writeFile(imported, QStringLiteral(R"({"%1": ["Ctrl+Alt+F8"]})").arg(secondKey).toUtf8()));
        dialog.doImportPreferences(imported);
        QVERIFY(answerer.waitUntilDone());
        // The import must reach the table in memory and not just the store. The first shortcut,
        // absent from the file, keeps the change made in this run.
        QCOMPARE(second->customShortcuts, QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Alt+F8"))});
        QCOMPARE(first->customShortcuts, QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Alt+F7"))});
        // What the end of the program writes keeps the import.
        shortcuts->saveToSettings();
        // Saving writes the table over the store, so an import that had changed only the store
        // would be undone here.
        QCOMPARE(store()->value(secondKey).toStringList(), QStringList{QStringLiteral("Ctrl+Alt+F8")});
    }

    // Another instance hangs while it holds the lock of the shared lists (the
    // key shortcuts among them): an export or an import is not waited for,
    // nor done without the lock; the user is told to try again.
    void exportAndImportDoNotWaitForTheLists()
    {
        QTemporaryDir dir;
        const QString exported = dir.filePath(QStringLiteral("out.json"));
        const QString imported = dir.filePath(QStringLiteral("in.json"));
        QVERIFY(OB::Test::writeFile(imported, R"({"Preferences/AutoMinimizeTasks": true})"));
        // Built before the lock is taken, so that only the export and the import meet it. The same
        // window is used again once the lock is free.
        PreferencesDialog dialog;
        {
            // Holds the lock until the end of this block. Without the check below it, the test
            // could go on with no lock in place.
            OB::Test::LockHolder holder(OB::SharedListsLock::filePath());
            QVERIFY(holder.isLocked());
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
            dialog.doExportPreferences(exported);
            dialog.doImportPreferences(imported);
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            const QString busy = QStringLiteral("Another running instance of the program is saving its lists "
                                                "(bookmarks, key shortcuts) right now. Please try again in a "
                                                "moment.");
            // One message for each call: the export and the import each give up by themselves, in
            // the order they were made.
            QCOMPARE(answerer.seen().size(), 2);
            QCOMPARE(answerer.seen().at(0).text, busy);
            QCOMPARE(answerer.seen().at(1).text, busy);
            // Not even an empty file: the export gives up before it creates its target.
            QVERIFY(!QFileInfo::exists(exported));
            // The file says true, so false means that nothing was imported. The preference has to
            // be false when the test begins.
            QCOMPARE(OB::Preferences::autoMinimizeTasks.value(), false);
        }
        // The same two calls succeed once the lock is released, so the earlier refusal left
        // nothing behind in the window.
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        dialog.doExportPreferences(exported);
        dialog.doImportPreferences(imported);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(QFileInfo::exists(exported));
        QCOMPARE(OB::Preferences::autoMinimizeTasks.value(), true);
    }

    void resetAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void resetAsksFirst()
    {
        QFETCH(bool, yes);
        // Each of these differs from what a reset restores: NoTabs against RestoreTabs, and
        // FolderTimeOnly against ContentTimePreferred. The second belongs to CorePreferences, so a
        // reset has to cover both classes.
        OB::Preferences::tabsMode.setValue(OB::TabsMode::NoTabs);
        OB::CorePreferences::folderModificationTimeOption.setValue(OB::FolderModificationTimeOption::FolderTimeOnly);
        OB::Bookmarks* bookmarks = OB::CoreObjects::bookmarks();
        // Counted before one bookmark is removed, as this is the number the reset has to bring
        // back.
        const int defaultCount = bookmarks->count();
        QVERIFY(defaultCount > 0);
        bookmarks->remove(bookmarks->items().first().path);
        PreferencesDialog dialog;
        // Created after the values above are set, so that it counts only the signals of the reset.
        QSignalSpy changed(OB::Preferences::instance(), &OB::Preferences::changed);

        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(yes ? QStringLiteral("Yes") : QStringLiteral("No")));
        dialog.resetPreferences();
        QVERIFY(answerer.waitUntilDone());
        const OB::Test::SeenModal seen = answerer.seen().first();
        QCOMPARE(seen.title, QStringLiteral("Reset preferences"));
        QCOMPARE(seen.text, QStringLiteral("Default preferences will be restored. Do you want to continue?"));

        QCOMPARE(OB::Preferences::tabsMode.value(), yes ? OB::TabsMode::RestoreTabs : OB::TabsMode::NoTabs);
        QCOMPARE(OB::CorePreferences::folderModificationTimeOption.value(),
                 yes ? OB::FolderModificationTimeOption::ContentTimePreferred
                     : OB::FolderModificationTimeOption::FolderTimeOnly);
        // Bookmarks are restored along with the preferences. After "No" the removed one stays
        // removed.
        QCOMPARE(bookmarks->count(), yes ? defaultCount : defaultCount - 1);
        // The open window follows the reset: entry 1 is the one that restores tabs, entry 0 the
        // one without tabs set above.
        QCOMPARE(exportRowWidget<OB::LineComboBox>(dialog, QStringLiteral("Tabs mode"))->currentIndex(), yes ? 1 : 0);
        // One signal for the whole reset, although more than one preference changed, and none at
        // all after "No".
        QCOMPARE(changed.count(), yes ? 1 : 0);
    }
};

// The .moc file included below holds the code that moc generates for a class with Q_OBJECT defined
// in a .cpp file; without it the test would not link.
OB_GUI_TEST_MAIN(TestPreferencesExport)

#include "tst_preferencesexport.moc"
