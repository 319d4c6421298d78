/*
 * Checks the text and tool tip of the selection summary, the free-space text for the current drive
 * and the text of the search status line. The selection tests create entries in m_tree, load that
 * folder into a DirListModel, bind the widget to the model and compare the resulting strings. The
 * entries have to exist before the model loads the folder, and the folder has to be loaded before
 * select() can look names up in it. The drive and search tests need no model: they hand the widget
 * paths, a watcher report or a status directly. Each data function feeds the test function of the
 * same name through columns fetched by name.
 */
#include "gui/dirlist/driveinfowidget.h"
#include "gui/dirlist/selectioninfowidget.h"
#include "gui/panel/searchstatuswidget.h"

#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/services/filter.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/dirlist/dirlistmodel.h"

#include "guitestmain.h"
#include "smallvolume.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QHelpEvent>
#include <QSignalSpy>
#include <QStorageInfo>

using OB::CorePreferences;
using OB::DirContentInfo;
using OB::DirListModel;
using OB::Path;
using OB::SelectionInfoWidget;

class TestStatusWidgets : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    // Files "a" (10 bytes) and "b" (20 bytes) and the folders "d" and "e".
    void makeMixedFolder(DirListModel& model)
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a"), QByteArray(10, 'x')));
        QVERIFY(m_tree->makeFile(QStringLiteral("b"), QByteArray(20, 'x')));
        QVERIFY(m_tree->makeDir(QStringLiteral("d")));
        QVERIFY(m_tree->makeDir(QStringLiteral("e")));
        QVERIFY(model.setCurrentDir(Path::fromString(m_tree->root(), true)).isOk());
    }

    static void select(DirListModel& model, const QString& names)
    {
        // Skipping empty parts makes an empty string select nothing, while "a d" gives two
        // lookups.
        for (const QString& name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int row = model.findItemByName(name);
            // A missing name stops here, before a negative row can reach selectItems().
            QVERIFY(row >= 0);
            // The range is a single row. Earlier names have to stay selected for "a b" to end up
            // as 2 of 4.
            model.selectItems(row, row, true);
        }
    }

