/*
 * Works the general page of the preferences window through its rows: a control is found by the
 * text of its label and operated, and the outcome is read from the preference, the settings store
 * or the changed signal. The window is built at the first call of dialog() in a test and dropped
 * in the cleanup, so preferences set before that call are what its controls start from. Further
 * tests click the buttons that open other windows and look for those among the children of the
 * preferences window. Since labels, tool tips and titles are compared as English text, a reworded
 * caption has to be changed here too.
 */
#include "core/paths/serviceaddresses.h"
#include "core/tasks/coreobjects.h"
#include "core/services/corepreferences.h"
#include "core/services/translator.h"
#include "gui/app/application.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/keyshortcutedit.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/linetoolbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/preferencesdialogpage.h"
#include "gui/foundation/shortcut.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/verticalscrollarea.h"
#include "gui/preferences/clearhistorydialog.h"
#include "gui/preferences/preferencesdialog.h"

#include "fakeprogram.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "scopedenvironmentvariable.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>

#include <memory>
#include <optional>

using OB::PreferencesDialog;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

QSettings* settings()
{
    return OB::CoreObjects::settings();
}

// Looks at the first page only, which therefore has to be the general one. The label must match in
// full, and an unknown label gives nullptr.
QWidget* rowWidget(const PreferencesDialog& dialog, const QString& label)
{
    for (const PreferencesDialogItem& item : dialog.pages().first()->dialogItems()) {
        if (item.label->text() == label)
            return item.widget;
    }
    return nullptr;
}

// The widget of a row is either the control itself or a container around it, as where a field
// shares its row with a run button. The cast covers the first case and the search among the
// children the second. A missing row, or one without such a control, gives nullptr.
template<class T>
T* rowControl(const PreferencesDialog& dialog, const QString& label)
{
    QWidget* widget = rowWidget(dialog, label);
    if (auto* control = qobject_cast<T*>(widget))
        return control;
    return widget ? widget->findChild<T*>() : nullptr;
}

// The row has to exist, since its widget is used straight away. The tool tip tells the buttons of
// one row apart, and nullptr means that none has it.
OB::LineToolButton* toolButton(const PreferencesDialog& dialog, const QString& label, const QString& toolTip)
{
    for (OB::LineToolButton* button : rowWidget(dialog, label)->findChildren<OB::LineToolButton*>()) {
        if (button->toolTip() == toolTip)
            return button;
    }
    return nullptr;
}

// The text goes in key by key, so the field sees the same edits as from a user. It is the closing
// Return that makes the page store it, so a test of unconfirmed text must not use this helper.
void confirmText(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

}

class TestGeneralPreferencesPage : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Empty until dialog() is first called, which leaves a test time to set preferences before the
    // window reads them.
    std::unique_ptr<PreferencesDialog> m_dialog;

protected:
    void cleanupFunction() override
    {
        // The next test has to build its own window. A kept one would still show the controls as
        // this test left them.
        m_dialog.reset();
    }

    PreferencesDialog& dialog()
    {
        // Later calls in the same test return the same window, so a control fetched earlier stays
        // valid until the cleanup.
        if (!m_dialog)
            m_dialog = std::make_unique<PreferencesDialog>();
        return *m_dialog;
    }

    // The key-shortcut list over the shown preferences window.
    OB::Dialog* openKeyShortcuts()
    {
        dialog().show();
        rowControl<QPushButton>(dialog(), QStringLiteral("Key shortcuts"))->click();
        // Takes the first such child, so a list opened earlier must already be deleted, or it
        // would be returned in place of the new one. The result is nullptr when no list appears or
        // when it is not exposed in time.
        auto* shown = dialog().findChild<OB::Dialog*>();
        return shown && QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
    }

