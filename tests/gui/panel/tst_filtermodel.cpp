/*
 * Tests the counting, labelling and ticking of filter candidates on a real directory, with no
 * window involved. A test makes files, then load() lists the directory and has the filter model
 * count candidates from that listing in the background; the helper goes on once the loaded signal
 * has come. setQuickFilter() then picks which candidates are visible as rows, and the checks read
 * them as "label count" or look them up by number. Predefined filters and preferences are shared
 * by the process, so tests that depend on their contents set them before the count.
 */
#include "gui/panel/filtermodel.h"

#include "core/services/corepreferences.h"
#include "core/services/predefinedfilters.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/foundation/preferences.h"

#include "guitestmain.h"
#include "treeguitest.h"

#include <QSignalSpy>

#include <memory>

using OB::FilterModel;
using OB::FilterModelItem;
using OB::FilterModelMode;

namespace {

// The day the files are dated from: a fixed one, so that no row depends on
// the day the test runs, nor on midnight passing while it runs.
const QDate baseDay(2024, 3, 14);

// A time some days before the base day, at the hour.
qint64 dayTime(int daysAgo, int hour)
{
    return QDateTime(baseDay.addDays(-daysAgo), QTime(hour, 0)).toSecsSinceEpoch();
}

}

class TestFilterModel : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    void cleanupFunction() override
    {
        m_model.reset();
        m_listing.reset();
        TreeGuiTest::cleanupFunction();
    }

    // Makes the files (a name ending in '/' is a folder) and lists them.
    void list(const QStringList& names, qint64 time = 0)
    {
        // A failed QVERIFY here leaves only this helper; the test is marked failed but carries on.
        // A time of 0 leaves the files dated from when they were made.
        for (const QString& name : names) {
            if (name.endsWith(QLatin1Char('/')))
                QVERIFY(m_tree->makeDir(name.chopped(1)));
            else
                QVERIFY(m_tree->makeFile(name, "x"));
            if (time > 0)
                QVERIFY(m_tree->setTime(name.endsWith(QLatin1Char('/')) ? name.chopped(1) : name, time));
        }
        load();
    }

    void load()
    {
        m_listing = std::make_unique<OB::DirListModel>(nullptr);
        QVERIFY(m_listing->setCurrentDir(treeDir(QString())).isOk());
        m_model = std::make_unique<FilterModel>(m_listing.get(), nullptr);
        // Counting ends asynchronously, so the spy is in place before load() starts it.
        QSignalSpy loaded(m_model.get(), &FilterModel::loaded);
        m_model->load();
        QVERIFY(loaded.wait());
    }

    // "label count" per visible row.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < m_model->itemCount(); ++row) {
            const OB::RowData data = m_model->rowData(row);
            texts.append(data.texts.value(1) + QLatin1Char(' ') + data.texts.value(2));
        }
        return texts;
    }

    QStringList shown(FilterModelMode mode, const QString& text = QString())
    {
        // Row numbers hold only until the next call, as the mode and text decide which candidates
        // are rows.
        m_model->setQuickFilter(mode, text);
        return rows();
    }

    std::unique_ptr<OB::DirListModel> m_listing;
    std::unique_ptr<FilterModel> m_model;

