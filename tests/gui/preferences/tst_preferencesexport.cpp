#include "core/services/bookmarks.h"
#include "core/services/coreobjects.h"
#include "core/services/corepreferences.h"
#include "gui/app/application.h"
#include "gui/app/shortcut.h"
#include "gui/app/shortcutmanager.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/preferences.h"
#include "gui/preferences/preferencesdialog.h"
#include "gui/preferences/preferencesdialogpage.h"

#include "guitestmain.h"
#include "modalanswerer.h"
#include "testfiles.h"

#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using OB::PreferencesDialog;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

QSettings* store()
{
    return OB::CoreObjects::settings();
}

QJsonObject readObject(const QString& path)
{
    return QJsonDocument::fromJson(OB::Test::readFile(path)).object();
}

// The field of the row with this label, on the window's first page.
template<class T>
T* exportRowWidget(const PreferencesDialog& dialog, const QString& label)
{
    for (const PreferencesDialogItem& item : dialog.pages().first()->dialogItems()) {
        if (item.label->text() == label)
            return qobject_cast<T*>(item.widget);
    }
    return nullptr;
}

}

class TestPreferencesExport : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void exportHoldsThePreferencesGroupOnly()
    {
        QTemporaryDir dir;
        OB::Preferences::refreshPeriod.setValue(250);
        OB::Preferences::displayPermissions.setValue(true);
        store()->setValue(QStringLiteral("Bookmarks/size"), 1);
        store()->setValue(QStringLiteral("PreferencesDialog/ActivePage"), 0);
        store()->setValue(QStringLiteral("preferences/lowercase"), 1);
        PreferencesDialog dialog;

        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        const QString file = dir.filePath(QStringLiteral("out"));
        dialog.doExportPreferences(file);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().first().text, QStringLiteral("Preferences have been exported to\"%1\".").arg(file));

        const QJsonObject object = readObject(file);
        // Every key of the group that the store holds, and no other.
        QStringList expected;
        for (const QString& key : store()->allKeys()) {
            if (key.startsWith(QLatin1String("Preferences/")))
                expected.append(key);
        }
        expected.sort();
        QVERIFY(expected.contains(QStringLiteral("Preferences/DisplayPermissions")));
        QVERIFY(expected.contains(QStringLiteral("Preferences/RefreshPeriod")));
        QCOMPARE(object.keys(), expected);
        QCOMPARE(object.value(QStringLiteral("Preferences/RefreshPeriod")).toInt(), 250);
        QCOMPARE(object.value(QStringLiteral("Preferences/DisplayPermissions")).toBool(), true);
        QVERIFY(OB::Test::readFile(file).endsWith("}\n"));
        QCOMPARE(store()->value(QStringLiteral("PreferencesDialog/ExportFolder")).toString(), dir.path());
    }

    void failedExportIsNotConfirmed()
    {
        QTemporaryDir dir;
        PreferencesDialog dialog;
        ModalAnswerer answerer;
        dialog.doExportPreferences(dir.filePath(QStringLiteral("missing/out.json")));
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(store()->value(QStringLiteral("PreferencesDialog/ExportFolder")).toString(),
                 dir.filePath(QStringLiteral("missing")));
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
        store()->setValue(QStringLiteral("PreferencesDialog/ExportFolder"), dir.path());
        PreferencesDialog dialog;
        if (exporting)
            dialog.exportPreferences();
        else
            dialog.importPreferences();
        auto* fileDialog = dialog.findChild<QFileDialog*>();
        QVERIFY(fileDialog);
        QCOMPARE(fileDialog->directory().absolutePath(), dir.path());
        QCOMPARE(fileDialog->acceptMode(), exporting ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(fileDialog->fileMode(), exporting ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        QVERIFY(fileDialog->defaultSuffix().isEmpty());
        QCOMPARE(fileDialog->nameFilters(), QStringList{QStringLiteral("JSON file (*.json)")});
        QCOMPARE(fileDialog->windowTitle(), exporting ? QStringLiteral("Export preferences") : QStringLiteral("Import preferences"));
        QCOMPARE(fileDialog->windowModality(), Qt::WindowModal);
        fileDialog->reject();
    }

    void importWritesMembersAndReloads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("refreshPeriod");
        QTest::newRow("one member") << QByteArray(R"({"Preferences/RefreshPeriod": 300})") << true << 300;
        QTest::newRow("text number") << QByteArray(R"({"Preferences/RefreshPeriod": "400"})") << true << 400;
        QTest::newRow("array") << QByteArray(R"([{"Preferences/RefreshPeriod": 300}])") << true << 700;
        QTest::newRow("not json") << QByteArray(R"({"Preferences/RefreshPeriod": 3)") << false << 700;
    }

    void importWritesMembersAndReloads()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, confirmed);
        QFETCH(int, refreshPeriod);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("in.json"));
        QVERIFY(OB::Test::writeFile(file, content));
        OB::Preferences::refreshPeriod.setValue(700);
        OB::Preferences::displayPermissions.setValue(true);
        // Changed behind the dialog: the reload brings it back in.
        store()->setValue(QStringLiteral("Preferences/TabsOnStartup"), 0);

        PreferencesDialog dialog;
        ModalAnswerer answerer;
        if (confirmed)
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        dialog.doImportPreferences(file);
        QVERIFY(answerer.waitUntilDone());
        if (confirmed)
            QCOMPARE(answerer.seen().first().text, QStringLiteral("Preferences have been imported."));
        QCOMPARE(OB::Preferences::refreshPeriod.value(), refreshPeriod);
        // What the file lacks keeps its value.
        QCOMPARE(OB::Preferences::displayPermissions.value(), true);
        QCOMPARE(OB::Preferences::tabsMode.value(), OB::TabsMode::NoTabs);
        QCOMPARE(exportRowWidget<OB::LineComboBox>(dialog, QStringLiteral("Tabs mode"))->currentIndex(), 0);
        QCOMPARE(store()->value(QStringLiteral("PreferencesDialog/ExportFolder")).toString(), dir.path());
    }

    void importWritesMembersOutsideTheGroup()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("in.json"));
        QVERIFY(OB::Test::writeFile(file, R"({"Other/Key": "x"})"));
        PreferencesDialog dialog;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        dialog.doImportPreferences(file);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(store()->value(QStringLiteral("Other/Key")).toString(), QStringLiteral("x"));
    }

    void exportThenImportChangesNothing()
    {
        QTemporaryDir dir;
        OB::Preferences::refreshPeriod.setValue(250);
        OB::Preferences::autoMinimizeTasks.setValue(true);
        OB::Preferences::textEditor.setValue(QStringLiteral("  my editor "));
        PreferencesDialog dialog;
        const QString file = dir.filePath(QStringLiteral("settings.json"));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        dialog.doExportPreferences(file);
        OB::Preferences::refreshPeriod.setValue(900);
        dialog.doImportPreferences(file);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(OB::Preferences::refreshPeriod.value(), 250);
        QCOMPARE(OB::Preferences::autoMinimizeTasks.value(), true);
        QCOMPARE(OB::Preferences::textEditor.value(), QStringLiteral("  my editor "));
    }

    void shortcutsChangedInThisRunTravelBothWays()
    {
        QTemporaryDir dir;
        OB::ShortcutManager* shortcuts = OB::Application::shortcutManager();
        QVERIFY(shortcuts->shortcuts().size() >= 2);
        const OB::Shortcut* first = shortcuts->shortcuts().at(0);
        const OB::Shortcut* second = shortcuts->shortcuts().at(1);
        const QString firstKey = QStringLiteral("Preferences/Shortcuts/") + first->id;
        const QString secondKey = QStringLiteral("Preferences/Shortcuts/") + second->id;
        // Changed in this run: the table has not written it yet.
        shortcuts->setShortcut(0, QKeySequence(QStringLiteral("Ctrl+Alt+F7")));
        QVERIFY(!store()->contains(firstKey));

        PreferencesDialog dialog;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        const QString exported = dir.filePath(QStringLiteral("out.json"));
        dialog.doExportPreferences(exported);
        QCOMPARE(readObject(exported).value(firstKey).toVariant().toStringList(), QStringList{QStringLiteral("Ctrl+Alt+F7")});

        const QString imported = dir.filePath(QStringLiteral("in.json"));
        QVERIFY(OB::Test::writeFile(imported, QStringLiteral(R"({"%1": ["Ctrl+Alt+F8"]})").arg(secondKey).toUtf8()));
        dialog.doImportPreferences(imported);
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(second->customShortcuts, QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Alt+F8"))});
        QCOMPARE(first->customShortcuts, QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Alt+F7"))});
        // What the end of the program writes keeps the import.
        shortcuts->saveToSettings();
        QCOMPARE(store()->value(secondKey).toStringList(), QStringList{QStringLiteral("Ctrl+Alt+F8")});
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
        OB::Preferences::tabsMode.setValue(OB::TabsMode::NoTabs);
        OB::CorePreferences::folderModificationTimeOption.setValue(OB::FolderModificationTimeOption::FolderTimeOnly);
        OB::Bookmarks* bookmarks = OB::CoreObjects::bookmarks();
        const int defaultCount = bookmarks->count();
        QVERIFY(defaultCount > 0);
        bookmarks->remove(bookmarks->items().first().path);
        PreferencesDialog dialog;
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
        QCOMPARE(bookmarks->count(), yes ? defaultCount : defaultCount - 1);
        QCOMPARE(exportRowWidget<OB::LineComboBox>(dialog, QStringLiteral("Tabs mode"))->currentIndex(), yes ? 1 : 0);
        QCOMPARE(changed.count(), yes ? 1 : 0);
    }
};

OB_GUI_TEST_MAIN(TestPreferencesExport)

#include "tst_preferencesexport.moc"
