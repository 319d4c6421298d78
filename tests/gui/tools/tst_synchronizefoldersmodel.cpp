/*
 * Checks the list model behind the comparison window without any window: which entries become
 * rows, how selection and counts react to the filters, how changed entries are merged back, and
 * what each cell says. Nearly all tests load the same nine entries from comparison() after opening
 * the filter to 127, which leaves seven rows. Since entry 0 is the base entry and never a row, row
 * n shows entry n + 1 while that filter holds. Tests rely on that offset when they address rows by
 * number.
 */
#include "core/services/corepreferences.h"
#include "gui/tools/synchronizefoldersmodel.h"

#include "comparetesting.h"
#include "guitestmain.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

using OB::CompareFilterFlag;
using OB::CompareFilterFlags;
using OB::Path;
using OB::PathInfo;
using OB::SynchronizeAction;
using OB::SynchronizeFoldersEntry;
using OB::SynchronizeFoldersModel;
using OB::Test::makeEntry;

using OB::Test::T;

namespace {

// The three builders differ in the last number, which sets the kind of item; rowTexts() expects a
// time for the first, "folder" for the second and "symlink" for the third.
PathInfo fileInfo(const QString& path, qint64 time = T) { return PathInfo(Path::fromString(path, false), 3, time, 0x81A4); }
PathInfo dirInfo(const QString& path) { return PathInfo(Path::fromString(path, true), 0, T, 0x41ED); }
PathInfo linkInfo(const QString& path) { return PathInfo(Path::fromString(path, false), 0, T, 0xA1FF); }

// A comparison of /l with /r: the base entry, then one entry per state, one
// without a state and a folder.
QList<SynchronizeFoldersEntry> comparison()
{
    // Each index equals the position in the list, and updateEntries() finds entries by that index.
    // The names are picked for the quick filter: "abc" occurs at the start of one name, inside
    // another, and in "abc/new.txt" only as the folder. A side without an item has a default
    // PathInfo.
    return {
        makeEntry(0, QString(), dirInfo("/l"), dirInfo("/r"), CompareFilterFlag::None),
        makeEntry(1, "Abc.txt", fileInfo("/l/Abc.txt"), fileInfo("/r/Abc.txt"), CompareFilterFlag::Equal),
        makeEntry(2, "docs/", dirInfo("/l/docs"), dirInfo("/r/docs"), CompareFilterFlag::Equal),
        makeEntry(3, "docs/xabc.txt", fileInfo("/l/docs/xabc.txt"), linkInfo("/r/docs/xabc.txt"),
                  CompareFilterFlag::DifferentKind),
        makeEntry(4, "abc/new.txt", fileInfo("/l/abc/new.txt", T + 9), fileInfo("/r/abc/new.txt"),
                  CompareFilterFlag::NewerLeft),
        makeEntry(5, "old.txt", fileInfo("/l/old.txt"), fileInfo("/r/old.txt", T + 9), CompareFilterFlag::NewerRight),
        makeEntry(6, "right.txt", PathInfo(), fileInfo("/r/right.txt"), CompareFilterFlag::OnlyRight),
        makeEntry(7, "left.txt", fileInfo("/l/left.txt"), PathInfo(), CompareFilterFlag::OnlyLeft),
        makeEntry(8, "links", linkInfo("/l/links"), linkInfo("/r/links"), CompareFilterFlag::None),
    };
}

QStringList visiblePaths(const SynchronizeFoldersModel& model)
{
    QStringList paths;
    for (int row = 0; row < model.itemCount(); ++row)
        paths.append(model.item(row).relativePath);
    return paths;
}

}

