/*
 * Tests a filter dialog against a real panel: a list view and model showing a small directory with
 * files of fixed dates. The set-up puts shared filters and preferences into a known state and
 * builds the panel; a test then opens the dialog through open(), which waits for the candidates to
 * be counted, and ticks rows or sends keys. Results are read on two sides: ticks from the dialog's
 * model, filter and item count from the panel's. The dialog is built on the view, so the clean-up
 * takes it down first.
 */
#include "gui/panel/filterdialog.h"

#include "core/services/corepreferences.h"
#include "core/services/predefinedfilters.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/buttongroup.h"
#include "gui/foundation/searchablebuttongroup.h"
#include "gui/foundation/searchlineedit.h"
#include "gui/operations/predefinedfilterspreferences.h"
#include "gui/panel/filtermodel.h"

#include "guitestmain.h"
#include "looktest.h"
#include "treeguitest.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using OB::FilterDialog;
using OB::FilterModel;

namespace {

// The day the files are dated from: a fixed one, so that no row depends on
// the day the test runs, nor on midnight passing while it runs.
const QDate filesDay(2024, 3, 14);

// Ten in the morning keeps the time well away from midnight: dayTime(1) is 13 March 2024 at 10:00
// and dayTime(4) is 10 March.
qint64 dayTime(int daysAgo)
{
    return QDateTime(filesDay.addDays(-daysAgo), QTime(10, 0)).toSecsSinceEpoch();
}

}

class TestFilterDialog : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        TreeGuiTest::initFunction();
        // These settings are shared by the whole process, so what an earlier test added or
        // remembered could otherwise show up in the next.
        OB::CoreObjects::predefinedFilters()->reset();
        OB::CorePreferences::useSpecialTimeDateLabels.setValue(false);
        OB::CorePreferences::setLastFilter(OB::Filter());
        // Text files of two days, a markdown file and a folder.
        for (const auto& [name, days] : {std::pair{"a.txt", 1}, {"b.txt", 4}, {"c.md", 1}})
            QVERIFY(m_tree->makeFile(QLatin1String(name), "x") && m_tree->setTime(QLatin1String(name), dayTime(days)));
        QVERIFY(m_tree->makeDir(QStringLiteral("sub")));
        m_listing = std::make_unique<OB::DirListModel>(nullptr);
        m_view = std::make_unique<OB::DirListView>(nullptr);
        m_view->setModel(m_listing.get());
        QVERIFY(m_view->setCurrentDir(treeDir(QString())));
    }

    void cleanupFunction() override
    {
        // The dialog has no parent, so it is deleted by hand. In a test that opened none the
        // pointer is null and the delete does nothing.
        delete m_dialog;
        m_view.reset();
        m_listing.reset();
        TreeGuiTest::cleanupFunction();
    }

    // A dialog over the panel, loaded, on the page.
    FilterDialog* open(int page)
    {
        m_dialog = new FilterDialog(m_view.get(), nullptr);
        m_dialog->pageSelector()->buttonGroup()->setCurrentIndex(page);
        QSignalSpy loaded(m_dialog->model(), &FilterModel::loaded);
        m_dialog->load();
        // QVERIFY returns without a value on failure, which a function returning a pointer can't
        // do; the lambda takes that return. A timeout is thus recorded as a failure, but open()
        // still hands back the dialog.
        [&] { QVERIFY(loaded.wait()); }();
        return m_dialog;
    }

    // The visible row labelled so, or -1.
    int rowOf(const QString& label) const
    {
        // Only rows let through by the page or the search are looked at, so a label of another
        // page gives -1.
        for (int row = 0; row < m_dialog->model()->itemCount(); ++row) {
            if (m_dialog->model()->rowData(row).texts.value(1) == label)
                return row;
        }
        return -1;
    }

    QStringList tickedLabels() const
    {
        QStringList labels;
        // The candidates, unlike the rows, don't depend on the page, so ticks of another page are
        // found too.
        for (const OB::FilterModelItem& item : m_dialog->model()->candidates()) {
            if (item.checked)
                labels.append(m_dialog->model()->label(item));
        }
        return labels;
    }

    void makeCurrent(const QString& name)
    {
        m_view->setCurrentIndex(m_listing->findItemByName(name));
        QCOMPARE(m_view->currentItem().pathInfo.path.name(), name);
    }

    static QString dateLabel(int daysAgo)
    {
        return OB::CorePreferences::formatDate(filesDay.addDays(-daysAgo), false);
    }

    std::unique_ptr<OB::DirListModel> m_listing;
    std::unique_ptr<OB::DirListView> m_view;
    QPointer<FilterDialog> m_dialog;

