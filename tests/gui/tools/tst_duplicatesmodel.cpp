/*
 * Feeds small batches of duplicate search results into a DuplicatesModel and compares its rows
 * with expected lists written as text. A result carries a bucket id, and results with the same id
 * form a group whose rows are numbered from 1. The tests follow groups through adding, sorting,
 * removal and setting aside, then check row lookup and cell texts. Each test builds its own
 * models, so rows and selection never pass from one test to the next, while the sorting preference
 * and the default locale belong to the whole process.
 */
#include "gui/tools/duplicatesmodel.h"

#include "core/paths/pathmapping.h"
#include "core/services/corepreferences.h"

#include "guitestmain.h"
#include "guitest.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSignalSpy>

using OB::DuplicatesModel;
using OB::DuplicatesResult;
using OB::DuplicatesResults;
using OB::Path;
using OB::PathInfo;

namespace {

// The false flag marks the path as a file; the folder paths further down pass true instead.
Path file(const QString& path)
{
    return Path::fromString(path, false);
}

// The equal default size makes groups tie on size, so tests that don't set one see groups ordered
// by bucket id. The mode is octal: 0100644 is a regular file with rw-r--r-- permissions.
DuplicatesResult result(const QString& path, int bucketId, qint64 size = 10)
{
    return DuplicatesResult{PathInfo(file(path), size, 0, 0100644), bucketId, {}};
}

// "path bucket index shade" per row.
QStringList rowsOf(const DuplicatesModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.itemCount(); ++row) {
        const OB::DuplicatesItem& it = model.item(row);
        // The arguments are filled in one after the other, so a path that itself contained %2
        // would be altered by the next call. Test paths must stay free of percent signs.
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(it.pathInfo.path.toString())
                    .arg(it.bucketId)
                    .arg(it.index)
                    .arg(it.shade ? 1 : 0);
    }
    return rows;
}

}