class TestSynchronizeFoldersModel : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void filters_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("quick");
        QTest::addColumn<QStringList>("visible");

        // Seven of nine entries: the base entry and "links" have no state, so even the full mask
        // does not show them.
        const QStringList all{"Abc.txt", "docs/", "docs/xabc.txt", "abc/new.txt", "old.txt", "right.txt", "left.txt"};
        QTest::newRow("all states") << 127 << "" << all;
        QTest::newRow("no state") << 0 << "" << QStringList();
        QTest::newRow("equal") << 1 << "" << QStringList{"Abc.txt", "docs/"};
        // The mask is a sum of state bits: 48 is 16 for only right plus 32 for only left.
        QTest::newRow("one-sided") << 48 << "" << QStringList{"right.txt", "left.txt"};
        // Names are matched, not the folders of the relative path; in any case.
        QTest::newRow("quick filter") << 127 << "abc" << QStringList{"Abc.txt", "docs/xabc.txt"};
        // With a star the pattern has to fit from the start of the name, so "docs/xabc.txt" drops
        // out although plain "abc" finds it.
        QTest::newRow("quick filter with star") << 127 << "abc*" << QStringList{"Abc.txt"};
        // This entry has no left item, so the name has to come from the right one.
        QTest::newRow("quick filter on the right name") << 127 << "right" << QStringList{"right.txt"};
        QTest::newRow("quick filter and mask") << 64 << "abc" << QStringList{"docs/xabc.txt"};
    }

    // Rows pass by state mask and quick filter; the base entry and entries
    // without state never show; the order is the comparison's.
    void filters()
    {
        QFETCH(int, mask);
        QFETCH(QString, quick);
        QFETCH(QStringList, visible);

        SynchronizeFoldersModel model(nullptr);
        QVERIFY(visiblePaths(model).isEmpty());
        // The filter is opened before the entries arrive and narrowed afterwards, so the rows must
        // follow a change of filter on a loaded model too.
        model.setFilter(CompareFilterFlags::fromInt(127));
        model.setEntries(comparison());
        model.setFilter(CompareFilterFlags::fromInt(quint32(mask)));
        model.setQuickFilter(quick);
        QCOMPARE(visiblePaths(model), visible);
        // Counts are over all entries, shown or not.
        QCOMPARE(model.countIfFlag(CompareFilterFlag::Equal), 2);
        // The cast passes several state bits at once. The result is 7 even for the data row with
        // mask 0, where no row is visible.
        QCOMPARE(model.countIfFlag(CompareFilterFlag(127)), 7);
        QCOMPARE(model.leftBasePathInfo().path.toString(), QStringLiteral("/l"));
        QCOMPARE(model.rightBasePathInfo().path.toString(), QStringLiteral("/r"));
    }

    // Hidden rows lose their selection; widening the filter shows them unselected.
    void selectionFollowsFilter()
    {
        SynchronizeFoldersModel model(nullptr);
        model.setFilter(CompareFilterFlags::fromInt(127));
        model.setEntries(comparison());
        model.selectAll();
        QCOMPARE(model.selectedItemCount(), 7);
        // Only "Abc.txt" and "docs/" are Equal, so five of the seven selected rows are hidden and
        // lose their selection here.
        model.setFilter(CompareFilterFlag::Equal);
        QCOMPARE(model.selectedItemCount(), 2);
        model.setFilter(CompareFilterFlags::fromInt(127));
        QCOMPARE(model.selectedItemCount(), 2);
        QVERIFY(model.isItemSelected(0));
        // Row 2 is "docs/xabc.txt", of a different kind: it was hidden in between and comes back
        // unselected.
        QVERIFY(!model.isItemSelected(2));
    }

    // Changed entries come back by index, unselected and without action, in
    // their rows until the filters are set again.
    void updateEntries()
    {
        SynchronizeFoldersModel model(nullptr);
        model.setFilter(CompareFilterFlags::fromInt(127));
        model.setEntries(comparison());
        model.selectAll();
        QSignalSpy changed(&model, &SynchronizeFoldersModel::rowsChanged);

        // A copy, changed the way a finished deletion would change it. Row 6 is entry 7, and that
        // index goes along in the copy.
        SynchronizeFoldersEntry deleted = model.item(6); // left.txt
        deleted.left = PathInfo();
        deleted.state = CompareFilterFlag::None;
        deleted.action = SynchronizeAction::DeleteLeft;
        SynchronizeFoldersEntry foreign = deleted;
        // No entry has index 99, so this one must be ignored: the row count stays 7 and the signal
        // comes once.
        foreign.index = 99;
        model.updateEntries({deleted, foreign});

        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.itemCount(), 7);
        QCOMPARE(model.item(6).state, CompareFilterFlag::None);
        QCOMPARE(model.item(6).action, SynchronizeAction::None);
        QVERIFY(!model.isItemSelected(6));
        QCOMPARE(model.selectedItemCount(), 6);
        QCOMPARE(model.rowData(6).texts, (QStringList{"left.txt", "-", "", "-"}));

        // The quick filter was empty already. Setting it again still has to filter anew, and then
        // the row without a state goes, leaving 6.
        model.setQuickFilter(QString());
        QCOMPARE(model.itemCount(), 6);
        QVERIFY(!visiblePaths(model).contains(QStringLiteral("left.txt")));
    }

    void rowTexts_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("texts");

        const QString time = OB::CorePreferences::formatTimestamp(T, false);
        // The texts are relative path, left side, sign, right side. A missing side reads "-", and
        // the sign points from the newer or only item to the other.
        QTest::newRow("equal files") << 0 << QStringList{"Abc.txt", time, "=", time};
        QTest::newRow("folders") << 1 << QStringList{"docs/", "folder", "=", "folder"};
        QTest::newRow("file and link") << 2 << QStringList{"docs/xabc.txt", time, "<!>", "symlink"};
        QTest::newRow("newer left") << 3 << QStringList{"abc/new.txt", OB::CorePreferences::formatTimestamp(T + 9, false), ">", time};
        QTest::newRow("newer right") << 4 << QStringList{"old.txt", time, "<", OB::CorePreferences::formatTimestamp(T + 9, false)};
        QTest::newRow("only right") << 5 << QStringList{"right.txt", "-", "<<", time};
        QTest::newRow("only left") << 6 << QStringList{"left.txt", time, ">>", "-"};
    }

    void rowTexts()
    {
        QFETCH(int, row);
        QFETCH(QStringList, texts);

        SynchronizeFoldersModel model(nullptr);
        model.setFilter(CompareFilterFlags::fromInt(127));
        model.setEntries(comparison());
        QCOMPARE(model.rowData(row).texts, texts);
        model.setItemSelected(row, true);
        QCOMPARE(model.rowData(row).textColor,
                 QGuiApplication::palette().brush(QPalette::Current, QPalette::BrightText).color());
    }

    void columns()
    {
        SynchronizeFoldersModel model(nullptr);
        QCOMPARE(model.columnCount(), 4);
        QStringList names;
        // Asks for one column more than the model has: column 4 must answer like the last one,
        // "Right", rather than fail.
        for (int column = 0; column < 5; ++column)
            names.append(model.columnName(column));
        QCOMPARE(names, (QStringList{"Relative path", "Left", "", "Right", "Right"}));
        QCOMPARE(model.columnTextAlignment(2), Qt::AlignHCenter);
        QCOMPARE(model.columnTextAlignment(1), Qt::AlignLeft);
        QCOMPARE(model.columnWidthPlaceholder(2), QStringList{"<!>"});
        QVERIFY(model.icon(0, false, 1.0).isNull());
    }
};

OB_GUI_TEST_MAIN(TestSynchronizeFoldersModel)
#include "tst_synchronizefoldersmodel.moc"