private slots:
    void extensionCandidates_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("hiddenShown");
        QTest::addColumn<QStringList>("expected");
        // Photo.JPG and b.jpg share one row whatever their case; Makefile, "notes." and .bashrc
        // count as having no extension, giving "*. 3", or 2 when the hidden .bashrc is left out.
        // The folder adds nothing.
        const QStringList mixed{"Photo.JPG", "b.jpg", "Makefile", "notes.", ".bashrc", "a.TXT", "sub/"};
        QTest::newRow("hidden shown") << mixed << true << QStringList{"*. 3", "*.jpg 2", "*.txt 1"};
        QTest::newRow("hidden not shown") << mixed << false << QStringList{"*. 2", "*.jpg 2", "*.txt 1"};
        // Collated without regard to case, not by code point.
        QTest::newRow("collation") << QStringList{"x.b", "y.A", "z.C"} << false << QStringList{"*.a 1", "*.b 1", "*.c 1"};
        QTest::newRow("only folders") << QStringList{"one/", "two/"} << false << QStringList{};
    }

    void extensionCandidates()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, hiddenShown);
        QFETCH(QStringList, expected);
        // Set before list(), because the listing that is counted depends on it.
        OB::Preferences::hiddenItemsShown.setValue(hiddenShown);
        list(names);
        QCOMPARE(shown(FilterModelMode::Extensions), expected);
    }

    void dateCandidatesNewestFirst()
    {
        OB::CorePreferences::useSpecialTimeDateLabels.setValue(false);
        QVERIFY(m_tree->makeFile(QStringLiteral("old.txt")));
        QVERIFY(m_tree->setTime(QStringLiteral("old.txt"), dayTime(5, 12)));
        // Times at 1:00, 13:00 and 23:00 of 12 March 2024 must fall into one row with count 3, so
        // the grouping goes by day and not by time.
        for (int hour : {1, 13, 23}) {
            const QString name = QStringLiteral("at%1.txt").arg(hour);
            QVERIFY(m_tree->makeFile(name));
            QVERIFY(m_tree->setTime(name, dayTime(2, hour)));
        }
        // The folder keeps the time it was made, so it would add a third row if folders were
        // counted.
        QVERIFY(m_tree->makeDir(QStringLiteral("folder")));
        load();
        const auto label = [](int daysAgo) {
            return OB::CorePreferences::formatDate(baseDay.addDays(-daysAgo), false);
        };
        QCOMPARE(shown(FilterModelMode::Dates), (QStringList{label(2) + " 3", label(5) + " 1"}));
    }

    void dateLabelsFollowThePreference()
    {
        OB::CorePreferences::useSpecialTimeDateLabels.setValue(true);
        const QDate today = QDate::currentDate();
        QVERIFY(m_tree->makeFile(QStringLiteral("now.txt")));
        QVERIFY(m_tree->setTime(QStringLiteral("now.txt"), QDateTime(today, QTime(0, 0)).toSecsSinceEpoch()));
        load();
        m_model->setQuickFilter(FilterModelMode::Dates, QString());
        // The label says how the file's day stands to the day the row is
        // read on: that of just before or just after, should midnight pass.
        const QDate before = QDate::currentDate();
        const QString labelled = m_model->rowData(0).texts.value(1);
        const QDate after = QDate::currentDate();
        QVERIFY2(labelled == OB::CorePreferences::formatDate(today, true, before)
                     || labelled == OB::CorePreferences::formatDate(today, true, after),
                 qPrintable(labelled));
        // Makes sure the preference has an effect at all: the special label must differ from the
        // plain date.
        QVERIFY(labelled != OB::CorePreferences::formatDate(today, false));
        OB::CorePreferences::useSpecialTimeDateLabels.setValue(false);
        // No reload happens in between, so the label has to be made when the row is read, not when
        // the files are counted.
        QCOMPARE(m_model->rowData(0).texts.value(1), OB::CorePreferences::formatDate(today, false));
    }

    void predefinedFilterCandidates()
    {
        OB::PredefinedFilters* filters = OB::CoreObjects::predefinedFilters();
        filters->reset();
        // Two of one name count together; one that matches nothing has no row.
        filters->addFilter(OB::PredefinedFilter(QStringLiteral("Docs"), OB::PredefinedFilter::ByExtension, {"md"}));
        filters->addFilter(OB::PredefinedFilter(QStringLiteral("Docs"), OB::PredefinedFilter::ByExtension, {"rst"}));
        filters->addFilter(OB::PredefinedFilter(QStringLiteral("Nothing"), OB::PredefinedFilter::ByExtension, {"zz"}));
        // An unnamed filter must get no row, even though this one is of the kind that matches
        // files; the leading space looked for below would give it away.
        filters->addFilter(OB::PredefinedFilter(QString(), OB::PredefinedFilter::File, {}));
        list({"a.md", "b.rst", "c.png", "d/", "e/"});
        const QStringList rowsShown = shown(FilterModelMode::PredefinedFilters);
        QCOMPARE(rowsShown.value(0), QStringLiteral("Folders 2"));
        QCOMPARE(rowsShown.value(1), QStringLiteral("Files 3"));
        QVERIFY(rowsShown.contains(QStringLiteral("Images 1")));
        // Each of the two filters matches one file, yet both rows say 2, since a name counts what
        // its filters match together.
        QCOMPARE(rowsShown.count(QStringLiteral("Docs 2")), 2);
        for (const QString& row : rowsShown) {
            QVERIFY2(!row.startsWith(QStringLiteral("Nothing")) && !row.startsWith(QStringLiteral("Videos")
                     ) && !row.startsWith(QLatin1Char(' ')), qPrintable(row));
        }
    }

    void quickFilter_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Modes are numbers here and cast in the test: 0 for extensions, 2 for predefined filters,
        // -1 for every kind. Extensions match from their start, without regard to case: JP finds
        // jpg and jpeg but not pjp.
        QTest::newRow("extension prefix") << 0 << "JP" << QStringList{"*.jpeg 1", "*.jpg 1"};
        QTest::newRow("not the label's star") << 0 << "*.j" << QStringList{};
        QTest::newRow("all extensions") << 0 << "" << QStringList{"*.jpeg 1", "*.jpg 1", "*.pjp 1"};
        // Filter names, in contrast, match anywhere: PICT is found inside "JPEG pictures". The 2
        // is a.jpg and b.jpeg.
        QTest::newRow("filter name anywhere") << 2 << "PICT" << QStringList{"JPEG pictures 2"};
        QTest::newRow("every kind") << -1 << "jp" << QStringList{"*.jpeg 1", "*.jpg 1", "JPEG pictures 2"};
    }

    void quickFilter()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        OB::PredefinedFilters* filters = OB::CoreObjects::predefinedFilters();
        filters->reset();
        filters->addFilter(OB::PredefinedFilter(QStringLiteral("JPEG pictures"), OB::PredefinedFilter::ByExtension,
                                                {"jpg", "jpeg"}));
        list({"a.jpg", "b.jpeg", "c.pjp"});
        QCOMPARE(shown(static_cast<FilterModelMode>(mode), text), expected);
    }

    void ticksMakeTheFilter()
    {
        OB::CoreObjects::predefinedFilters()->reset();
        // One shared time puts the files on 11 March 2024, hence the single date expected below.
        list({"a.txt", "b.md", "Makefile", "d/"}, dayTime(3, 10));
        QVERIFY(m_model->currentFilter().isNull());
        m_model->setQuickFilter(FilterModelMode::All, QString());
        QSignalSpy changed(m_model.get(), &OB::ListModel::rowDataChanged);
        for (int row = 0; row < m_model->itemCount(); ++row)
            m_model->setChecked(row, true);
        QCOMPARE(changed.count(), m_model->itemCount());
        const OB::Filter all = m_model->currentFilter();
        // The empty string is a real extension criterion, that of Makefile, and not the lack of
        // one.
        QCOMPARE(all.extensions(), (QStringList{"", "md", "txt"}));
        QCOMPARE(all.dates(), QList<QDate>{baseDay.addDays(-3)});
        QCOMPARE(all.predefinedFilters(), (QStringList{"Folders", "Files", "Text files"}));
        for (int row = 0; row < m_model->itemCount(); ++row)
            m_model->setChecked(row, false);
        QVERIFY(m_model->currentFilter().isNull());
    }

    void filterTicksOnlyItsOwnCandidates_data()
    {
        QTest::addColumn<OB::Filter>("filter");
        QTest::addColumn<QStringList>("ticked");
        QTest::newRow("no extension") << OB::Filter({""}, {}, {}) << QStringList{"*."};
        // Candidates are in lower case and are compared exactly, so TXT ticks nothing while md
        // does.
        QTest::newRow("extension case counts") << OB::Filter({"TXT", "md"}, {}, {}) << QStringList{"*.md"};
        QTest::newRow("filter name") << OB::Filter({}, {}, {"Files"}) << QStringList{"Files"};
        QTest::newRow("unknown name") << OB::Filter({}, {}, {"Gone"}) << QStringList{};
        QTest::newRow("null") << OB::Filter() << QStringList{};
    }

    void filterTicksOnlyItsOwnCandidates()
    {
        QFETCH(OB::Filter, filter);
        QFETCH(QStringList, ticked);
        OB::CoreObjects::predefinedFilters()->reset();
        list({"a.txt", "b.md", "Makefile", "d/"}, dayTime(3, 10));
        m_model->setQuickFilter(FilterModelMode::All, QString());
        m_model->setCurrentFilter(filter);
        QStringList labels;
        for (int row = 0; row < m_model->itemCount(); ++row) {
            if (m_model->checkState(row) == Qt::Checked)
                labels.append(m_model->rowData(row).texts.value(1));
        }
        QCOMPARE(labels, ticked);
    }

    void findsTheCurrentItemsRow()
    {
        OB::CoreObjects::predefinedFilters()->reset();
        list({"a.txt", "b.PNG"}, dayTime(1, 8));
        m_model->setQuickFilter(FilterModelMode::Extensions, QString());
        // The rows are *.png and *.txt, from b.PNG and a.txt. The extension lookups ignore case,
        // and a lookup gives -1 for what is not visible: the date is found only once the dates are
        // shown.
        QCOMPARE(m_model->findExtension(u"png"), 0);
        QCOMPARE(m_model->findExtension(u"TXT"), 1);
        QCOMPARE(m_model->findExtension(u""), -1);
        QCOMPARE(m_model->findDate(baseDay.addDays(-1)), -1);
        m_model->setQuickFilter(FilterModelMode::Dates, QString());
        QCOMPARE(m_model->findDate(baseDay.addDays(-1)), 0);
        QCOMPARE(m_model->findDate(QDate()), -1);
        m_model->setQuickFilter(FilterModelMode::PredefinedFilters, QString());
        const OB::Path png(m_tree->path(QStringLiteral("b.PNG")));
        // b.PNG is matched by more than one filter; the first row that fits is taken, and Files
        // comes before Images.
        QCOMPARE(m_model->item(m_model->findFirstPredefinedFilter(png)).filterName, QStringLiteral("Files"));
        QCOMPARE(m_model->findFirstPredefinedFilter(treeDir(QStringLiteral("nowhere"))), -1);
    }

    void reloadDropsTheRunningCount()
    {
        list({"a.txt"});
        QVERIFY(m_tree->makeFile(QStringLiteral("b.md")));
        // The listing is read again so that it has b.md; the filter model counts from the listing.
        QVERIFY(m_listing->setCurrentDir(treeDir(QString())).isOk());
        QSignalSpy loaded(m_model.get(), &FilterModel::loaded);
        m_model->load();
        // Started with the first count still under way, this one replaces it, so only one loaded
        // signal may come.
        m_model->load();
        QVERIFY(loaded.wait());
        // Gives a signal from the dropped count the chance to arrive before the total is checked.
        QCoreApplication::processEvents();
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(shown(FilterModelMode::Extensions), (QStringList{"*.md 1", "*.txt 1"}));
        // Gone while counting: the thread is stopped and waited for.
        m_model->load();
        // No events are handled between load() and here, so the end of the count can't have been
        // taken in yet.
        QVERIFY(m_model->isLoading());
        m_model.reset();
    }
};

// The class is declared in this source file, so its moc output has to be included here, after the
// class.
OB_GUI_TEST_MAIN(TestFilterModel)
#include "tst_filtermodel.moc"