private slots:
    // "%S" in the text stands for the formatted size.
    void selectionText_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("collected");
        QTest::addColumn<QString>("quickFilter");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");

        QTest::newRow("none") << "" << "" << "" << qint64(0) << "4 item(s)";
        // Both files have known sizes, so the sum is 10 + 20 = 30.
        QTest::newRow("files") << "a b" << "" << "" << qint64(30) << "Selected %S in 2 of 4 item(s)";
        // One folder without a collected size drops the size from the text altogether, even though
        // the 10 bytes of "a" are known. The size column goes unused in such rows because their
        // text has no "%S".
        QTest::newRow("folder without a size") << "a d" << "" << "" << qint64(0) << "Selected 2 of 4 item(s)";
        // The 10 bytes of "a" plus the 500 that selectionText() gives each collected folder.
        QTest::newRow("folder with its size") << "a d" << "d" << "" << qint64(10 + 500) << "Selected %S in 2 of 4 item(s)";
        // One collected folder is not enough: "e" has no size, so no partial sum of 500 is shown.
        QTest::newRow("one collected, one not") << "d e" << "d" << "" << qint64(0) << "Selected 2 of 4 item(s)";
        QTest::newRow("filtered") << "" << "" << "a" << qint64(0) << "1 item(s) (filtered)";
        // Both counts refer to the filtered list: the total is 1, the only name matching "a", and
        // not the 4 items of the folder.
        QTest::newRow("filtered with a selection") << "a" << "" << "a" << qint64(10) << "Selected %S in 1 of 1 item(s) (filtered)";
    }

    void selectionText()
    {
        QFETCH(QString, selected);
        QFETCH(QString, collected);
        QFETCH(QString, quickFilter);
        QFETCH(qint64, size);
        QFETCH(QString, text);

        DirListModel model(nullptr);
        makeMixedFolder(model);
        SelectionInfoWidget widget(nullptr);
        widget.setModel(&model);
        // The folder sizes are written straight into the model's items, so the test does not wait
        // for any collecting. This happens before the filter is set, while all four names are
        // listed.
        for (const QString& name : collected.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            DirContentInfo info;
            info.status = DirContentInfo::Complete;
            info.totalSize = 500;
            model.item(model.findItemByName(name)).contentInfo = info;
        }
        model.setQuickFilter(quickFilter);
        select(model, selected);
        // Refreshing by hand keeps the comparison independent of whether the changes above sent a
        // signal.
        widget.updateText();
        // The expected size goes through the same formatter as the preferences use, so the rows
        // hold plain byte counts and no unit text.
        QCOMPARE(widget.text(), QString(text).replace(QStringLiteral("%S"), CorePreferences::formatSize(size)));
    }

    void toolTip_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("dirs");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("tip");

        // With nothing in the folder the long form with both counts is kept; the short forms below
        // need exactly one kind of entry.
        QTest::newRow("empty folder") << QStringList() << QStringList() << ""
                                      << "Total: 0 item(s) (0 file(s), 0 folder(s))";
        QTest::newRow("files only") << QStringList({"a", "b"}) << QStringList() << "a"
                                    << "Selected: 1 file(s)\nTotal: 2 file(s)";
        QTest::newRow("folders only") << QStringList() << QStringList({"d", "e"}) << "d e"
                                      << "Selected: 2 folder(s)\nTotal: 2 folder(s)";
        QTest::newRow("mixed") << QStringList({"a"}) << QStringList({"d"}) << ""
                               << "Total: 2 item(s) (1 file(s), 1 folder(s))";
        // The selection comes first and is broken down on its own: "a" and "d" are one file and
        // one folder out of two files and one folder.
        QTest::newRow("mixed selection") << QStringList({"a", "b"}) << QStringList({"d"}) << "a d"
                                         << "Selected: 2 item(s) (1 file(s), 1 folder(s))\nTotal: 3 item(s) (2 file(s), 1 folder(s))";
    }

    void toolTip()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, dirs);
        QFETCH(QString, selected);
        QFETCH(QString, tip);

        for (const QString& name : files)
            QVERIFY(m_tree->makeFile(name));
        for (const QString& name : dirs)
            QVERIFY(m_tree->makeDir(name));
        DirListModel model(nullptr);
        QVERIFY(model.setCurrentDir(Path::fromString(m_tree->root(), true)).isOk());
        SelectionInfoWidget widget(nullptr);
        widget.setModel(&model);
        select(model, selected);
        // The text is asked for directly, so no hover or help event is needed.
        QCOMPARE(widget.toolTipText(), tip);
    }

    // The model's signals keep the text; a click toggles the selection; a
    // model unbound leaves the widget deaf and harmless.
    void followsTheBoundModel()
    {
        DirListModel model(nullptr);
        makeMixedFolder(model);
        SelectionInfoWidget widget(nullptr);
        // A click without a position lands in the middle of the widget, so the widget gets a
        // definite size first.
        widget.resize(400, 30);
        widget.setModel(&model);
        QTest::mouseClick(&widget, Qt::LeftButton);
        QVERIFY(model.hasAllSelected());
        // Nobody called updateText(), so this text can only have come through the bound model. No
        // size is shown because "d" and "e" have none collected.
        QVERIFY(widget.text().startsWith(QStringLiteral("Selected 4 of 4")));
        // Only the left button toggles; a right click has to leave all four items selected.
        QTest::mouseClick(&widget, Qt::RightButton);
        QVERIFY(model.hasAllSelected());

        widget.setModel(nullptr);
        model.clearSelection();
        // The stale text is the proof: the selection is already cleared, but the unbound widget no
        // longer hears of it.
        QVERIFY(widget.text().startsWith(QStringLiteral("Selected 4 of 4")));
        // The selection is empty at this point, so a click that still reached the model would
        // select everything.
        QTest::mouseClick(&widget, Qt::LeftButton);
        QVERIFY(!model.hasSelection());
    }

    // The storage is asked again only for another drive; the watcher's report
    // of the shown drive refreshes the number.
    void driveTextRefreshesOnlyForAnotherDrive()
    {
        // A second mounted volume supplies a drive root other than the one holding the test tree;
        // without a mount the test is skipped.
        OB::Test::SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        QVERIFY(m_tree->makeDir(QStringLiteral("a")));
        QVERIFY(m_tree->makeDir(QStringLiteral("b")));
        OB::DriveInfoWidget widget(nullptr);
        widget.setCurrentDir(Path::fromString(m_tree->path(QStringLiteral("a")), true));
        const Path treeRoot = widget.rootPath();
        QVERIFY(!treeRoot.isNull());
        QVERIFY(widget.text().endsWith(QStringLiteral(" free ")));

        // Any refresh would overwrite this marker, so its survival shows that moving from "a" to
        // "b" on one drive asked for nothing.
        widget.setText(QStringLiteral("marker"));
        widget.setCurrentDir(Path::fromString(m_tree->path(QStringLiteral("b")), true));
        QCOMPARE(widget.text(), QStringLiteral("marker"));

        widget.setCurrentDir(Path::fromString(volume.root(), true));
        QCOMPARE(widget.rootPath(), Path::fromString(volume.root(), true));
        // The expected number is read separately from the widget's own query, so both must see the
        // same free space.
        const qint64 free = QStorageInfo(volume.root()).bytesAvailable();
        QCOMPARE(widget.text(), QStringLiteral(" %1 free ").arg(CorePreferences::formatSize(free)));

        OB::DriveInfo other;
        other.path = treeRoot;
        other.bytesAvailable = 7;
        // The signal is emitted by hand on the shared watcher. This report names the drive of the
        // test tree while the widget shows the small volume, so the 7 bytes must not appear.
        emit OB::CoreObjects::drivesWatcher()->driveChanged(other);
        QCOMPARE(widget.text(), QStringLiteral(" %1 free ").arg(CorePreferences::formatSize(free)));
        OB::DriveInfo shown = other;
        // The same report with only the path exchanged now has to be taken over, which shows that
        // the path decides.
        shown.path = widget.rootPath();
        emit OB::CoreObjects::drivesWatcher()->driveChanged(shown);
        QCOMPARE(widget.text(), QStringLiteral(" %1 free ").arg(CorePreferences::formatSize(7)));
    }

    void searchStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("searching") << 1 << "/srv/data";
        QTest::newRow("finished") << 2 << OB::Texts::get(OB::Texts::Id::SearchFinished);
        QTest::newRow("aborted") << 3 << OB::Texts::get(OB::Texts::Id::SearchAborted);
        // A status with no text of its own leaves the label as it was, hence the "before" set by
        // the test.
        QTest::newRow("unknown") << 0 << "before";
    }

    void searchStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        OB::SearchStatusWidget widget(nullptr);
        widget.setText(QStringLiteral("before"));
        widget.updateStatus(OB::SearchStatus(status), Path::fromString(QStringLiteral("/srv/data"), true));
        QCOMPARE(widget.text(), text);
    }
};

OB_GUI_TEST_MAIN(TestStatusWidgets)
#include "tst_statuswidgets.moc"
