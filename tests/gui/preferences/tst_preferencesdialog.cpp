/*
 * Exercises the preferences window as a whole: its page buttons, search field, scrolling, stored
 * page and lifetime. Typing in the search field replaces the choice of a page by a filter over the
 * rows of all pages, and clearing it brings the page back. Most tests add a small second page with
 * known rows and compare the labels visible in the form with those the pages report. The window is
 * reached through a single instance, which the cleanup deletes, so tests can leave a
 * heap-allocated window behind.
 */
#include "core/tasks/coreobjects.h"
#include "gui/app/mainwindow.h"
#include "gui/foundation/buttongroup.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/preferencesdialogpage.h"
#include "gui/foundation/searchablebuttongroup.h"
#include "gui/foundation/searchlineedit.h"
#include "gui/foundation/verticalscrollarea.h"
#include "gui/preferences/preferencesdialog.h"

#include "guitestmain.h"
#include "looktest.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

using OB::PreferencesDialog;

namespace {

// A second page whose rows show the search rules: a row found by a button
// inside it, and one whose widget is itself a check box.
class SecondPage : public OB::PreferencesDialogPage
{
public:
    // Each row tests another search case: a button nested in a layout, a check box with its own
    // text, and a check box without text whose row can be found only by its label.
    explicit SecondPage(QWidget* window) : PreferencesDialogPage(window)
    {
        auto* row = new QHBoxLayout();
        row->addWidget(new OB::LinePushButton(QStringLiteral("Pick a colour"), nullptr));
        row->addWidget(new QToolButton(nullptr));
        addRow(new OB::FormLabel(QStringLiteral("Frame"), nullptr), row);
        addRow(new OB::FormLabel(QStringLiteral("Grid lines"), nullptr),
               new OB::CheckBox(QStringLiteral("Dotted mode"), nullptr));
        addRow(new OB::FormLabel(QStringLiteral("Sorting arrows"), nullptr), new OB::CheckBox(nullptr));
    }

    // Counts the calls so that a test can tell how often the window initializes its pages.
    void initialize() override { ++initializations; }

    int initializations = 0;
};

// Reads the result of the filter from the form itself, from top to bottom, so the order of the
// rows is compared as well.
QStringList shownLabels(const PreferencesDialog& dialog)
{
    QStringList labels;
    const QFormLayout* form = dialog.form()->layout();
    for (int row = 0; row < form->rowCount(); ++row) {
        const QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
        // A form row may have no item in the label column, or one that is not a QLabel; such rows
        // are skipped.
        const auto* label = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
        // isVisibleTo() asks whether the label would be visible if the dialog were shown. Most
        // tests never show the window, and isVisible() would then be false for every row.
        if (label && label->isVisibleTo(&dialog))
            labels.append(label->text());
    }
    return labels;
}

// Lists every row a page has, whether or not the filter hides it, and so gives the expected side
// of the comparisons with shownLabels().
QStringList rowLabels(const OB::PreferencesDialogPage& page)
{
    QStringList labels;
    for (const PreferencesDialogItem& item : page.dialogItems())
        labels.append(item.label->text());
    return labels;
}

}

class TestPreferencesDialog : public OB::Test::GuiTest
{
    Q_OBJECT

protected:
    void cleanupFunction() override
    {
        // Deletes the window a test created with new. Where none is left, as after a dialog on the
        // stack, the pointer is null and delete does nothing.
        delete PreferencesDialog::instance();
    }

private:

    // The window with the second page added behind the general one.
    std::pair<PreferencesDialog*, SecondPage*> makeDialog()
    {
        auto* dialog = new PreferencesDialog();
        auto* second = new SecondPage(dialog);
        // The page joins after the constructor has run, so initializing and filtering are started
        // by hand. Without updateFilter() the new rows would not have been matched against the
        // current page.
        dialog->addPage(second);
        dialog->initializePages();
        dialog->updateFilter();
        return {dialog, second};
    }

    // The general page is the first one in the window.
    QStringList generalLabels(const PreferencesDialog& dialog) { return rowLabels(*dialog.pages().first()); }

private slots:
    // A search by label shows the matching rows of every page, in page order.
    void searchByLabelCoversEveryPage_data()
    {
        QTest::addColumn<QString>("text");
        // Labels that have to be among the expected ones. The full list is computed from the
        // pages, and this column keeps the test from passing with an empty list.
        QTest::addColumn<QStringList>("among");
        QTest::newRow("any case") << QStringLiteral("MODE") << QStringList{QStringLiteral("Sorting mode")};
        QTest::newRow("on the general and the added page")
            << QStringLiteral("sorting") << QStringList{QStringLiteral("Sorting mode"), QStringLiteral("Sorting arrows")};
    }

