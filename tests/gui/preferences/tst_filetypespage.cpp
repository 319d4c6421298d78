/*
 * Exercises the page that lists file extensions with a check box each, in its archive and its
 * image form. A bool picks the page, the extension list and the enabled query, so a test can run
 * for either kind with the same steps. Ticks go through the list model or the view to the
 * preferences, and what is stored are the disabled extensions, so an empty stored list means that
 * all are on. Several tests take row n of the model to be entry n of the extension list.
 */
#include "core/services/corepreferences.h"
#include "gui/dirlist/listmodel.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/widgetutils.h"
#include "gui/preferences/archivespreferencespage.h"
#include "gui/preferences/generalpreferencespage.h"
#include "gui/preferences/imagefiletypespreferences.h"

#include "guitestmain.h"
#include "looktest.h"
#include "pagetesting.h"

#include <QSignalSpy>

#include <memory>

using OB::CorePreferences;
using OB::FileTypesPage;
using OB::ListModel;
using OB::Preferences;
using OB::Test::hasStoredKey;
using OB::Test::storedValue;

namespace {

const QString archivesKey = QStringLiteral("Preferences/DisabledArchiveFormats");
const QString imagesKey = QStringLiteral("Preferences/DisabledImageFormats");

// The page has no parent, so the unique_ptr owns it until a test releases it to a dialog.
std::unique_ptr<FileTypesPage> makePage(bool archives)
{
    if (archives)
        return std::make_unique<OB::ArchivesPreferencesPage>(nullptr);
    return std::make_unique<OB::ImageFileTypesPreferences>(nullptr);
}

QStringList extensions(bool archives)
{
    return archives ? CorePreferences::allArchiveExtensions() : CorePreferences::allImageExtensions();
}

// Asks the core preferences and not the page, so a test can compare what the row shows with what
// is in force.
bool isEnabled(bool archives, const QString& extension)
{
    return archives ? CorePreferences::isEnabledArchiveFormat(extension)
                    : CorePreferences::isImageExtensionEnabled(extension);
}

// Needs a page that contains a list view, because the model is reached through it.
ListModel* model(const FileTypesPage& page)
{
    return page.findChild<OB::ListView*>()->model();
}

// Compares the full caption and returns the first match, or nullptr when there is none.
OB::PushButton* pageButton(const QWidget& page, const QString& text)
{
    for (OB::PushButton* candidate : page.findChildren<OB::PushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

}

class TestFileTypesPage : public OB::Test::GuiTest
{
    Q_OBJECT

private:

    // Shared by the tests that run for both kinds. The settings key travels in the same row as the
    // flag, so that one page is not checked against the key of the other.
    static void addPairs()
    {
        QTest::addColumn<bool>("archives");
        QTest::addColumn<QString>("key");
        QTest::newRow("archives") << true << archivesKey;
        QTest::newRow("images") << false << imagesKey;
    }

private slots:
    void archiveRowsMarkTheWritable()
    {
        auto page = makePage(true);
        ListModel* rows = model(*page);
        // Pins the number of archive extensions, so a format added to the list means changing this
        // number too.
        QCOMPARE(rows->itemCount(), 29);
        QCOMPARE(rows->columnCount(), 2);
        QCOMPARE(rows->checkColumn(), 0);
        QCOMPARE(rows->columnName(0), QStringLiteral("    "));
        QCOMPARE(rows->columnName(1), QStringLiteral("Extension"));
        QCOMPARE(rows->columnWidthPolicy(0), 0);
        QCOMPARE(rows->columnWidthPolicy(1), 1);
        QCOMPARE(rows->columnWidthPlaceholder(1), QStringList{QStringLiteral("Extension")});
        QStringList texts;
        for (int row = 0; row < rows->itemCount(); ++row) {
            // The first column carries the check box alone, so its text has to stay empty and the
            // extension is read from column 1.
            QCOMPARE(rows->rowData(row).texts.value(0), QString());
            texts.append(rows->rowData(row).texts.value(1));
        }
        // These seven get the suffix, so "zip" is looked for as "zip (writable)", while an
        // extension outside the list has to appear bare. The search ignores the order of the rows.
        const QStringList writable{"7z", "bz2", "gz", "tar", "wim", "xz", "zip"};
        for (const QString& extension : CorePreferences::allArchiveExtensions()) {
            const QString expected =
                writable.contains(extension) ? QStringLiteral("%1 (writable)").arg(extension) : extension;
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        }
    }

    void imageRowsAreBareExtensions()
    {
        auto page = makePage(false);
        ListModel* rows = model(*page);
        const QStringList all = CorePreferences::allImageExtensions();
        QVERIFY(!all.isEmpty());
        QVERIFY(!all.contains(QStringLiteral("pdf")));
        // Besides checking the count, this keeps all.at(row) in range in the loop below, where the
        // order matters as well.
        QCOMPARE(rows->itemCount(), all.size());
        for (int row = 0; row < rows->itemCount(); ++row)
            QCOMPARE(rows->rowData(row).texts.value(1), all.at(row));
    }

    void alternatedRowsFollowThePreference()
    {
        Preferences::setAlternatingBackground(true);
        auto page = makePage(true);
        QVERIFY(!model(*page)->rowData(0).alternatedBackground);
        QVERIFY(model(*page)->rowData(1).alternatedBackground);
        // The page is not rebuilt after the switch, so the model has to give the new answer for a
        // row it has already reported as shaded.
        Preferences::setAlternatingBackground(false);
        QVERIFY(!model(*page)->rowData(1).alternatedBackground);
    }

    void aTickIsStoredAndAnnounced_data() { addPairs(); }

    void aTickIsStoredAndAnnounced()
    {
        QFETCH(bool, archives);
        QFETCH(QString, key);
        auto page = makePage(archives);
        page->show();
        auto* view = page->findChild<OB::ListView*>();
        // Entry 1 of the list is taken to be row 1 of the view, so the test also fails if the page
        // puts its rows in another order.
        const QString second = extensions(archives).at(1);
        QVERIFY(isEnabled(archives, second));
        QCOMPARE(view->model()->checkState(1), Qt::Checked);
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        // The space key acts on the current row, so the row has to be made current before the key
        // is sent.
        view->setCurrentIndex(1);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!isEnabled(archives, second));
        QCOMPARE(view->model()->checkState(1), Qt::Unchecked);
        // Unticking the row puts its extension into the stored list, and ticking it again has to
        // take it out, which leaves the list empty.
        QCOMPARE(storedValue(key).toStringList(), QStringList{second});
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(changed.size(), 2);
        QVERIFY(isEnabled(archives, second));
        QVERIFY(storedValue(key).toStringList().isEmpty());
    }

    void allAtOnce_data() { addPairs(); }

    // One store and one announcement per row, rows already as wanted included.
    void allAtOnce()
    {
        QFETCH(bool, archives);
        QFETCH(QString, key);
        auto page = makePage(archives);
        const QStringList all = extensions(archives);
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        pageButton(*page, QStringLiteral("Disable all"))->click();
        // For the 29 archive rows this means 29 signals. The spy is not cleared in between, so
        // after "Enable all" the count has to be 58.
        QCOMPARE(changed.size(), all.size());
        QStringList disabled = storedValue(key).toStringList();
        QStringList expected = all;
        // Both lists are sorted because the order in which the disabled formats are stored does
        // not matter here.
        disabled.sort();
        expected.sort();
        QCOMPARE(disabled, expected);
        for (const QString& extension : all)
            QVERIFY(!isEnabled(archives, extension));

        pageButton(*page, QStringLiteral("Enable all"))->click();
        QCOMPARE(changed.size(), 2 * all.size());
        // Enabling everything leaves the key in place with an empty list, so the key alone does
        // not show that something is disabled.
        QVERIFY(hasStoredKey(key));
        QVERIFY(storedValue(key).toStringList().isEmpty());
        QCOMPARE(model(*page)->checkState(0), Qt::Checked);
    }

    void twoWindowsShowOneState()
    {
        auto first = makePage(true);
        auto second = makePage(true);
        // The change goes in through the first model, so the second can show it only by way of the
        // shared preferences.
        model(*first)->setChecked(0, false);
        QCOMPARE(model(*second)->checkState(0), Qt::Unchecked);
    }

    void generalPageOpensThem_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("archives");
        QTest::newRow("archives") << QStringLiteral("Archives") << true;
        QTest::newRow("images") << QStringLiteral("Images") << false;
    }