private slots:
    void controlsShowThePreferences()
    {
        // All these values are set before the window exists, because it takes them over when it is
        // built. The checks below then go by position: DoNotRemember is entry 2, RememberForPanels
        // entry 1 and DoNotRestoreTabs entry 2.
        OB::Preferences::sortingMode.setValue(OB::SortingMode::DoNotRemember);
        OB::Preferences::thumbnailMode.setValue(OB::ThumbnailMode::RememberForPanels);
        OB::Preferences::tabsMode.setValue(OB::TabsMode::DoNotRestoreTabs);
        OB::CorePreferences::folderModificationTimeOption.setValue(OB::FolderModificationTimeOption::ContentTimeOnly);
        OB::Preferences::textEditor.setValue(QStringLiteral("editor"));
        OB::Preferences::terminal.setValue(QStringLiteral("terminal "));
        OB::Preferences::autoMinimizeTasks.setValue(true);
        OB::Preferences::updatesCheckPeriodicity.setValue(30);
        // Neither has an entry: the combo shows none and nothing is written back.
        OB::Preferences::language.setValue(QStringLiteral("EN"));

        QCOMPARE(rowControl<OB::LineComboBox>(dialog(), QStringLiteral("Sorting mode"))->currentIndex(), 2);
        QCOMPARE(rowControl<OB::LineComboBox>(dialog(), QStringLiteral("Thumbnail mode"))->currentIndex(), 1);
        QCOMPARE(rowControl<OB::LineComboBox>(dialog(), QStringLiteral("Tabs mode"))->currentIndex(), 2);
        QCOMPARE(rowControl<OB::LineComboBox>(dialog(), QStringLiteral("Folder modification time"))->currentIndex(), 2);
        QCOMPARE(rowControl<OB::EditableComboBox>(dialog(), QStringLiteral("Text editor"))->currentText(), QStringLiteral("editor"));
        // The trailing space has to show, since the terminal is kept as typed and a trimmed field
        // would no longer match the stored value.
        QCOMPARE(rowControl<OB::EditableComboBox>(dialog(), QStringLiteral("Terminal"))->currentText(), QStringLiteral("terminal "));
        QVERIFY(rowControl<OB::CheckBox>(dialog(), QStringLiteral("Automatically minimize tasks"))->isChecked());
        QVERIFY(!rowControl<OB::CheckBox>(dialog(), QStringLiteral("Display permissions"))->isChecked());
        auto* updates = rowControl<OB::LineComboBox>(dialog(), QStringLiteral("Check for updates"));
        // The period is read from the data of the entry, so the test does not depend on where 30
        // stands in the list.
        QCOMPARE(updates->currentData().toInt(), 30);
        QCOMPARE(rowControl<OB::LineComboBox>(dialog(), QStringLiteral("Language"))->currentIndex(), -1);
        QCOMPARE(OB::Preferences::language.value(), QStringLiteral("EN"));
    }

    void updateCheckNeedsTheService_data()
    {
        QTest::addColumn<bool>("service");
        QTest::newRow("a build from source") << false;
        QTest::newRow("a build with the maker's service") << true;
    }

    // A build that has no update service offers no update period to choose,
    // and says why.
    void updateCheckNeedsTheService()
    {
        QFETCH(bool, service);
        // Optional because the variable may exist in one of the rows only. It lives until the end
        // of the test, so the window is built while it is set.
        std::optional<OB::Test::ScopedEnvironmentVariable> site;
        if (service)
            site.emplace("OMBRIX_TEST_HOME_PAGE_URL", QStringLiteral("https://ombrix.example.org"));
        // A build with addresses of its own has the service whether or not the variable is set, so
        // the row without the service cannot be played there and is skipped.
        if (OB::ServiceAddresses::hasWebService() != service)
            QSKIP("this build has the maker's addresses");
        auto* updates = rowControl<OB::LineComboBox>(dialog(), QStringLiteral("Check for updates"));
        QLabel* label = nullptr;
        // The lookup by label gives only the widget, so the label is found by going through the
        // items the other way round. This works as long as the combo is itself the widget of its
        // row, with no container around it.
        for (const PreferencesDialogItem& item : dialog().pages().first()->dialogItems()) {
            if (item.widget == updates)
                label = item.label;
        }
        QVERIFY(label);
        QCOMPARE(updates->isEnabled(), service);
        QCOMPARE(label->isEnabled(), service);
        QCOMPARE(updates->toolTip(), service ? QStringLiteral("Set automatic updates to \"Manually\" to switch OFF "
                                                              "automatic updates.")
                                             : QStringLiteral("No update service is configured for this build of "
                                                              "Ombrix."));
    }

    void languageChangeKeepsTheChoices()
    {
        OB::Preferences::sortingMode.setValue(OB::SortingMode::DoNotRemember);
        OB::Preferences::tabsMode.setValue(OB::TabsMode::NoTabs);
        auto* sorting = rowControl<OB::LineComboBox>(dialog(), QStringLiteral("Sorting mode"));
        auto* tabs = rowControl<OB::LineComboBox>(dialog(), QStringLiteral("Tabs mode"));
        QSignalSpy changed(OB::Preferences::instance(), &OB::Preferences::changed);
        // Blanks the current entry of each combo. The texts can come back only if the page fills
        // them in again when the language changes.
        sorting->setItemText(2, QString());
        tabs->setItemText(0, QString());
        // No language is really switched: the signal alone has to make the page renew its texts,
        // and they come back in English.
        emit OB::Translator::instance()->languageChanged();
        QCOMPARE(sorting->currentIndex(), 2);
        QCOMPARE(sorting->itemText(2), QStringLiteral("Do not remember"));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->itemText(0), QStringLiteral("Do not use tabs"));
        // Renewing the texts must not pass for a choice of the user, which would announce a change
        // that nobody made.
        QCOMPARE(changed.count(), 0);
    }

    void programFieldStoresOnReturn_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The two fields treat outer spaces differently: " kate " is stored as "kate", while "
        // xterm " keeps both of its spaces.
        QTest::newRow("editor trimmed") << QStringLiteral("Text editor") << QStringLiteral(" kate ") << QStringLiteral("kate");
        QTest::newRow("terminal as typed") << QStringLiteral("Terminal") << QStringLiteral(" xterm ") << QStringLiteral(" xterm ");
    }

    void programFieldStoresOnReturn()
    {
        QFETCH(QString, label);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto* combo = rowControl<OB::EditableComboBox>(dialog(), label);
        confirmText(combo->lineEdit(), typed);
        const auto& value = label == QLatin1String("Terminal") ? OB::Preferences::terminal : OB::Preferences::textEditor;
        QCOMPARE(value.value(), stored);
        // The value is checked twice, through the preference and in the store itself, so that a
        // change held only in memory would fail.
        QCOMPARE(settings()->value(value.key()).toString(), stored);
        // Both sides are trimmed, so the newest history entry may hold the text with or without
        // its outer spaces.
        QCOMPARE(combo->history().value(0).trimmed(), stored.trimmed());
    }

    void unchangedReturnWritesNothingButKeepsHistory()
    {
        // The history is prepared before the window is built. "kate" stands second, so finding it
        // in first place afterwards proves that Return moved it there.
        settings()->setValue(QStringLiteral("PreferencesDialog/TextEditorHistory"),
                             QStringList{QStringLiteral("first"), QStringLiteral("kate")});
        OB::Preferences::textEditor.setValue(QStringLiteral("kate"));
        auto* combo = rowControl<OB::EditableComboBox>(dialog(), QStringLiteral("Text editor"));
        // Gone from the store behind the value's back: a write would bring it back.
        settings()->remove(OB::Preferences::textEditor.key());
        // The field already shows the stored text, so this Return confirms it without a change:
        // the history is updated while the removed key has to stay away.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QVERIFY(!settings()->contains(OB::Preferences::textEditor.key()));
        QCOMPARE(combo->history().value(0), QStringLiteral("kate"));
    }

    void choicesStoreAndAnnounce_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("index");      // -1: click the check box
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored"); // invalid: the key is removed
        // The index must differ from the entry the combo starts with, since setting the current
        // index again signals nothing and the count would stay at 0.
        QTest::newRow("sorting") << QStringLiteral("Sorting mode") << 2 << QStringLiteral("Preferences/SortingMode") << QVariant(2);
        QTest::newRow("thumbnails") << QStringLiteral("Thumbnail mode") << 1 << QStringLiteral("Preferences/ThumbnailMode") << QVariant(1);
        // Entry 1 is the default tabs mode. Choosing it has to remove the key instead of storing
        // 1, which the invalid variant stands for.
        QTest::newRow("tabs default") << QStringLiteral("Tabs mode") << 1 << QStringLiteral("Preferences/TabsOnStartup") << QVariant();
        QTest::newRow("tabs") << QStringLiteral("Tabs mode") << 0 << QStringLiteral("Preferences/TabsOnStartup") << QVariant(0);
        QTest::newRow("folder time") << QStringLiteral("Folder modification time") << 0
                                     << QStringLiteral("Preferences/FolderModificationTimeOption") << QVariant(0);
        QTest::newRow("permissions") << QStringLiteral("Display permissions") << -1
                                     << QStringLiteral("Preferences/DisplayPermissions") << QVariant(true);
        QTest::newRow("minimize") << QStringLiteral("Automatically minimize tasks") << -1
                                  << QStringLiteral("Preferences/AutoMinimizeTasks") << QVariant(true);
        QTest::newRow("new drive") << QStringLiteral("Open \"New drive\" dialog") << -1
                                   << QStringLiteral("Preferences/OpenNewDriveDialog") << QVariant(true);
    }

    void choicesStoreAndAnnounce()
    {
        QFETCH(QString, label);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        // Tabs start away from the default, so choosing it has something to remove.
        OB::Preferences::tabsMode.setValue(OB::TabsMode::DoNotRestoreTabs);
        // Connected after the preparation above, so that setting the tabs mode is not counted. The
        // check for 0 below then shows that filling the controls of a new window announces
        // nothing.
        QSignalSpy changed(OB::Preferences::instance(), &OB::Preferences::changed);
        PreferencesDialog& window = dialog();
        QCOMPARE(changed.count(), 0);
        if (index >= 0) {
            rowControl<OB::LineComboBox>(window, label)->setCurrentIndex(index);
        } else {
            // A click toggles the box, so the rows that expect true depend on these preferences
            // being off at the start.
            auto* checkBox = rowControl<OB::CheckBox>(window, label);
            checkBox->click();
        }
        QCOMPARE(changed.count(), 1);
        QCOMPARE(settings()->contains(key), stored.isValid());
        // Comparing as integers serves both kinds of row: combo entries are stored as numbers, and
        // for a check box true counts as 1.
        if (stored.isValid())
            QCOMPARE(settings()->value(key).toInt(), stored.toInt());
    }

    void runButtonFollowsTheField()
    {
        OB::Preferences::textEditor.setValue(QStringLiteral("kate"));
        auto* combo = rowControl<OB::EditableComboBox>(dialog(), QStringLiteral("Text editor"));
        OB::LineToolButton* run = toolButton(dialog(), QStringLiteral("Text editor"), QStringLiteral("Run text editor"));
        QVERIFY(run && run->isEnabled());
        // The button goes by the text in the field: it has to turn off as soon as the field is
        // empty, without Return, and one letter is enough to turn it on again.
        combo->lineEdit()->clear();
        QVERIFY(!run->isEnabled());
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("k"));
        QVERIFY(run->isEnabled());
    }

    void runButtonStartsTheStoredProgram_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("editor") << QStringLiteral("Text editor") << QStringLiteral("Run text editor");
        QTest::newRow("terminal") << QStringLiteral("Terminal") << QStringLiteral("Run terminal");
    }

    void runButtonStartsTheStoredProgram()
    {
        QFETCH(QString, label);
        QFETCH(QString, toolTip);
        // Two programs make it visible which of them was started. The preference names the first
        // and the field will show the second, and only the first may be called.
        OB::Test::FakeProgram stored(QStringLiteral("stored-program"));
        OB::Test::FakeProgram typed(QStringLiteral("typed-program"));
        QVERIFY(stored.isValid() && typed.isValid());
        auto& value = label == QLatin1String("Terminal") ? OB::Preferences::terminal : OB::Preferences::textEditor;
        value.setValue(stored.name());
        auto* combo = rowControl<OB::EditableComboBox>(dialog(), label);
        // Typed but not confirmed.
        combo->lineEdit()->setText(typed.name());
        toolButton(dialog(), label, toolTip)->click();
        // Waiting for the stored program comes first, because an empty call list of the other one
        // means little before the click has had its effect.
        QVERIFY(stored.waitForCalls(1));
        QVERIFY(typed.calls().isEmpty());
        QCOMPARE(value.value(), stored.name());
    }

    void programThatDoesNotStartWarns_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("warning");
        // The editor message names the program that failed, while the terminal message does not,
        // so the two rows need whole texts of their own.
        QTest::newRow("editor") << QStringLiteral("Text editor") << QStringLiteral("Run text editor")
                                << QStringLiteral("Cannot start text editor \"/no/such/program\".");
        QTest::newRow("terminal") << QStringLiteral("Terminal") << QStringLiteral("Run terminal")
                                  << QStringLiteral("Terminal failed to start.");
    }

    void programThatDoesNotStartWarns()
    {
        QFETCH(QString, label);
        QFETCH(QString, toolTip);
        QFETCH(QString, warning);
        auto& value = label == QLatin1String("Terminal") ? OB::Preferences::terminal : OB::Preferences::textEditor;
        value.setValue(QStringLiteral("/no/such/program"));
        ModalAnswerer answerer;
        // The answer has to be queued before the click. A modal message box can keep the click
        // from returning until somebody closes it.
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        toolButton(dialog(), label, toolTip)->click();
        QVERIFY(answerer.waitUntilDone());
        // The reason, when there is one, follows below.
        QCOMPARE(answerer.seen().first().text.section(QLatin1Char('\n'), 0, 0), warning);
        // A failed start must leave the preference as it was, so that the user can still correct
        // the name.
        QCOMPARE(value.value(), QStringLiteral("/no/such/program"));
    }

    void editorButtonsOpenTheirEditors_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("editor");
        QTest::newRow("bookmarks") << QStringLiteral("Bookmarks") << QStringLiteral("OB::BookmarksPreferences");
        QTest::newRow("filters") << QStringLiteral("Filters") << QStringLiteral("OB::PredefinedFiltersPreferences");
    }

    // Each opens over the preferences window.
    void editorButtonsOpenTheirEditors()
    {
        QFETCH(QString, label);
        QFETCH(QString, editor);
        rowControl<QPushButton>(dialog(), label)->click();
        // Goes by class name, which lets a data row name its editor as plain text, and counts a
        // widget only once it is visible. Being a lambda, it can be asked again and again while
        // the test waits for the editor.
        const auto shownEditor = [&] {
            for (QWidget* widget : dialog().findChildren<QWidget*>()) {
                if (widget->inherits(qPrintable(editor)) && widget->isVisible())
                    return widget;
            }
            return static_cast<QWidget*>(nullptr);
        };
        QTRY_VERIFY(shownEditor() != nullptr);
        // The editor is found below the preferences window but must sit in a top-level window of
        // its own, not inside the page.
        QVERIFY(shownEditor()->window() != &dialog());
    }

    void keyShortcutsOpenInADialogOfTheirOwn()
    {
        rowControl<QPushButton>(dialog(), QStringLiteral("Key shortcuts"))->click();
        auto* shown = dialog().findChild<OB::Dialog*>();
        QVERIFY(shown);
        QCOMPARE(shown->windowTitle(), QStringLiteral("Key shortcuts"));
        auto* form = shown->findChild<OB::FormWidget*>();
        QVERIFY(form);
        QStringList labels;
        // The labels are collected from top to bottom, so the comparison below covers the order of
        // the shortcuts as well as their texts. Each row of the form needs a label for this to
        // work.
        for (int row = 0; row < form->layout()->rowCount(); ++row)
            labels.append(qobject_cast<QLabel*>(form->layout()->itemAt(row, QFormLayout::LabelRole)->widget())->text());
        QStringList expected;
        for (const OB::Shortcut* shortcut : OB::Application::shortcutManager()->shortcuts())
            expected.append(shortcut->text());
        // Guards against a hollow pass, since two empty lists would compare equal.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(labels, expected);
        shown->close();
    }

    // The long list opens as tall as the screen allows, not at a few rows,
    // and opens again at the size the user left it.
    void keyShortcutsOpenTallAndKeepTheirSize()
    {
        OB::Dialog* shown = openKeyShortcuts();
        QVERIFY(shown);
        const auto* area = shown->findChild<OB::VerticalScrollArea*>();
        const int screenHeight = shown->screen()->availableGeometry().height();
        QVERIFY(shown->height() <= screenHeight);
        // The visible part has to hold the whole list or half the screen height, whichever is
        // less. On a screen 1000 high, a list of 2000 needs at least 500 visible, and a list of
        // 300 needs its full 300.
        QVERIFY2(area->viewport()->height() >= std::min(area->widget()->height(), screenHeight / 2),
                 qPrintable(QStringLiteral("%1 of %2").arg(area->viewport()->height()).arg(screenHeight)));

        // The width differs from that of the first opening, so getting it back shows that it was
        // remembered. The height lies 100 above the minimum, so that the dialog can take it as
        // given.
        const QSize chosen(shown->width() + 40, shown->minimumSizeHint().height() + 100);
        shown->resize(chosen);
        shown->close();
        // Closing only schedules the deletion. Sending the deferred deletes by hand removes the
        // old list at once; otherwise the second opening could find it in place of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog().findChild<OB::Dialog*>());
        shown = openKeyShortcuts();
        QVERIFY(shown);
        QCOMPARE(shown->size(), chosen);
    }

    void keyShortcutsLookRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void keyShortcutsLookRight()
    {
        OB_TAKE_LOOK();
        OB::Dialog* shown = openKeyShortcuts();
        QVERIFY(shown);
        // Works in the outstanding layout requests first, as both the picture and the geometry
        // checks below depend on the final positions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(shown->grab(), QStringLiteral("keyshortcuts"), look));
        QCOMPARE(OB::Test::widgetsOutside(*shown), QStringList());
        // Whole rows side by side: every field of the first row is inside the list.
        const auto* area = shown->findChild<OB::VerticalScrollArea*>();
        const auto* group = area->widget()->findChild<OB::KeyShortcutEditGroup*>();
        QVERIFY(group);
        // Translates the group into the coordinates of the viewport, which mapTo allows because
        // the viewport is an ancestor of the scrolled widget. A group that is too wide then
        // reaches past the viewport and fails the check below.
        const QRect inArea(group->mapTo(area->viewport(), QPoint()), group->size());
        QVERIFY(area->viewport()->rect().contains(inArea));
    }

    void manageButtonsReachTheWindow_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("opened");
        // The numbers are the positions of the buttons in their row, so a change of their order
        // has to be followed here.
        QTest::newRow("import") << 0 << QStringLiteral("Import preferences");
        QTest::newRow("export") << 1 << QStringLiteral("Export preferences");
        QTest::newRow("reset") << 2 << QStringLiteral("Reset preferences");
    }

    void manageButtonsReachTheWindow()
    {
        QFETCH(int, button);
        QFETCH(QString, opened);
        const QList<OB::LinePushButton*> buttons =
            rowWidget(dialog(), QStringLiteral("Manage preferences"))->findChildren<OB::LinePushButton*>();
        QCOMPARE(buttons.size(), 3);
        // The first and the last button have different captions but must ask for the same width.
        QCOMPARE(buttons.at(0)->sizeHint().width(), buttons.at(2)->sizeHint().width());
        buttons.at(button)->click();
        // An action opens either a file dialog or a message box, so the second kind is looked for
        // when there is none of the first. The title then tells whether the right action ran.
        QWidget* window = dialog().findChild<QFileDialog*>();
        if (!window)
            window = dialog().findChild<QMessageBox*>();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), opened);
        window->close();
    }

    // A new dialog at each click, over the preferences window.
    void clearHistoryButtonOpensTheDialog()
    {
        QPushButton* button = rowControl<QPushButton>(dialog(), QStringLiteral("Clear history"));
        QVERIFY(button->isEnabled());
        button->click();
        // The first dialog is still open at this point, so the two dialogs have to exist side by
        // side.
        button->click();
        const QList<OB::ClearHistoryDialog*> opened = dialog().findChildren<OB::ClearHistoryDialog*>();
        QCOMPARE(opened.size(), 2);
        for (OB::ClearHistoryDialog* shown : opened) {
            // The parent has to be the window itself and not the page or the button. The cast is
            // there because QCOMPARE wants the same type on both sides.
            QCOMPARE(shown->parentWidget(), static_cast<QWidget*>(&dialog()));
            QCOMPARE(shown->windowModality(), Qt::WindowModal);
            QCOMPARE(shown->windowTitle(), QStringLiteral("Clear history"));
            shown->reject();
        }
    }
};

OB_GUI_TEST_MAIN(TestGeneralPreferencesPage)

#include "tst_generalpreferencespage.moc"