private slots:
    void opensWithThePanelsFilterTicked()
    {
        const OB::Filter filter({"txt"}, {filesDay.addDays(-4)}, {"Text files"});
        m_view->setFilter(filter);
        // Set up after the filter is, so it counts only changes caused by opening the dialog.
        QSignalSpy panelChanged(m_listing.get(), &OB::DirListModel::filterChanged);
        open(0);
        QCOMPARE(tickedLabels(), (QStringList{"*.txt", dateLabel(4), "Text files"}));
        QCOMPARE(panelChanged.count(), 0);
        QCOMPARE(m_listing->filter(), filter);
    }

    void ticksApplyAtOnce()
    {
        open(0);
        OB::FilterModel* model = m_dialog->model();
        // rowOf() sees only visible rows, and this test ticks an extension and a date, so both
        // kinds must show together.
        model->setQuickFilter(OB::FilterModelMode::All, QString());
        model->setChecked(rowOf(QStringLiteral("*.txt")), true);
        QCOMPARE(m_listing->filter(), OB::Filter({"txt"}, {}, {}));
        QCOMPARE(m_listing->itemCount(), 2);
        // Kinds narrow each other: *.txt leaves a.txt and b.txt, and adding the day before the
        // base day leaves only a.txt.
        model->setChecked(rowOf(dateLabel(1)), true);
        const OB::Filter both({"txt"}, {filesDay.addDays(-1)}, {});
        QCOMPARE(m_listing->filter(), both);
        QCOMPARE(m_listing->itemCount(), 1);
        QCOMPARE(OB::CorePreferences::lastFilter(), both);

        // Unticking everything removes the panel's filter but not the remembered one.
        model->setChecked(rowOf(QStringLiteral("*.txt")), false);
        model->setChecked(rowOf(dateLabel(1)), false);
        QVERIFY(m_listing->filter().isNull());
        // Only the dates are compared, because unticking *.txt first leaves a filter of the date
        // alone, and that one may be remembered in turn.
        QCOMPARE(OB::CorePreferences::lastFilter().dates(), both.dates());
    }

    void criterionWithoutCandidateIsDropped()
    {
        // None of the three files is a video, so "Videos" has no candidate to tick. The first tick
        // builds the filter anew from the ticked candidates: txt stays, md joins, and Videos is
        // gone.
        m_view->setFilter(OB::Filter({"txt"}, {}, {"Videos"}));
        open(0);
        m_dialog->model()->setChecked(rowOf(QStringLiteral("*.md")), true);
        QCOMPARE(m_listing->filter(), OB::Filter({"md", "txt"}, {}, {}));
    }

    void currentRowFollowsThePanelItem_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extension") << 0 << "c.md" << "*.md";
        QTest::newRow("date") << 1 << "b.txt" << dateLabel(4);
        QTest::newRow("predefined") << 2 << "c.md" << "Files";
        // An empty label stands for no current row, which is what a folder gets on both pages
        // tried.
        QTest::newRow("folder") << 0 << "sub" << "";
        QTest::newRow("folder, predefined") << 2 << "sub" << "";
    }

    void currentRowFollowsThePanelItem()
    {
        QFETCH(int, page);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        // Must come before open(), since the dialog picks its row from the panel's current item.
        makeCurrent(current);
        open(page);
        const int row = m_dialog->listView()->currentIndex();
        QCOMPARE(row >= 0 ? m_dialog->model()->rowData(row).texts.value(1) : QString(), expected);
    }

    void searchShowsEveryKind()
    {
        OB::CoreObjects::predefinedFilters()->addFilter(
            OB::PredefinedFilter(QStringLiteral("Mdish"), OB::PredefinedFilter::ByExtension, {"md"}));
        open(1);
        m_dialog->pageSelector()->searchLineEdit()->setText(QStringLiteral("md"));
        QCOMPARE(m_dialog->pageSelector()->buttonGroup()->currentIndex(), -1);
        // "md" finds one extension and one filter name; no button is down meanwhile, as the rows
        // belong to no single page.
        QCOMPARE(m_dialog->model()->itemCount(), 2);
        QCOMPARE(m_dialog->model()->rowData(0).texts.value(1), QStringLiteral("*.md"));
        QCOMPARE(m_dialog->model()->rowData(1).texts.value(1), QStringLiteral("Mdish"));
        QCOMPARE(m_dialog->listView()->currentIndex(), 0);
        m_dialog->pageSelector()->searchLineEdit()->clear();
        QCOMPARE(m_dialog->pageSelector()->buttonGroup()->currentIndex(), 1);
        QCOMPARE(m_dialog->model()->rowData(0).texts.value(1), dateLabel(1));
    }

    void returnClosesAndSpaceTicks()
    {
        open(0);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
        m_dialog->listView()->setFocus();
        m_dialog->listView()->setCurrentIndex(rowOf(QStringLiteral("*.md")));
        QTest::keyClick(m_dialog->listView(), Qt::Key_Space);
        QCOMPARE(tickedLabels(), QStringList{"*.md"});
        // Return only hides the dialog and doesn't delete it: its ticks are read afterwards, and
        // must be just what Space left.
        QSignalSpy finished(m_dialog.data(), &QDialog::finished);
        QTest::keyClick(m_dialog->listView(), Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(tickedLabels(), QStringList{"*.md"});
        QCOMPARE(m_listing->filter(), OB::Filter({"md"}, {}, {}));
    }

    void customizeReloadsWhenTheEditorCloses()
    {
        m_view->setFilter(OB::Filter({}, {}, {"Files"}));
        open(2);
        m_dialog->show();
        QPushButton* customize = nullptr;
        for (QPushButton* button : m_dialog->findChildren<QPushButton*>()) {
            if (button->text().startsWith(QStringLiteral("Customize")))
                customize = button;
        }
        QVERIFY(customize);
        // A push button in a QDialog is auto-default unless told otherwise, and Return could then
        // press it instead of closing the dialog.
        QVERIFY(!customize->autoDefault());
        customize->click();
        auto* editor = m_dialog->findChild<OB::PredefinedFiltersPreferences*>();
        QVERIFY(editor);
        QDialog* editorDialog = qobject_cast<QDialog*>(editor->window());
        QVERIFY(editorDialog && editorDialog != m_dialog);
        QCOMPARE(editorDialog->windowTitle(), QStringLiteral("Filters (experimental)"));
        OB::CoreObjects::predefinedFilters()->addFilter(
            OB::PredefinedFilter(QStringLiteral("Markdown"), OB::PredefinedFilter::ByExtension, {"md"}));
        // Adding a filter makes no row by itself; the new row is expected only after the editor
        // closes.
        QVERIFY(rowOf(QStringLiteral("Markdown")) < 0);
        QSignalSpy loaded(m_dialog->model(), &FilterModel::loaded);
        editorDialog->close();
        QVERIFY(loaded.wait());
        QCOMPARE(m_dialog->model()->item(rowOf(QStringLiteral("Markdown"))).count, 1);
        QCOMPARE(tickedLabels(), QStringList{"Files"});
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        open(0);
        m_dialog->model()->setChecked(rowOf(QStringLiteral("*.txt")), true);
        // Sized in characters and lines, so the window grows with the font of the look: 50 average
        // characters by 18 line heights.
        m_dialog->resize(m_dialog->fontMetrics().averageCharWidth() * 50, m_dialog->fontMetrics().height() * 18);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
        // Pending layout work is carried out now, or the picture and the button widths could be
        // those of a layout not yet settled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = m_dialog->grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("filterdialog"), look));
        // Every page button shows its whole label.
        for (QAbstractButton* button : m_dialog->pageSelector()->buttonGroup()->findChildren<QAbstractButton*>())
            QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()),
                     qPrintable(button->text()));
    }
};

OB_GUI_TEST_MAIN(TestFilterDialog)
#include "tst_filterdialog.moc"