class DuplicatesModelTest : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void batchesJoinTheirGroups()
    {
        DuplicatesModel model(nullptr);
        model.addResults({result("/d/a", 1), result("/d/b", 1)});
        QCOMPARE(rowsOf(model), (QStringList{"/d/a 1 1 0", "/d/b 1 2 0"}));
        model.addResults({result("/d/c", 1)});
        QCOMPARE(rowsOf(model), (QStringList{"/d/a 1 1 0", "/d/b 1 2 0", "/d/c 1 3 0"}));
        // Bucket 0 arrives last but sorts ahead of bucket 1. The new first group gets shade 0, so
        // the three older rows flip to shade 1 while keeping their numbers.
        model.addResults({result("/e/x", 0), result("/e/y", 0)});
        QCOMPARE(rowsOf(model), (QStringList{"/e/x 0 1 0", "/e/y 0 2 0", "/d/a 1 1 1", "/d/b 1 2 1", "/d/c 1 3 1"}));
    }

    // Qt Test runs the function of the same name without _data once per row given here.
    void groupsComeInTheOrderOfTheMode_data()
    {
        QTest::addColumn<bool>("bySize");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("by size") << true << QStringList{"/big1", "/big2", "/s0", "/s1", "/t0", "/t1"};
        QTest::newRow("by id") << false << QStringList{"/s0", "/s1", "/t0", "/t1", "/big1", "/big2"};
    }

    void groupsComeInTheOrderOfTheMode()
    {
        QFETCH(bool, bySize);
        QFETCH(QStringList, paths);
        DuplicatesModel model(nullptr);
        model.setSortBySize(bySize);
        QCOMPARE(model.sortColumn(), bySize ? 2 : 0);
        QCOMPARE(model.sortOrder(), bySize ? Qt::DescendingOrder : Qt::AscendingOrder);
        model.addResults({result("/t0", 1, 10), result("/t1", 1, 10)});
        // Groups and their files arrive out of order on purpose. By size, the 99-byte bucket 2
        // leads and the tie at 10 bytes falls back to the id, so bucket 0 precedes bucket 1.
        // Within a group the path decides, which puts /big1 before /big2.
        model.addResults({result("/big2", 2, 99), result("/big1", 2, 99), result("/s1", 0, 10), result("/s0", 0, 10)});
        QStringList shown;
        for (int row = 0; row < model.itemCount(); ++row)
            shown << model.item(row).pathInfo.path.toString();
        QCOMPARE(shown, paths);
    }

    void numbersSortByValueWhenAsked_data()
    {
        QTest::addColumn<bool>("natural");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("natural") << true << QStringList{"/f2", "/f10"};
        QTest::newRow("plain") << false << QStringList{"/f10", "/f2"};
    }

    void numbersSortByValueWhenAsked()
    {
        QFETCH(bool, natural);
        QFETCH(QStringList, paths);
        OB::CorePreferences::naturalNumericSorting.setValue(natural);
        // The "C" locale's collation knows no numbers; a user's locale does.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        DuplicatesModel model(nullptr);
        model.addResults({result("/f10", 3), result("/f2", 3)});
        // The default locale is process-wide, so it goes back to C before the comparisons: a
        // failing QCOMPARE returns at once and would leave the English locale to later tests.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(model.item(0).pathInfo.path.toString(), paths.at(0));
        QCOMPARE(model.item(1).pathInfo.path.toString(), paths.at(1));
    }

    void aGroupOfOneWaitsAsideForItsNextDuplicate()
    {
        DuplicatesModel model(nullptr);
        model.addResults({result("/d/a", 1), result("/d/b", 1), result("/d/p", 2), result("/d/q", 2),
                          result("/d/r", 2)});
        model.selectAll();
        QSignalSpy changed(&model, &DuplicatesModel::rowsChanged);
        // Bucket 1 loses /d/a and has only /d/b left, which is no duplicate any more, so it leaves
        // the rows and is set aside. Bucket 2 loses its middle file and /d/r moves from number 3
        // to 2. Of five selected rows two remain, and both removals share one signal.
        model.removeItems({file("/d/a"), file("/d/q")});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rowsOf(model), (QStringList{"/d/p 2 1 1", "/d/r 2 2 1"}));
        QCOMPARE(model.selectedItemCount(), 2);
        QVERIFY(model.setAsideItems().contains(1));

        // The set-aside file comes back with the next duplicate, unselected.
        model.addResults({result("/d/c", 1)});
        QCOMPARE(rowsOf(model), (QStringList{"/d/b 1 1 0", "/d/c 1 2 0", "/d/p 2 1 1", "/d/r 2 2 1"}));
        QVERIFY(!model.isItemSelected(0));
        // The selection follows the files: /d/p and /d/r stay selected though they moved from rows
        // 0 and 1 to rows 2 and 3.
        QCOMPARE(model.selectedItemCount(), 2);
        QVERIFY(model.setAsideItems().isEmpty());
    }

    // Many paths removed at once leave what removing them one after the
    // other leaves: the rows, their numbers and marks, and the files set aside.
    void removingManyIsRemovingEachInTurn()
    {
        // The fixed seed gives the same cases on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int round = 0; round < 40; ++round) {
            DuplicatesResults results;
            QStringList files;
            for (int group = 0; group < 30; ++group) {
                const int size = 2 + int(random.bounded(3));
                for (int i = 0; i < size; ++i) {
                    // The group and file numbers make each path unique, while the folders are
                    // drawn at random. A group is therefore spread over several folders, and
                    // removing one folder can take all, some or none of it.
                    const QString path = QStringLiteral("/d%1/s%2/f%3-%4").arg(random.bounded(3)).arg(random.bounded(2)).arg(group).arg(i);
                    results.append(result(path, group));
                    files.append(path);
                }
            }
            OB::Paths removed;
            const int count = 1 + int(random.bounded(25));
            for (int i = 0; i < count; ++i) {
                // About one removal in ten is a top folder and one in ten a subfolder; the others
                // are files. The list may repeat a path or name a file whose folder is already
                // listed.
                const int kind = int(random.bounded(10));
                if (kind == 0)
                    removed.append(Path::fromString(QStringLiteral("/d%1").arg(random.bounded(3)), true));
                else if (kind == 1)
                    removed.append(Path::fromString(QStringLiteral("/d%1/s%2").arg(random.bounded(3)).arg(random.bounded(2)), true));
                else
                    removed.append(file(files.at(int(random.bounded(files.size())))));
            }
            DuplicatesModel atOnce(nullptr);
            DuplicatesModel inTurn(nullptr);
            for (DuplicatesModel* model : {&atOnce, &inTurn}) {
                model->addResults(results);
                for (int row = 0; row < model->itemCount(); row += 2)
                    model->setItemSelected(row, true);
                model->updateSelectionTotals();
            }
            atOnce.removeItems(removed);
            for (const Path& path : std::as_const(removed))
                inTurn.removeItems({path});
            // The shades follow the first row's, which each call keeps: the
            // calls in turn shade in between.
            const auto unshaded = [](QStringList rows) {
                // Cuts the space and the shade digit, so "/d/a 1 1 0" becomes "/d/a 1 1".
                for (QString& row : rows)
                    row.chop(2);
                return rows;
            };
            QCOMPARE(unshaded(rowsOf(atOnce)), unshaded(rowsOf(inTurn)));
            QCOMPARE(atOnce.selectedItemCount(), inTurn.selectedItemCount());
            QList<int> ids = atOnce.setAsideItems().keys();
            QList<int> expectedIds = inTurn.setAsideItems().keys();
            // Sorted so that the comparison doesn't depend on the order in which keys() lists the
            // ids.
            std::sort(ids.begin(), ids.end());
            std::sort(expectedIds.begin(), expectedIds.end());
            QCOMPARE(ids, expectedIds);
            for (const int id : std::as_const(ids))
                QCOMPARE(atOnce.setAsideItems().value(id).pathInfo.path, inTurn.setAsideItems().value(id).pathInfo.path);
        }
    }

    // A removed file never comes back: a folder that goes takes the file
    // its walk would set aside, and a batch that was on its way lists no
    // file removed before it arrived, nor a group of one.
    void aRemovedFileNeverComesBack()
    {
        DuplicatesModel model(nullptr);
        model.addResults({result("/d/sub/a", 1), result("/d/sub/b", 1), result("/e/x", 2), result("/d/y", 2)});
        // Taking the two files singly would set /d/sub/b aside once /d/sub/a is gone, yet the
        // folder covers both. So when /d/c arrives for bucket 1 it finds no partner and stays
        // unlisted.
        model.removeItems({Path::fromString("/d/sub", true)});
        QCOMPARE(rowsOf(model), (QStringList{"/d/y 2 1 1", "/e/x 2 2 1"}));
        QVERIFY(!model.setAsideItems().contains(1));
        model.addResults({result("/d/c", 1)});
        QCOMPARE(rowsOf(model), (QStringList{"/d/y 2 1 1", "/e/x 2 2 1"}));

        // Reported before it went, delivered after.
        model.removeItems({file("/f/late")});
        model.addResults({result("/f/late", 3), result("/f/other", 3)});
        QCOMPARE(model.itemCount(), 2);
        // /f/other was held back as a group of one, and /f/third now brings it into the rows as
        // number 1.
        model.addResults({result("/f/third", 3)});
        QCOMPARE(rowsOf(model), (QStringList{"/d/y 2 1 1", "/e/x 2 2 1", "/f/other 3 1 0", "/f/third 3 2 0"}));

        // A removal of the folder above sets aside what is left of the next group.
        model.removeItems({Path::fromString("/d", true)});
        QCOMPARE(model.setAsideItems().value(2).pathInfo.path.toString(), QStringLiteral("/e/x"));
        QCOMPARE(model.itemCount(), 2);
    }

    void renamesAndStrangersChangeNoRow()
    {
        DuplicatesModel model(nullptr);
        model.addResults({result("/d/a", 1), result("/d/b", 1)});
        OB::PathMapping mapping;
        mapping.append(file("/d/a"), file("/d/z"));
        model.renameItems(mapping);
        // Created after the rename, so it counts only the signal of the removal, which is sent
        // even though no row matches.
        QSignalSpy changed(&model, &DuplicatesModel::rowsChanged);
        model.removeItems({file("/elsewhere")});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rowsOf(model), (QStringList{"/d/a 1 1 0", "/d/b 1 2 0"}));
    }

    void findRowNamesAPlaceInAGroup()
    {
        DuplicatesModel model(nullptr);
        model.addResults({result("/d/b", 1), result("/d/c", 1)});
        QCOMPARE(model.findRow(1, 2), 1);
        QCOMPARE(model.findRow(1, 3), -1);
        QCOMPARE(model.findRow(7, 1), -1);
        // The new file sorts first and pushes /d/b to number 2, so the same lookup now gives a
        // different file.
        model.addResults({result("/d/a", 1)});
        QCOMPARE(model.findRow(1, 2), 1);
        QCOMPARE(model.item(1).pathInfo.path.toString(), QStringLiteral("/d/b"));
        // The argument is a row, not a bucket id: both calls find the ends of the group that
        // contains the given row.
        QCOMPARE(model.findBucketFirstRow(2), 0);
        QCOMPARE(model.findBucketLastRow(0), 2);
    }

    void cellsShowTheFile()
    {
        DuplicatesModel model(nullptr);
        model.addResults({result("/d/new\nline", 4, 2048), result("/d/b", 4, 2048)});
        const OB::RowData data = model.rowData(0);
        QCOMPARE(data.texts.size(), model.columnCount());
        QCOMPARE(data.texts.at(0), QStringLiteral("/d/b"));
        QCOMPARE(data.texts.at(1), QStringLiteral("1"));
        QCOMPARE(data.texts.at(2), OB::CorePreferences::formatSize(2048));
        QCOMPARE(model.columnTextAlignment(1), Qt::AlignRight);
        QCOMPARE(model.columnTextAlignment(2), Qt::AlignRight);
        QCOMPARE(model.columnTextAlignment(3), Qt::AlignLeft);
        QCOMPARE(model.columnWidthPlaceholder(1), QStringList{QStringLiteral("999")});
        // Written out: as a line break it would look like "/d/new line".
        QCOMPARE(model.rowData(1).texts.at(0), QStringLiteral("/d/new\u27E8U+000A\u27E9line"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included here,
// under a name that matches the source file.
OB_GUI_TEST_MAIN(DuplicatesModelTest)

#include "tst_duplicatesmodel.moc"