    void generalPageOpensThem()
    {
        QFETCH(QString, label);
        QFETCH(bool, archives);
        OB::Test::InitializedPage<OB::GeneralPreferencesPage> shown;
        shown.host.window()->show();
        auto* edit = OB::Test::rowControl<QPushButton>(*shown.page, label);
        QVERIFY(edit);
        QVERIFY(edit->isEnabled());
        edit->click();
        // Looked up below the host window, so the dialog has to be opened with that window as an
        // ancestor.
        auto* dialog = shown.host.window()->findChild<OB::Dialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), label);
        auto* page = dialog->findChild<FileTypesPage*>();
        QVERIFY(page);
        QCOMPARE(model(*page)->itemCount(), extensions(archives).size());
        // Comparing the cast with the flag checks both directions: the images row fails if it is
        // given the archive page, and the archives row if it is not.
        QVERIFY(archives == (dynamic_cast<OB::ArchivesPreferencesPage*>(page) != nullptr));
        dialog->close();
    }

    void looksRight_data()
    {
        OB::Test::addLookColumns();
        QTest::addColumn<bool>("archives");
        // Three looks times two kinds give six rows. The flag comes last in each row because its
        // column is added after those of the look.
        for (const OB::Test::Look& look : {OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}) {
            OB::Test::newLookRow(QStringLiteral("archives, %1").arg(look.tag), look) << true;
            OB::Test::newLookRow(QStringLiteral("images, %1").arg(look.tag), look) << false;
        }
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        QFETCH(bool, archives);
        QWidget parent;
        parent.resize(800, 600);
        parent.show();
        // release() gives up ownership of the page, so from here on the page belongs with the
        // dialog and nothing in the test deletes it.
        OB::Dialog* dialog = OB::WidgetUtils::showWidgetInDialog(
            makePage(archives).release(), archives ? QStringLiteral("Archives") : QStringLiteral("Images"),
            archives ? QStringLiteral("manage_archives") : QStringLiteral("manage_image_formats"), false, &parent);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Without this the grab could show the layout as it was before the last size changes were
        // worked in.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog->grab();
        // Shows that the picture was taken at the scale of the row and not at that of the screen
        // the test runs on.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(
            picture, archives ? QStringLiteral("archivespreferencespage") : QStringLiteral("imagefiletypespreferences"),
            look));
        QCOMPARE(OB::Test::widgetsOutside(*dialog), QStringList());
        dialog->close();
    }
};

OB_GUI_TEST_MAIN(TestFileTypesPage)

#include "tst_filetypespage.moc"
