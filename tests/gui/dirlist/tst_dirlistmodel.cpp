/*
 * Drives the list model over real folders in a temporary tree and checks its rows, selection,
 * signals and row texts. The model keeps the whole listing in data() and shows a filtered and
 * sorted part of it as rows, so an index into the listing and a row number are different things.
 * The tests set the preferences they depend on and, where a running model has to follow, emit
 * changed() themselves. Collected folder contents, and the new listing after a preference change,
 * arrive through the event loop, and the tests wait for them with the QTRY macros.
 */
#include "gui/dirlist/dirlistmodel.h"

#include "core/paths/pathmapping.h"
#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "core/services/corepreferences.h"
#include "core/services/filter.h"
#include "core/services/predefinedfilters.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/foundation/preferences.h"

#include "dirlisttesting.h"
#include "guitestmain.h"
#include "temptree.h"

#include <QApplication>
#include <QPalette>
#include <QIcon>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

using OB::CorePreferences;
using OB::DirContentInfo;
using OB::DirListItem;
using OB::DirListModel;
using OB::FolderModificationTimeOption;
using OB::Path;
using OB::Preferences;
using OB::RowData;
using OB::Sorting;
using OB::SortingMode;
using OB::Test::dirPath;
using OB::Test::TempTree;

// Lets the enum be a column type of the test tables, as processSortingForFolder_data() needs.
Q_DECLARE_METATYPE(SortingMode)

namespace {

// Builds what the collector would report. Size and time are taken over for the complete state
// only. With another status they are dropped and the fields keep their defaults.
DirContentInfo content(qint32 status, qint64 size = 0, qint64 time = 0)
{
    DirContentInfo info;
    info.status = status;
    if (status == DirContentInfo::Complete) {
        info.files = 1;
        info.totalSize = size;
        info.latestTime = time;
    }
    return info;
}

// The rows by name, ".." for the folder's own item.
QStringList rowNames(const DirListModel& model)
{
    QStringList names;
    for (int row = 0; row < model.itemCount(); ++row) {
        const Path& path = model.item(row).pathInfo.path;
        // The folder's own item is recognised by its path, since its name is the folder's name and
        // not "..".
        names.append(path == model.currentDir() ? QStringLiteral("..") : path.name());
    }
    return names;
}

// Takes the list by value, so the caller's order survives. For tests where it only matters which
// rows are there.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// The model's signals in the order they come.
class SignalRecorder : public QObject
{
public:
    // Create it after the set-up steps, so that the log holds just the signals of the step under
    // test. It must not outlive its use of the model by reference: in the tests it is declared
    // after the model and so destroyed before it.
    explicit SignalRecorder(DirListModel& model)
    {
        connect(&model, &DirListModel::rowsChanged, this, [this] { log << QStringLiteral("rowsChanged"); });
        connect(&model, &DirListModel::selectionChanged, this, [this] { log << QStringLiteral("selectionChanged"); });
        connect(&model, &DirListModel::quickFilterChanged, this,
                [this](const QString& text) { log << QStringLiteral("quickFilterChanged(%1)").arg(text); });
        connect(&model, &DirListModel::filterChanged, this, [this] { log << QStringLiteral("filterChanged"); });
        connect(&model, &DirListModel::currentDirChanged, this,
                [this](const Path& dir) { log << QStringLiteral("currentDirChanged(%1)").arg(dir.name()); });
        connect(&model, &DirListModel::dirContentChanged, this, [this] { log << QStringLiteral("dirContentChanged"); });
        connect(&model, &DirListModel::sortingChanged, this, [this] { log << QStringLiteral("sortingChanged"); });
    }

    // What one change of the listing sends.
    static QStringList contentChange()
    {
        // The order counts, as the tests compare the log as a whole.
        return {QStringLiteral("rowsChanged"), QStringLiteral("selectionChanged"), QStringLiteral("dirContentChanged")};
    }

    // Nothing more comes in a later turn of the event loop.
    bool staysQuiet()
    {
        // Runs the events that are pending now and compares the length of the log. It doesn't wait
        // for timers that expire later.
        const qsizetype before = log.size();
        QCoreApplication::processEvents();
        return log.size() == before;
    }

    QStringList log;
};

}

class TestDirListModel : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    // The application palette from before the test. rowLooks() replaces it for the whole process,
    // so cleanupFunction() puts it back.
    QPalette m_palette;

    void initFunction() override
    {
        TreeGuiTest::initFunction();
        m_palette = QApplication::palette();
        // No polls: the tests decide when the listing changes.
        Preferences::refreshPeriod.setValue(0);
    }

    void cleanupFunction() override
    {
        QApplication::setPalette(m_palette);
        TreeGuiTest::cleanupFunction();
    }

    // Folders "abc-dir" and "other-dir"; files "abc.txt", "xAbCx.log",
    // "plain.txt", "ABCD" and the hidden ".abc-hidden".
    Path makeFilterFolder()
    {
        // The creation steps are chained, so the first one that fails ends the set-up with a null
        // path.
        const QString f = QStringLiteral("f/");
        if (!m_tree->makeDir(f + "abc-dir") || !m_tree->makeDir(f + "other-dir") || !m_tree->makeFile(f + "abc.txt")
            || !m_tree->makeFile(f + "xAbCx.log") || !m_tree->makeFile(f + "plain.txt") || !m_tree->makeFile(f + "ABCD")
            || !m_tree->makeFile(f + ".abc-hidden"))
            return Path();
        return treeDir(QStringLiteral("f"));
    }

    // Folders d1 to d4 and files f1 to f4 of the sizes and times below.
    Path makeSortFolder()
    {
        const QString s = QStringLiteral("s/");
        // f1 and f2 have the same size on purpose, so that sorting by size has to settle a tie by
        // name.
        const QList<QPair<QString, int>> files{{"f1", 300}, {"f2", 300}, {"f3", 10}, {"f4", 2000}};
        for (const auto& [name, size] : files) {
            if (!m_tree->makeFile(s + name, QByteArray(size, 'x')))
                return Path();
        }
        for (const char* name : {"d1", "d2", "d3", "d4"}) {
            if (!m_tree->makeDir(s + QLatin1String(name)))
                return Path();
        }
        // The times are set after the files are written, because writing would renew them. Time 0,
        // given to f1 and d2, stands for a missing time in the sorting tests.
        const QList<QPair<QString, qint64>> times{{"f1", 0},       {"f2", 1000000}, {"f3", 2000000},
                                                  {"f4", 1500000}, {"d1", 3000000}, {"d2", 0},
                                                  {"d3", 1000000}, {"d4", 2000000}};
        for (const auto& [name, time] : times) {
            if (!m_tree->setTime(s + name, time))
                return Path();
        }
        return treeDir(QStringLiteral("s"));
    }

    // Searches the whole listing, including items that no row shows. The result is an index for
    // data().item(), not a row, and is -1 when the name is absent. Some callers pass it on
    // unchecked, so the name must exist there.
    static int indexOf(const DirListModel& model, const QString& name)
    {
        for (int i = 0; i < model.data().rowCount(); ++i) {
            if (model.data().item(i).pathInfo.path.name() == name)
                return i;
        }
        return -1;
    }

    // Writes straight into the listing. No signal is sent and the rows are not sorted again, so a
    // test has to trigger that itself.
    static void setContent(DirListModel& model, const QString& name, const DirContentInfo& info)
    {
        model.data().item(indexOf(model, name)).contentInfo = info;
    }