    void searchByLabelCoversEveryPage()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, among);
        auto [dialog, second] = makeDialog();
        Q_UNUSED(second);
        // Built page by page and row by row, which is the order in which the form has to show the
        // matches.
        QStringList expected;
        for (const OB::PreferencesDialogPage* page : dialog->pages()) {
            for (const QString& label : rowLabels(*page)) {
                if (label.contains(text, Qt::CaseInsensitive))
                    expected.append(label);
            }
        }
        for (const QString& label : std::as_const(among))
            QVERIFY2(expected.contains(label), qPrintable(label));
        // Setting the text is enough to run the filter; no key has to be pressed to confirm it.
        dialog->pageButtons()->searchLineEdit()->setText(text);
        QCOMPARE(shownLabels(*dialog), expected);
    }

    void searchShowsMatchingRowsOfEveryPageInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // The search looks at button texts too: "colour" occurs only in "Pick a colour", and the
        // row found is the one labelled "Frame".
        QTest::newRow("push button inside the row")
            << QStringLiteral("colour") << QStringList{QStringLiteral("Frame")};
        QTest::newRow("button text of the general page")
            << QStringLiteral("export") << QStringList{QStringLiteral("Manage preferences")};
        // "Dotted mode" is the text of the check box in the row "Grid lines". Check box text is
        // not searched, so nothing is shown.
        QTest::newRow("check box text is not its label") << QStringLiteral("dotted") << QStringList();
        QTest::newRow("nothing") << QStringLiteral("no such row") << QStringList();
    }

    void searchShowsMatchingRowsOfEveryPageInOrder()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        auto [dialog, second] = makeDialog();
        Q_UNUSED(second);
        dialog->pageButtons()->searchLineEdit()->setText(text);
        QCOMPARE(shownLabels(*dialog), shown);
    }

    void clearingTheSearchBringsBackThePage()
    {
        auto [dialog, second] = makeDialog();
        OB::ButtonGroup* buttons = dialog->pageButtons()->buttonGroup();
        QCOMPARE(buttons->currentIndex(), 0);
        QCOMPARE(shownLabels(*dialog), generalLabels(*dialog));

        dialog->pageButtons()->searchLineEdit()->setText(QStringLiteral("r"));
        // During a search no page is checked and the buttons are disabled, because the rows shown
        // may come from several pages.
        QCOMPARE(buttons->currentIndex(), -1);
        QVERIFY(!buttons->isEnabled());

        dialog->pageButtons()->searchLineEdit()->clear();
        QCOMPARE(buttons->currentIndex(), 0);
        QVERIFY(buttons->isEnabled());
        QCOMPARE(shownLabels(*dialog), generalLabels(*dialog));
        // The -1 that stands for no page during the search must not reach the store, or the window
        // would forget its page.
        QCOMPARE(OB::CoreObjects::settings()->value(QStringLiteral("PreferencesDialog/ActivePage")).toInt(), 0);

        // No page checked and no search: every row of every page.
        buttons->setCurrentIndex(-1);
        QStringList all;
        for (const OB::PreferencesDialogPage* page : dialog->pages())
            all += rowLabels(*page);
        QCOMPARE(shownLabels(*dialog), all);
        // Index 1 is the page behind the general one; choosing it narrows the full list to that
        // page's rows again.
        buttons->setCurrentIndex(1);
        QCOMPARE(shownLabels(*dialog), rowLabels(*dialog->pages().at(1)));
    }

    void everyChangeScrollsToTheTop()
    {
        auto [dialog, second] = makeDialog();
        Q_UNUSED(second);
        // Small enough that the rows do not fit, which the check on maximum() confirms; without a
        // scroll range the test would prove nothing.
        dialog->resize(400, 150);
        dialog->show();
        QScrollBar* bar = dialog->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        dialog->pageButtons()->searchLineEdit()->setText(QStringLiteral("e"));
        QCOMPARE(bar->value(), 0);
        // Moved down again so that clearing the search is tested apart from entering it.
        bar->setValue(bar->maximum());
        dialog->pageButtons()->searchLineEdit()->clear();
        QCOMPARE(bar->value(), 0);
    }

    void storedPageIsClamped_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("page");
        // This window has its three built-in pages only, so valid indexes run from 0 to 2: a
        // stored 7 becomes 2 and -3 becomes 0.
        QTest::newRow("above") << 7 << 2;
        QTest::newRow("below") << -3 << 0;
        QTest::newRow("second") << 1 << 1;
    }

    void storedPageIsClamped()
    {
        QFETCH(int, stored);
        QFETCH(int, page);
        // Stored before the window is created, because the constructor is what restores the page.
        OB::CoreObjects::settings()->setValue(QStringLiteral("PreferencesDialog/ActivePage"), stored);
        PreferencesDialog dialog;
        QCOMPARE(dialog.pageButtons()->buttonGroup()->currentIndex(), page);
    }

    void escapeClearsTheSearchBeforeClosing()
    {
        auto [dialog, second] = makeDialog();
        Q_UNUSED(second);
        QPointer<PreferencesDialog> guard(dialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->pageButtons()->searchLineEdit()->setText(QStringLiteral("mode"));
        // The first Escape only empties the search field and leaves the window open; with the
        // field empty, the second one closes it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->pageButtons()->searchLineEdit()->text().isEmpty());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
    }

    void initializingWritesNothingAndUnblocksAfterwards()
    {
        // Changed before the keys are listed and the spy is attached, so this write is not counted
        // against the window.
        OB::Preferences::tabsMode.setValue(OB::TabsMode::NoTabs);
        QSettings* settings = OB::CoreObjects::settings();
        // The window's own keys (its page) may be written; no preference may.
        const auto preferenceKeys = [settings] {
            QStringList keys = settings->allKeys();
            keys.removeIf([](const QString& key) { return !key.startsWith(QLatin1String("Preferences/")); });
            return keys;
        };
        // The names of the stored preferences before the window exists; the same list is expected
        // after two initializations.
        const QStringList keys = preferenceKeys();
        QSignalSpy changed(OB::Preferences::instance(), &OB::Preferences::changed);

        auto [dialog, second] = makeDialog();
        // Adding the page does not initialize it; the single call comes from initializePages() in
        // makeDialog().
        QCOMPARE(second->initializations, 1);
        // Running it again initializes the page once more, and the checks below cover both runs.
        dialog->initializePages();
        QCOMPARE(second->initializations, 2);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(preferenceKeys(), keys);
        QVERIFY(!dialog->signalsBlocked());
        // The search is recursive, so a widget left with blocked signals at any depth is found and
        // named by its class.
        for (const QObject* child : dialog->findChildren<QObject*>())
            QVERIFY2(!child->signalsBlocked(), child->metaObject()->className());
    }

    void openingAgainActivatesTheOneWindow()
    {
        OB::MainWindow::openPreferencesWindow();
        PreferencesDialog* dialog = PreferencesDialog::instance();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        // The search text marks this window: finding it again after the second opening shows that
        // the window was kept as it was.
        dialog->pageButtons()->searchLineEdit()->setText(QStringLiteral("mode"));
        dialog->showMinimized();

        // With a window already open, the same one is restored from its minimized state and no
        // second one is created.
        OB::MainWindow::openPreferencesWindow();
        QCOMPARE(PreferencesDialog::instance(), dialog);
        QVERIFY(!dialog->isMinimized());
        QCOMPARE(dialog->pageButtons()->searchLineEdit()->text(), QStringLiteral("mode"));

        QPointer<PreferencesDialog> guard(dialog);
        dialog->close();
        // Deletion on close happens later, from the event loop, so the test waits for it. The
        // guard becomes null at that point, while the plain pointer dialog may no longer be used.
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!PreferencesDialog::instance());
    }

    void titleAndPageNames()
    {
        PreferencesDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("%1 - Preferences (experimental)").arg(QCoreApplication::applicationName()));
        QStringList names;
        // findChildren() returns the buttons in the order of the child list, so the comparison
        // covers their order as well as their texts.
        for (const QAbstractButton* button : dialog.pageButtons()->buttonGroup()->findChildren<QAbstractButton*>())
            names.append(button->text());
        QCOMPARE(names, (QStringList{QStringLiteral("General"), QStringLiteral("Appearance"), QStringLiteral("Advanced")}));
    }

    void looksRight_data() { OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}); }

    void looksRight()
    {
        OB_TAKE_LOOK();
        PreferencesDialog dialog;
        dialog.resize(700, 900);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Settles the layout before the picture is taken and the widgets are measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        // Confirms that the scale of this look really took effect, since otherwise the picture
        // would show another one.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("preferences"), look));
        // No label or field is cut off at the right.
        const QWidget* viewport = dialog.scrollArea()->viewport();
        for (const PreferencesDialogItem& item : dialog.pages().first()->dialogItems()) {
            // The cast gives both entries the same pointer type, which the braced list needs for
            // its element type to be deduced.
            for (const QWidget* widget : {static_cast<QWidget*>(item.label), item.widget}) {
                // Positions are mapped into the viewport, the visible part of the scroll area. A
                // widget at 10 with a width of 100 has its right edge at 109.
                const QRect area(widget->mapTo(viewport, QPoint()), widget->size());
                QVERIFY2(area.right() <= viewport->width(), qPrintable(item.label->text()));
            }
        }
    }
};

OB_GUI_TEST_MAIN(TestPreferencesDialog)

#include "tst_preferencesdialog.moc"