private slots:
    // --- Filters ---

    void filters_data()
    {
        QTest::addColumn<bool>("hiddenShown");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("quickFilter");
        QTest::addColumn<QStringList>("expected");

        // Seven rows: the folder's own item and six entries. The hidden file is the seventh entry
        // and appears only with the preference on.
        const QStringList all{"..", "abc-dir", "other-dir", "abc.txt", "xAbCx.log", "plain.txt", "ABCD"};
        QTest::newRow("hidden items not shown") << false << QStringList() << QString() << all;
        QTest::newRow("hidden items shown") << true << QStringList() << QString()
                                            << all + QStringList{".abc-hidden"};
        // A list filter by extension removes the folders as well as the ".." row.
        QTest::newRow("list filter drops ..") << false << QStringList{"txt"} << QString()
                                              << QStringList{"abc.txt", "plain.txt"};
        QTest::newRow("list filter of nothing present") << false << QStringList{"pdf"} << QString() << QStringList();
        // Text without a wildcard matches anywhere in the name and ignores case, which brings in
        // "xAbCx.log" and "ABCD".
        QTest::newRow("quick filter contains") << false << QStringList() << "abc"
                                               << QStringList{"abc-dir", "abc.txt", "xAbCx.log", "ABCD"};
        QTest::newRow("quick filter ignores case") << false << QStringList() << "ABC"
                                                   << QStringList{"abc-dir", "abc.txt", "xAbCx.log", "ABCD"};
        // A star at the end ties the pattern to the start of the name, so "xAbCx.log" drops out.
        QTest::newRow("quick filter prefix") << false << QStringList() << "abc*"
                                             << QStringList{"abc-dir", "abc.txt", "ABCD"};
        // The name ".abc-hidden" would match, but the preference for hidden items is applied as
        // well and keeps it out.
        QTest::newRow("quick filter never shows a hidden item") << false << QStringList() << ".abc"
                                                                << QStringList();
        QTest::newRow("quick filter with hidden items shown") << true << QStringList() << "abc"
                                                              << QStringList{"abc-dir", "abc.txt", "xAbCx.log",
                                                                             "ABCD", ".abc-hidden"};
        QTest::newRow("quick filter without match") << false << QStringList() << "zzz" << QStringList();
        QTest::newRow("quick filter dots are no wildcards") << false << QStringList() << "c.t"
                                                            << QStringList{"abc.txt"};
        // The question mark stands for one character. Without a star at the end the pattern may
        // match inside the name, as in "xAbCx.log".
        QTest::newRow("quick filter with a wildcard") << false << QStringList() << "a?c"
                                                      << QStringList{"abc-dir", "abc.txt", "xAbCx.log", "ABCD"};
        // Now the match must begin at the first character: "xAbCx.log" has "A" where "b" is
        // needed.
        QTest::newRow("quick filter with a wildcard, prefix") << false << QStringList() << "?bc*"
                                                              << QStringList{"abc-dir", "abc.txt", "ABCD"};
        // One character out of the set is enough: "abc.txt" and "xAbCx.log" have an x, "plain.txt"
        // has a p.
        QTest::newRow("quick filter with a character class") << false << QStringList() << "[px]"
                                                             << QStringList{"abc.txt", "xAbCx.log", "plain.txt"};
        // A star inside the pattern doesn't tie it to the start: "plain.txt" matches from its "a"
        // to a later "t".
        QTest::newRow("quick filter star inside") << false << QStringList() << "a*t"
                                                  << QStringList{"abc.txt", "plain.txt"};
        // Even a pattern that matches every name drops the ".." row, because any quick filter
        // does.
        QTest::newRow("quick filter star alone") << false << QStringList() << "*"
                                                 << QStringList{"abc-dir", "other-dir", "abc.txt", "xAbCx.log",
                                                                "plain.txt", "ABCD"};
        // A row has to pass both filters: "plain.txt" fails the quick filter, "abc-dir" the list
        // filter.
        QTest::newRow("both filters") << false << QStringList{"txt"} << "abc" << QStringList{"abc.txt"};
    }

    void filters()
    {
        QFETCH(bool, hiddenShown);
        QFETCH(QStringList, extensions);
        QFETCH(QString, quickFilter);
        QFETCH(QStringList, expected);

        Preferences::hiddenItemsShown.setValue(hiddenShown);
        const Path dir = makeFilterFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        // Filters are set after the folder, since a folder change clears both of them.
        model.setFilter(OB::Filter(extensions, {}, {}));
        model.setQuickFilter(quickFilter);

        QCOMPARE(sorted(rowNames(model)), sorted(expected));
        // Hiding items by preference doesn't count as a filter. Only the list filter and the quick
        // filter do.
        QCOMPARE(model.hasFilter(), !extensions.isEmpty() || !quickFilter.isEmpty());
        // The ".." row can't be selected, so selection starts at row 1 when it is there. An empty
        // list also gives 0, which is then no valid row.
        QCOMPARE(model.firstSelectableRow(), expected.contains(QStringLiteral("..")) ? 1 : 0);
        if (expected.contains(QStringLiteral("..")))
            QCOMPARE(rowNames(model).first(), QStringLiteral(".."));
    }

    void quickFilterMatchesNamesThatAreNoText()
    {
        // The name ends in bytes that are not valid UTF-8, so it can't be turned into text without
        // loss. The readable start must still match, both as a part and as a prefix.
        QVERIFY(m_tree->makeFileRaw("q/abc" + TempTree::invalidUtf8Name()));
        QVERIFY(m_tree->makeFile(QStringLiteral("q/other")));
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(treeDir(QStringLiteral("q"))).isOk());
        model.setQuickFilter(QStringLiteral("abc"));
        QCOMPARE(model.itemCount(), 1);
        QVERIFY(model.item(0).pathInfo.path.name().startsWith(QStringLiteral("abc")));
        model.setQuickFilter(QStringLiteral("abc*"));
        QCOMPARE(model.itemCount(), 1);
    }

    void marksOnHiddenItemsAreKept()
    {
        Preferences::hiddenItemsShown.setValue(true);
        const Path dir = makeFilterFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        // Marks the items by their current rows. The row numbers are good only until the rows are
        // computed again.
        model.selectItems(QList<int>{model.findItemByName(QStringLiteral(".abc-hidden")),
                                     model.findItemByName(QStringLiteral("abc.txt"))},
                          true);
        QCOMPARE(model.selectedItemCount(), 2);

        Preferences::hiddenItemsShown.setValue(false);
        // The test sends changed() itself after setting the preference, which is what makes the
        // model compute its rows again.
        emit Preferences::instance()->changed();
        QCOMPARE(model.findItemByName(QStringLiteral(".abc-hidden")), -1);
        // The mark stays on the item in the listing, but the count covers visible rows only. That
        // is why it drops to 1 and returns to 2 later.
        QCOMPARE(model.selectedItemCount(), 1);
        QVERIFY(model.data().item(indexOf(model, QStringLiteral(".abc-hidden"))).isSelected());

        Preferences::hiddenItemsShown.setValue(true);
        emit Preferences::instance()->changed();
        QCOMPARE(model.selectedItemCount(), 2);
        QVERIFY(model.isItemSelected(model.findItemByName(QStringLiteral(".abc-hidden"))));

        // The same with a quick filter that hides the marked item for a while.
        model.setQuickFilter(QStringLiteral("plain"));
        // "plain" hides both marked items, so the model reports no selection although both marks
        // are still set.
        QCOMPARE(model.selectedItemCount(), 0);
        QVERIFY(!model.hasSelection());
        model.setQuickFilter(QString());
        QCOMPARE(model.selectedItemCount(), 2);
    }

    // --- Selection totals ---

    void selectionTotals_data()
    {
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("argument");
        // Count, files, folders, size, folders without a size.
        QTest::addColumn<QList<qint64>>("expected");

        // d1 holds 500 bytes and d3 5000, d2 and d4 are not collected; f1
        // and f2 have 300 bytes, f3 10 and f4 2000.
        const QStringList mixed{"f1", "f4", "d1", "d2"};
        QTest::newRow("files") << QStringList{"f1", "f4"} << QString() << QString() << QList<qint64>{2, 2, 0, 2300, 0};
        // 500 + 5000 bytes of the folders and 10 of f3 make 5510. Collected folders add their
        // content size to the total.
        QTest::newRow("collected folders") << QStringList{"d1", "d3", "f3"} << QString() << QString()
                                           << QList<qint64>{3, 1, 2, 5510, 0};
        // 300 + 2000 + 500 = 2800. The uncollected d2 counts as a folder, adds nothing to the size
        // and is reported in the last number.
        QTest::newRow("folder without size") << mixed << QString() << QString() << QList<qint64>{4, 2, 2, 2800, 1};
        QTest::newRow("deselect a file") << mixed << "deselect" << "f4" << QList<qint64>{3, 1, 2, 800, 1};
        QTest::newRow("deselect the folder without size") << mixed << "deselect" << "d2"
                                                          << QList<qint64>{3, 2, 1, 2800, 0};
        // The other four become marked, f2, f3, d3 and d4: 300 + 10 + 5000 = 5310, with d4 as the
        // folder without a size. The ".." row stays out.
        QTest::newRow("invert") << mixed << "invert" << QString() << QList<qint64>{4, 2, 2, 5310, 1};
        // Of the marked items only f1 and d1 contain "1": 300 + 500 = 800.
        QTest::newRow("quick filter hides marks") << mixed << "quick filter" << "1" << QList<qint64>{2, 1, 1, 800, 0};
        // The filter "4" leaves f4 as the only marked row, but clearing it must bring back the
        // full totals.
        QTest::newRow("quick filter cleared") << mixed << "quick filter twice" << "4"
                                              << QList<qint64>{4, 2, 2, 2800, 1};
        QTest::newRow("list filter") << mixed << "list filter" << "Files" << QList<qint64>{2, 2, 0, 2300, 0};
        QTest::newRow("reload") << mixed << "reload" << QString() << QList<qint64>{4, 2, 2, 2800, 1};
        QTest::newRow("selected file removed") << mixed << "remove" << "f4" << QList<qint64>{3, 1, 2, 800, 1};
        // The 70 bytes that arrive for d2 raise 2800 to 2870, and no marked folder lacks a size
        // any more.
        QTest::newRow("size of a selected folder arrives") << mixed << "size" << "d2"
                                                           << QList<qint64>{4, 2, 2, 2870, 0};
    }

    void selectionTotals()
    {
        QFETCH(QStringList, marked);
        QFETCH(QString, change);
        QFETCH(QString, argument);
        QFETCH(QList<qint64>, expected);

        const Path dir = makeSortFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        // Feeds the listing as the collector would. The answer is not applied during the call but
        // in a later turn of the event loop, hence the wait below.
        model.data().onDirInfoCollected(dir.childDir(QStringLiteral("d1")), content(DirContentInfo::Complete, 500));
        model.data().onDirInfoCollected(dir.childDir(QStringLiteral("d3")), content(DirContentInfo::Complete, 5000));
        QTRY_COMPARE(model.data().item(indexOf(model, QStringLiteral("d3"))).contentInfo.totalSize, qint64(5000));
        // Runs what is still pending from the two answers, so that it doesn't mix with the
        // selection that follows.
        QCoreApplication::processEvents();
        for (const QString& name : marked)
            model.selectItems(model.findItemByName(name), model.findItemByName(name), true);

        // For some changes the argument is a filter text or empty, so the row can be -1. Only the
        // deselect case uses it.
        const int row = model.findItemByName(argument);
        if (change == QLatin1String("deselect")) {
            model.selectItems(row, row, false);
        } else if (change == QLatin1String("invert")) {
            model.invertSelection();
        } else if (change == QLatin1String("quick filter")) {
            model.setQuickFilter(argument);
        } else if (change == QLatin1String("quick filter twice")) {
            model.setQuickFilter(argument);
            model.setQuickFilter(QString());
        } else if (change == QLatin1String("list filter")) {
            // The predefined filters must be loaded before a filter can refer to one by name.
            OB::CoreObjects::predefinedFilters()->load();
            model.setFilter(OB::Filter({}, {}, {argument}));
        } else if (change == QLatin1String("reload")) {
            model.reload();
        } else if (change == QLatin1String("remove")) {
            // The file goes from the disk first. The model learns of it through refresh(), as the
            // periodic polls are switched off.
            QVERIFY(QFile::remove(m_tree->path(QStringLiteral("s/") + argument)));
            model.refresh();
        } else if (change == QLatin1String("size")) {
            model.data().onDirInfoCollected(dir.childDir(argument), content(DirContentInfo::Complete, 70));
            // First wait for the item to get its content, then for the totals to follow, since the
            // first doesn't prove the second.
            QTRY_COMPARE(model.data().item(indexOf(model, argument)).contentInfo.status,
                         qint32(DirContentInfo::Complete));
            QTRY_COMPARE(model.selectionTotals().dirsWithoutSize, 0);
        }

        const OB::SelectionTotals& totals = model.selectionTotals();
        // Same order as the table: count, files, folders, size, folders without a size.
        const QList<qint64> actual{totals.count, totals.files, totals.dirs, totals.size, totals.dirsWithoutSize};
        QCOMPARE(actual, expected);
        QCOMPARE(model.selectedItemCount(), int(expected.at(0)));
    }

    // --- Sorting ---

    void sorting_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QStringList>("expected");

        // d1 holds 500 bytes, d3 5000; d2 and d4 are not collected. Files:
        // f1 and f2 300 bytes, f3 10, f4 2000. Times: f1 and d2 0, then
        // f2 and d3, f4, f3 and d4, d1 the newest.
        QTest::newRow("name ascending") << 0 << Qt::AscendingOrder
                                        << QStringList{"..", "d1", "d2", "d3", "d4", "f1", "f2", "f3", "f4"};
        // The direction applies within the folders and within the files. The groups themselves and
        // the ".." row keep their places.
        QTest::newRow("name descending") << 0 << Qt::DescendingOrder
                                         << QStringList{"..", "d4", "d3", "d2", "d1", "f4", "f3", "f2", "f1"};
        // d2 and d4 have no size and follow the sized folders in name order. f1 and f2 tie at 300
        // bytes and stay in ascending name order although the sizes descend.
        QTest::newRow("size descending") << 1 << Qt::DescendingOrder
                                         << QStringList{"..", "d3", "d1", "d2", "d4", "f4", "f1", "f2", "f3"};
        // Ascending order reverses d1 and d3 but leaves d2 and d4 behind them, as a missing size
        // is last in both directions.
        QTest::newRow("size ascending") << 1 << Qt::AscendingOrder
                                        << QStringList{"..", "d1", "d3", "d2", "d4", "f3", "f1", "f2", "f4"};
        QTest::newRow("time descending") << 2 << Qt::DescendingOrder
                                         << QStringList{"..", "d1", "d4", "d3", "d2", "f3", "f4", "f2", "f1"};
        // Time 0 counts as missing, so d2 and f1 end their groups here just as they do in
        // descending order.
        QTest::newRow("time ascending") << 2 << Qt::AscendingOrder
                                        << QStringList{"..", "d3", "d4", "d1", "d2", "f2", "f4", "f3", "f1"};
        // The permissions column has no order of its own. It gives ascending names even when
        // descending order is asked for.
        QTest::newRow("permissions: by name") << 3 << Qt::DescendingOrder
                                              << QStringList{"..", "d1", "d2", "d3", "d4", "f1", "f2", "f3", "f4"};
    }

    void sorting()
    {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QStringList, expected);

        // With the folder's own time as the only source, the content time 1 set below for d1 and
        // d3 must have no effect on the order.
        CorePreferences::folderModificationTimeOption.setValue(FolderModificationTimeOption::FolderTimeOnly);
        const Path dir = makeSortFolder();
        QVERIFY(!dir.isNull());
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        setContent(model, QStringLiteral("d1"), content(DirContentInfo::Complete, 500, 1));
        setContent(model, QStringLiteral("d3"), content(DirContentInfo::Complete, 5000, 1));
        // A requested content has no size yet, so d4 sorts like the folder d2, which was not asked
        // for.
        setContent(model, QStringLiteral("d4"), content(DirContentInfo::Requested));

        // The spies start after the set-up, so they count the signals of setSorting() alone: one
        // of each kind.
        QSignalSpy sortingChanged(&model, &DirListModel::sortingChanged);
        QSignalSpy rowsChanged(&model, &DirListModel::rowsChanged);
        model.setSorting(column, order);
        QCOMPARE(rowNames(model), expected);
        QCOMPARE(sortingChanged.size(), 1);
        QCOMPARE(rowsChanged.size(), 1);
        QCOMPARE(model.sortColumn(), column);
        QCOMPARE(model.sortOrder(), order);

        // The same order once the rows are computed again.
        model.setQuickFilter(QString());
        QCOMPARE(rowNames(model), expected);
    }

    // Kept as the comparers define it: a folder whose size is being collected
    // has no content time yet and sorts among the missing times, while its
    // row shows its own time.
    void folderBeingCollectedSortsAmongMissingTimes()
    {
        // Under this option folders that were not asked for still sort by their own time, which is
        // why d4 and d3 lead below.
        CorePreferences::folderModificationTimeOption.setValue(FolderModificationTimeOption::ContentTimePreferred);
        const Path dir = makeSortFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        setContent(model, QStringLiteral("d1"), content(DirContentInfo::Requested));
        model.setSorting(2, Qt::DescendingOrder);
        // By its own time 3000000 d1 would be the first folder. Without a content time it joins
        // d2, whose time is 0, and the two are ordered by name.
        QCOMPARE(rowNames(model).mid(0, 5), (QStringList{"..", "d4", "d3", "d1", "d2"}));
        const int row = model.findItemByName(QStringLiteral("d1"));
        QCOMPARE(model.rowData(row).time, OB::TimeUtils::timestampToDateTime(3000000));
    }

    void changeSortColumn_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<int>("changes");

        // Clicking a new column starts with descending order for size and time, and a second click
        // on the same column reverses it.
        QTest::newRow("size starts descending") << QList<int>{1} << 1 << Qt::DescendingOrder << 1;
        QTest::newRow("size again: ascending") << QList<int>{1, 1} << 1 << Qt::AscendingOrder << 2;
        QTest::newRow("time starts descending") << QList<int>{2} << 2 << Qt::DescendingOrder << 1;
        QTest::newRow("name toggles") << QList<int>{0} << 0 << Qt::DescendingOrder << 1;
        QTest::newRow("name toggles back") << QList<int>{0, 0} << 0 << Qt::AscendingOrder << 2;
        // Coming back to the name column starts with ascending order again, whatever the order of
        // the column left.
        QTest::newRow("back to name: ascending") << QList<int>{2, 0} << 0 << Qt::AscendingOrder << 2;
        // The permissions column and a negative column leave the sorting alone and send no signal.
        QTest::newRow("permissions ignored") << QList<int>{3} << 0 << Qt::AscendingOrder << 0;
        QTest::newRow("no column ignored") << QList<int>{-1} << 0 << Qt::AscendingOrder << 0;
    }

    void changeSortColumn()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(int, changes);

        // Shows the permissions column, so that the click on column 3 hits a column that exists
        // and is still ignored.
        Preferences::displayPermissions.setValue(true);
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(makeSortFolder()).isOk());
        // Starts from a known sorting. It is set before the spy, so it isn't counted as a change.
        model.setSorting(0, Qt::AscendingOrder);
        QSignalSpy sortingChanged(&model, &DirListModel::sortingChanged);
        for (int click : clicks)
            model.changeSortColumn(click);
        QCOMPARE(model.sortColumn(), column);
        QCOMPARE(model.sortOrder(), order);
        QCOMPARE(sortingChanged.size(), changes);
    }

    // --- Folder changes ---

    void signalsOnFolderChange_data()
    {
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("another folder") << false;
        QTest::newRow("the same folder") << true;
    }

    void signalsOnFolderChange()
    {
        QFETCH(bool, sameFolder);
        const Path first = makeFilterFolder();
        const Path second = makeSortFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(first).isOk());
        model.setQuickFilter(QStringLiteral("abc"));
        // The two filters together leave only "abc.txt". Both must be gone after the folder
        // change.
        model.setFilter(OB::Filter({QStringLiteral("txt")}, {}, {}));
        QCOMPARE(model.itemCount(), 1);

        SignalRecorder recorder(model);
        const Path target = sameFolder ? first : second;
        QVERIFY(model.setCurrentDir(target).isOk());
        // When the quick filter and folder signals arrive, the new rows have already been
        // announced. No dirContentChanged is sent, and setting the same folder again sends the
        // full series too.
        QCOMPARE(recorder.log, (QStringList{"rowsChanged", "selectionChanged", "quickFilterChanged()",
                                            "filterChanged", QStringLiteral("currentDirChanged(%1)").arg(target.name())}));
        QVERIFY(model.quickFilter().isEmpty());
        QVERIFY(model.filter().isNull());
        QVERIFY(!model.hasFilter());
        QCOMPARE(rowNames(model).first(), QStringLiteral(".."));
        // The unhidden entries plus "..": 6 + 1 in the filter folder, 8 + 1 in the sort folder.
        QCOMPARE(model.itemCount(), sameFolder ? 7 : 9);
    }

    void failedFolderChangeChangesNothing()
    {
        const Path dir = makeFilterFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        model.setQuickFilter(QStringLiteral("abc"));
        const QStringList before = rowNames(model);

        SignalRecorder recorder(model);
        // The listing fails because the folder doesn't exist. The model must report that and keep
        // folder, filter and rows, without a single signal.
        QVERIFY(!model.setCurrentDir(treeDir(QStringLiteral("missing"))).isOk());
        QVERIFY(recorder.log.isEmpty());
        QCOMPARE(model.currentDir(), dir);
        QCOMPARE(model.quickFilter(), QStringLiteral("abc"));
        QCOMPARE(rowNames(model), before);
    }

    void signalsOfFilters()
    {
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(makeFilterFolder()).isOk());
        SignalRecorder recorder(model);
        model.setQuickFilter(QStringLiteral("a"));
        // Setting the same text again is not skipped, and neither is a null filter over a null
        // filter. Three calls give three signals each, nine in all.
        model.setQuickFilter(QStringLiteral("a"));
        model.setFilter(OB::Filter());
        QCOMPARE(recorder.log, (QStringList{"rowsChanged", "selectionChanged", "quickFilterChanged(a)", "rowsChanged",
                                            "selectionChanged", "quickFilterChanged(a)", "rowsChanged",
                                            "selectionChanged", "filterChanged"}));
    }

    // --- Changes of the listing ---

    void folderSizesAreGatheredPerTurn()
    {
        const Path dir = makeSortFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        // Sorting by size makes the arriving sizes move rows, so the order below proves that they
        // were applied.
        model.setSorting(1, Qt::DescendingOrder);
        SignalRecorder recorder(model);

        // Answers of the collector, all waiting in one turn of the event loop.
        const QList<QPair<QString, qint64>> sizes{{"d1", 10}, {"d2", 40}, {"d3", 20}, {"d4", 30}};
        for (const auto& [name, size] : sizes)
            model.data().onDirInfoCollected(dir.childDir(name), content(DirContentInfo::Complete, size, 5));
        // Nothing is sent during the calls themselves, so the four answers can be handled
        // together.
        QVERIFY(recorder.log.isEmpty());

        // Four answers lead to one set of signals. A set for each answer would make the log four
        // times as long and fail the comparison.
        QTRY_COMPARE(recorder.log, SignalRecorder::contentChange());
        QCOMPARE(rowNames(model).mid(0, 5), (QStringList{"..", "d2", "d4", "d3", "d1"}));
        QVERIFY(recorder.staysQuiet());
    }

    void newItemsApplyAtOnce()
    {
        const Path dir = makeSortFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        // Leaves an answer waiting in the event loop, so that refresh() meets a change that is not
        // applied yet.
        model.data().onDirInfoCollected(dir.childDir(QStringLiteral("d1")), content(DirContentInfo::Complete, 10, 5));

        // While that waits, the folder loses items: the rows must not point past them.
        QVERIFY(QFile::remove(m_tree->path(QStringLiteral("s/f3"))));
        QVERIFY(QFile::remove(m_tree->path(QStringLiteral("s/f4"))));
        SignalRecorder recorder(model);
        model.refresh();
        // The nine rows shrink by the two removed files within refresh() itself, without waiting
        // for the event loop.
        QCOMPARE(model.itemCount(), 7);
        QCOMPARE(rowNames(model), (QStringList{"..", "d1", "d2", "d3", "d4", "f1", "f2"}));
        QCOMPARE(recorder.log, SignalRecorder::contentChange());
        // The answer that was waiting must not send a second set of signals after refresh() has
        // sent one.
        QVERIFY(recorder.staysQuiet());
    }

    // A preference change lists the folder again off the GUI thread: the rows
    // follow the preferences at once from what was listed (".." with them),
    // the file made meanwhile comes with the listing, and icons and thumbnails
    // stay unless the icon theme they were made in changed.
    void preferenceChangeListsAgainOffTheGuiThread()
    {
        const Path dir = makeFilterFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        QVERIFY(model.data().hasBaseItem());
        QPixmap picture(8, 8);
        picture.fill(Qt::red);
        const int row = model.findItemByName(QStringLiteral("abc.txt"));
        // Marks the item with pictures, so that it can be seen later whether they survived the new
        // listing.
        model.item(row).icon = picture;
        model.item(row).thumbnail = picture;
        QVERIFY(m_tree->makeFile(QStringLiteral("f/new.txt")));

        QSignalSpy contentChanged(&model, &DirListModel::dirContentChanged);
        QSignalSpy listingAsked(&model.data(), &OB::DirListData::dirRefreshRequested);
        Preferences::showDotDot.setValue(false);
        emit Preferences::instance()->changed();
        // Counted right after the emit, with no event loop turn between, so the rows have followed
        // the preference within the call.
        QCOMPARE(contentChanged.size(), 1);
        // Not while the GUI thread follows the change: a big folder's listing
        // would share the processor with it.
        QCOMPARE(listingAsked.size(), 0);
        // The request for a new listing comes in a later turn of the event loop.
        QTRY_COMPARE(listingAsked.size(), 1);
        QVERIFY(!model.data().hasBaseItem());
        // The listing has been asked for but its result is not applied yet, so the file made above
        // is still missing.
        QCOMPARE(model.findItemByName(QStringLiteral("new.txt")), -1);
        QTRY_VERIFY(model.findItemByName(QStringLiteral("new.txt")) >= 0);
        // The item is looked up again, because the row found earlier is out of date: the ".." row
        // is gone and a file was added.
        const DirListItem& kept = model.item(model.findItemByName(QStringLiteral("abc.txt")));
        QVERIFY(!kept.icon.isNull());
        QVERIFY(!kept.thumbnail.isNull());

        const QString theme = QIcon::themeName();
        // The other theme name is in place only while changed() is handled, and the test puts the
        // old one back right after. Dropping the pictures therefore has to happen within that
        // call.
        QIcon::setThemeName(theme + QStringLiteral("-other"));
        emit Preferences::instance()->changed();
        QIcon::setThemeName(theme);
        const DirListItem& dropped = model.item(model.findItemByName(QStringLiteral("abc.txt")));
        QVERIFY(dropped.icon.isNull());
        QVERIFY(dropped.thumbnail.isNull());
    }

    void preferenceChangeBeforeAnyFolder()
    {
        // Without a folder there is nothing to list, so a preference change must leave the model
        // empty instead of failing.
        DirListModel model(nullptr);
        emit Preferences::instance()->changed();
        QCOMPARE(model.itemCount(), 0);
        QVERIFY(model.currentDir().isNull());
    }

    void renamesReorderWithoutContentSignal()
    {
        const Path dir = makeSortFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        model.setSorting(0, Qt::AscendingOrder);
        // The rename is done on the disk first. The mapping then tells the model which old path
        // became which new one.
        QVERIFY(QFile::rename(m_tree->path(QStringLiteral("s/f1")), m_tree->path(QStringLiteral("s/f9"))));
        OB::PathMapping mapping;
        mapping.append(dir.childFile(QStringLiteral("f1")), dir.childFile(QStringLiteral("f9")));

        SignalRecorder recorder(model);
        model.renameItems(mapping);
        // The renamed item moves to its new place at once: f9 sorts after f4.
        QCOMPARE(rowNames(model), (QStringList{"..", "d1", "d2", "d3", "d4", "f2", "f3", "f4", "f9"}));
        // A rename changes the rows but isn't announced as new content, so dirContentChanged is
        // missing here.
        QCOMPARE(recorder.log, (QStringList{"rowsChanged", "selectionChanged"}));

        // A mapping of nothing shown changes nothing.
        OB::PathMapping other;
        other.append(dir.childFile(QStringLiteral("elsewhere")), dir.childFile(QStringLiteral("x")));
        model.renameItems(other);
        // Still the two signals from before, since none of the mapped paths is in the listing.
        QCOMPARE(recorder.log.size(), 2);
    }

    // --- Row data ---

    void folderRowData_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("size");   // "collected" for the size text of 12345 bytes
        QTest::addColumn<QString>("time");   // "own", "inside", or the text itself

        const QString empty;
        const QString collecting = QStringLiteral("   ?   ");
        const QString none = QStringLiteral("   -   ");
        const QString collected = QStringLiteral("collected");
        const QString own = QStringLiteral("own");
        const QString inside = QStringLiteral("inside");
        // Indexed by state: not asked for, being collected, complete and failed.
        const QList<QString> sizes{empty, collecting, collected, none};
        // Per state: options 0, 1, 2 and an unknown one.
        const QList<QStringList> times{{own, own, empty, empty},
                                       {own, own, collecting, empty},
                                       {own, inside, inside, empty},
                                       {own, own, none, empty}};
        // Sixteen rows, one for each state with each option. State 2 with option 1, for instance,
        // expects the collected size and the time from inside the folder.
        for (int state = 0; state < 4; ++state) {
            for (int option = 0; option < 4; ++option) {
                QTest::addRow("state %d, option %d", state, option)
                    << state << option << sizes.at(state) << times.at(state).at(option);
            }
        }
    }

    void folderRowData()
    {
        QFETCH(int, state);
        QFETCH(int, option);
        QFETCH(QString, size);
        QFETCH(QString, time);

        // The two times differ, so the result shows which source was used.
        constexpr qint64 ownTime = 1500000000;
        constexpr qint64 insideTime = 1600000000;
        // Option 3 is cast from a number outside the known options. Its time cell has to stay
        // empty.
        CorePreferences::folderModificationTimeOption.setValue(FolderModificationTimeOption(option));
        QVERIFY(m_tree->makeDir(QStringLiteral("r/folder")));
        QVERIFY(m_tree->setTime(QStringLiteral("r/folder"), ownTime));
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(treeDir(QStringLiteral("r"))).isOk());
        DirContentInfo info;
        info.status = state;
        if (state == DirContentInfo::Complete) {
            info.totalSize = 12345;
            info.latestTime = insideTime;
        }
        // Row 1 is the only folder in the tree's "r", after the ".." row.
        model.item(1).contentInfo = info;

        const RowData data = model.rowData(1);
        // Name, size and time. The permissions text is a fourth one that fileRowData() gets by
        // switching the preference on.
        QCOMPARE(data.texts.size(), 3);
        QCOMPARE(data.texts.at(0), QStringLiteral("folder"));
        QCOMPARE(data.texts.at(1), size == QLatin1String("collected") ? CorePreferences::formatSize(12345) : size);
        // Stays invalid unless the table says "own" or "inside". Then the row must carry no time,
        // and the table's entry is the literal text of the cell.
        QDateTime expectedTime;
        if (time == QLatin1String("own"))
            expectedTime = OB::TimeUtils::timestampToDateTime(ownTime);
        else if (time == QLatin1String("inside"))
            expectedTime = OB::TimeUtils::timestampToDateTime(insideTime);
        QCOMPARE(data.time, expectedTime);
        QCOMPARE(data.texts.at(2),
                 expectedTime.isValid() ? CorePreferences::formatDateTime(expectedTime, false) : time);
    }

    void fileRowData()
    {
        Preferences::displayPermissions.setValue(true);
        QVERIFY(m_tree->makeFile(QStringLiteral("r/a.txt"), QByteArray(2500, 'x')));
        QVERIFY(m_tree->setTime(QStringLiteral("r/a.txt"), 1500000000));
        QVERIFY(m_tree->makeFile(QStringLiteral("r/b.txt")));
        // Time 0 counts as no time: the cell shows a dash and the row's time is invalid.
        QVERIFY(m_tree->setTime(QStringLiteral("r/b.txt"), 0));
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(treeDir(QStringLiteral("r"))).isOk());

        const RowData a = model.rowData(model.findItemByName(QStringLiteral("a.txt")));
        const QDateTime time = OB::TimeUtils::timestampToDateTime(1500000000);
        QCOMPARE(a.texts, (QStringList{"a.txt", CorePreferences::formatSize(2500),
                                       CorePreferences::formatDateTime(time, false),
                                       CorePreferences::formatAttributesShort(
                                           model.item(model.findItemByName(QStringLiteral("a.txt"))).pathInfo)}));
        QCOMPARE(a.time, time);
        const RowData b = model.rowData(model.findItemByName(QStringLiteral("b.txt")));
        QCOMPARE(b.texts.at(2), QStringLiteral("   -   "));
        QVERIFY(!b.time.isValid());
        QCOMPARE(model.columnName(3), OB::Texts::get(OB::Texts::Id::Permissions));
    }

    void rowLooks_data()
    {
        QTest::addColumn<bool>("brackets");
        QTest::addColumn<bool>("semitransparent");
        QTest::addColumn<bool>("thermometer");
        QTest::newRow("plain") << false << false << false;
        QTest::newRow("brackets, semitransparent hidden items, thermometer") << true << true << true;
    }

    void rowLooks()
    {
        QFETCH(bool, brackets);
        QFETCH(bool, semitransparent);
        QFETCH(bool, thermometer);

        Preferences::dirsInBrackets.setValue(brackets);
        Preferences::semitransparentHiddenItems.setValue(semitransparent);
        Preferences::showThermometer.setValue(thermometer);
        Preferences::hiddenItemsShown.setValue(true);
        Preferences::fileTypeHighlightOn.setValue(true);
        // Gives files ending in txt a red name, which the checks of a.txt and b.txt below build
        // on.
        Preferences::applyFileTypeHighlight(QStringLiteral("txt:#ff0000"));
        QPalette palette = QApplication::palette();
        // An orange that differs from the red of the file type, so that the colour of a selected
        // row can be told apart.
        palette.setColor(QPalette::BrightText, QColor(255, 165, 0));
        QApplication::setPalette(palette);
        // Inside a hidden folder: its ".." row still stands for the folder shown.
        const QString base = QStringLiteral(".hidden-parent/");
        QVERIFY(m_tree->makeDir(base + "folder"));
        QVERIFY(m_tree->makeDir(base + ".hidden-folder"));
        QVERIFY(m_tree->makeFile(base + "a.txt"));
        QVERIFY(m_tree->makeFile(base + "b.txt"));
        QVERIFY(m_tree->makeFile(base + ".hidden.txt"));
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(treeDir(QStringLiteral(".hidden-parent"))).isOk());
        model.selectItems(QList<int>{model.findItemByName(QStringLiteral("b.txt"))}, true);

        // The ".." row carries the folder's own name in the listing, so a search for ".." would
        // not find it. It is row 0.
        auto rowOf = [&](const QString& name) {
            return name == QLatin1String("..") ? 0 : model.findItemByName(name);
        };
        const QString open = brackets ? QStringLiteral("[") : QString();
        const QString close = brackets ? QStringLiteral("]") : QString();
        QCOMPARE(model.rowData(rowOf("..")).texts.at(0), open + ".." + close);
        QCOMPARE(model.rowData(rowOf("folder")).texts.at(0), open + "folder" + close);
        QCOMPARE(model.rowData(rowOf(".hidden-folder")).texts.at(0), open + ".hidden-folder" + close);
        QCOMPARE(model.rowData(rowOf("a.txt")).texts.at(0), QStringLiteral("a.txt"));

        // The folder shown has a name that starts with a dot, but its ".." row must not look like
        // a hidden item.
        QVERIFY(!model.rowData(rowOf("..")).semitransparent);
        QVERIFY(!model.rowData(rowOf("folder")).semitransparent);
        QCOMPARE(model.rowData(rowOf(".hidden-folder")).semitransparent, semitransparent);
        QCOMPARE(model.rowData(rowOf(".hidden.txt")).semitransparent, semitransparent);

        QCOMPARE(model.rowData(rowOf("a.txt")).textColor, QColor(255, 0, 0));
        // b.txt is also a txt file, but it is selected, and the palette's colour for that wins
        // over the file type.
        QCOMPARE(model.rowData(rowOf("b.txt")).textColor, QColor(255, 165, 0));
        // An invalid colour means that the row asks for none of its own.
        QVERIFY(!model.rowData(rowOf("folder")).textColor.isValid());

        for (int row = 0; row < model.itemCount(); ++row) {
            // The shading follows the row number, with odd rows shaded, and not the item, so it
            // stays regular under sorting and filters.
            QCOMPARE(model.rowData(row).alternatedBackground, row % 2 == 1);
            QCOMPARE(model.rowData(row).thermometerColumn, thermometer ? 2 : -1);
        }
    }

    // --- Queries ---

    void findSimilarRow()
    {
        const Path dir = makeSortFolder();
        DirListModel model(nullptr);
        // Without a listing there is no row to offer, so the answer is -1.
        QCOMPARE(model.findSimilarRow(DirListItem(OB::PathInfo(dir.childFile(QStringLiteral("x")), 0, 0, 0))), -1);
        QVERIFY(model.setCurrentDir(dir).isOk());
        model.setSorting(0, Qt::AscendingOrder);

        // Builds an item that exists only by its path. Its size and time are 0 and play no part,
        // as the list is sorted by name.
        auto similar = [&](const QString& name, bool folder) {
            const Path path = folder ? dir.childDir(name) : dir.childFile(name);
            return model.findSimilarRow(DirListItem(OB::PathInfo(path, 0, 0, 0)));
        };
        // The answer is the first row that would follow the item. Compared character by character
        // "f25" lies between f2 and f3.
        QCOMPARE(similar(QStringLiteral("f25"), false), model.findItemByName(QStringLiteral("f3")));
        QCOMPARE(similar(QStringLiteral("d0"), true), model.findItemByName(QStringLiteral("d1")));
        // By its name alone "a" would precede d1, but as a file it belongs after the folders, so
        // the next row is f1.
        QCOMPARE(similar(QStringLiteral("a"), false), model.findItemByName(QStringLiteral("f1")));
        // Nothing follows "zzz", so the last row is the answer and not a row past the end.
        QCOMPARE(similar(QStringLiteral("zzz"), false), model.itemCount() - 1);
    }

    void allItems()
    {
        const Path dir = makeFilterFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        // allItems() passes over the quick filter but respects the preference for hidden items.
        // The ".." item is not part of it.
        model.setQuickFilter(QStringLiteral("plain"));
        const QStringList visible{"abc-dir", "other-dir", "abc.txt", "xAbCx.log", "plain.txt", "ABCD"};
        QCOMPARE(sorted(OB::Test::namesOf(model.allItems())), sorted(visible));
        // No changed() is sent here: allItems() reads the preference at the time of the call.
        Preferences::hiddenItemsShown.setValue(true);
        QCOMPARE(sorted(OB::Test::namesOf(model.allItems())), sorted(visible + QStringList{".abc-hidden"}));
        // In name order, as the listing holds them.
        const QList<DirListItem> items = model.allItems();
        // The listing has the folder's own item at index 0, so item i is found at i + 1. This
        // works only because hidden items are shown now and nothing is left out.
        for (qsizetype i = 0; i < items.size(); ++i)
            QCOMPARE(items.at(i).pathInfo.path, model.data().item(int(i) + 1).pathInfo.path);
    }

    void collectDirInfo()
    {
        const Path dir = makeSortFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        // Lists what has been asked for, in the order of the listing: every item whose status is
        // no longer None.
        auto states = [&] {
            QStringList requested;
            for (const DirListItem& item : model.data().items()) {
                if (item.contentInfo.status != DirContentInfo::None)
                    requested << (item.pathInfo.path == dir ? QStringLiteral("..") : item.pathInfo.path.name());
            }
            return requested;
        };

        // No row: the list is empty while a quick filter matches nothing.
        model.setQuickFilter(QStringLiteral("zzz"));
        QCOMPARE(model.itemCount(), 0);
        model.collectDirInfo(-1);
        QVERIFY(states().isEmpty());
        model.setQuickFilter(QString());
        model.collectDirInfo(-1);
        // The first row past the end, like -1, asks for nothing. It must not be taken as a request
        // for the whole folder.
        model.collectDirInfo(model.itemCount());
        QVERIFY(states().isEmpty());

        model.collectDirInfo(model.findItemByName(QStringLiteral("d2")));
        // The status changes within the call, before any answer has arrived.
        QCOMPARE(states(), QStringList{"d2"});

        // A selection goes before the row.
        model.selectItems(QList<int>{model.findItemByName(QStringLiteral("d3")), model.findItemByName(QStringLiteral("d4"))},
                          true);
        // With d3 and d4 selected the row of d1 is ignored. d2 is still in the result from the
        // earlier request.
        model.collectDirInfo(model.findItemByName(QStringLiteral("d1")));
        QCOMPARE(sorted(states()), (QStringList{"d2", "d3", "d4"}));
        // Waits for the real collector, which shows that the request was carried out and not just
        // marked.
        QTRY_COMPARE(model.data().item(indexOf(model, QStringLiteral("d4"))).contentInfo.status,
                     qint32(DirContentInfo::Complete));
    }

    // --- Remembered sorting ---

    void processSortingForFolder_data()
    {
        QTest::addColumn<SortingMode>("mode");
        QTest::addColumn<bool>("stored");
        // Only this mode keeps a sorting per folder. The other two must leave nothing stored.
        QTest::newRow("remember for folders") << SortingMode::RememberForFolders << true;
        QTest::newRow("remember for panels") << SortingMode::RememberForPanels << false;
        QTest::newRow("do not remember") << SortingMode::DoNotRemember << false;
    }

    void processSortingForFolder()
    {
        QFETCH(SortingMode, mode);
        QFETCH(bool, stored);

        Preferences::sortingMode.setValue(mode);
        const Path dir = makeSortFolder();
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(dir).isOk());
        model.setSorting(2, Qt::DescendingOrder);
        // Setting the sorting alone is not relied on to store it; the test makes this call each
        // time.
        Preferences::processSortingForFolder(&model);
        // A default Sorting is what comes back when nothing is stored for the folder.
        QCOMPARE(Preferences::sortingForFolder(dir), stored ? (Sorting{2, Qt::DescendingOrder}) : Sorting());

        // Back to name ascending forgets the folder's sorting.
        model.setSorting(0, Qt::AscendingOrder);
        Preferences::processSortingForFolder(&model);
        QCOMPARE(Preferences::sortingForFolder(dir), Sorting());
    }
};

// The test class with its Q_OBJECT lives in a source file, so the moc output has to be included at
// the end, after the class is defined.
OB_GUI_TEST_MAIN(TestDirListModel)
#include "tst_dirlistmodel.moc"
