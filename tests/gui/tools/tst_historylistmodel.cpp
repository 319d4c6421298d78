/*
 * Checks how HistoryListModel merges the history's separate file lists into one table, newest use
 * first, and how it filters, formats and reloads that table. initFunction() creates real files and
 * restarts the session with a fixed history, and the test functions build their own models on top
 * of it. A model stays empty until load() is called, so the tests call load() before they look at
 * rows. Most comparisons go through rows(), which turns the model into short strings whose order
 * matters as much as their content.
 */
#include "core/tasks/coreobjects.h"
#include "core/services/corepreferences.h"
#include "gui/foundation/preferences.h"
#include "gui/tools/historylistmodel.h"

#include "guitestmain.h"
#include "historytesting.h"
#include "temptree.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

using OB::History;
using OB::HistoryListModel;
using OB::Test::HistoryEntry;
using OB::Test::useTime;

namespace {

// "name action" per visible row.
QStringList rows(const HistoryListModel& model)
{
    // The name comes from item() and the action from historyItem(), so a mismatch between the two
    // at the same row index would show up in the compared strings.
    QStringList result;
    for (int row = 0; row < model.itemCount(); ++row)
        result.append(model.item(row).pathInfo.path.name() + QLatin1Char(' ')
                      + HistoryListModel::actionLabel(model.historyItem(row).type));
    return result;
}

}

// Qt Test runs the private slots as tests, so helpers such as path() must stay outside that
// section. Q_OBJECT in a .cpp file also needs the .moc include at the end.
class TestHistoryListModel : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Exists only between initFunction() and cleanupFunction(); path() dereferences it without a
    // check.
    std::unique_ptr<OB::Test::TempTree> m_tree;

    QString path(const QString& name) const { return m_tree->path(name); }

protected:
    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->isValid());
        // The names serve the filter cases: notesXtxt differs from notes.txt only where the dot
        // is, and a(b).txt holds characters that are special in a regular expression.
        for (const char* name : {"tool.sh", "notes.txt", "photo.png", "report.odt", ".hidden.txt", "gone.txt",
                                 "a(b).txt", "notesXtxt"})
            QVERIFY(m_tree->makeFile(QLatin1String(name), "x"));
        // Its two uses get the latest times, 10 and 11, so the folder would head the list if
        // folder lists were let in.
        QVERIFY(m_tree->makeDir(QStringLiteral("Folder")));
        // Each list newest first, as the history keeps it; the times interleave across lists.
        const QList<HistoryEntry> entries = {
            {History::ProgramsRun, path("tool.sh"), useTime(9)},
            {History::ProgramsRun, path("notes.txt"), useTime(2)},
            {History::FilesOpened, path("notes.txt"), useTime(8)},
            {History::FilesOpened, path("gone.txt"), useTime(7)},
            {History::FilesOpened, path("report.odt"), useTime(3)},
            {History::FilesEdited, path(".hidden.txt"), useTime(6)},
            {History::FilesEdited, path("a(b).txt"), useTime(1)},
            {History::FilesViewed, path("photo.png"), useTime(5)},
            {History::FilesViewed, path("notes.txt"), useTime(4)},
            {History::FilesViewed, path("notesXtxt"), useTime(0)},
            // Folder lists are never shown.
            {History::DirsUsed, path("Folder") + QLatin1Char('/'), useTime(10)},
            {History::DirsVisited, path("Folder") + QLatin1Char('/'), useTime(11)},
        };
        QVERIFY(OB::Test::restartWithHistory(session(), entries));
        // The file has to outlast the restart and vanish only afterwards, so that the history is
        // set up with an entry whose target is then missing. Its time, 7, would put it between
        // notes.txt at 8 and .hidden.txt at 6.
        QVERIFY(m_tree->exists(QStringLiteral("gone.txt")));
        QVERIFY(QFile::remove(path("gone.txt")));
    }

    void cleanupFunction() override { m_tree.reset(); }

private slots:
    void loadListsUsesNewestFirstWithoutMissingItems()
    {
        HistoryListModel model(nullptr);
        // Construction alone reads nothing, yet the order is already set: column 2 holds the use
        // time, and descending puts the newest on top.
        QCOMPARE(model.itemCount(), 0);
        QCOMPARE(model.sortColumn(), 2);
        QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
        // Attached before load() so that the count covers the whole load, which must announce
        // itself exactly once.
        QSignalSpy changed(&model, &OB::ListModel::modelChanged);
        model.load();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rows(model), QStringList({"tool.sh Run", "notes.txt Opened", ".hidden.txt Edited",
                                           "photo.png Viewed", "notes.txt Viewed", "report.odt Opened",
                                           "notes.txt Run", "a(b).txt Edited", "notesXtxt Viewed"}));
        // notes.txt was used at 8, 4 and 2 in three lists. Each use keeps its own row and time
        // instead of being merged by path.
        QCOMPARE(model.historyItem(1).time, useTime(8));
        QVERIFY(model.item(0).pathInfo.path.isFile());
    }

    void filterNarrowsByKindAndName_data()
    {
        // Kinds are passed as plain numbers and cast to History::Type in the test; -1 selects all
        // kinds.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all kinds") << -1 << ""
                                   << QStringList{"tool.sh Run", "notes.txt Opened", ".hidden.txt Edited",
                                                  "photo.png Viewed", "notes.txt Viewed", "report.odt Opened",
                                                  "notes.txt Run", "a(b).txt Edited", "notesXtxt Viewed"};
        QTest::newRow("opened only") << 2 << "" << QStringList{"notes.txt Opened", "report.odt Opened"};
        QTest::newRow("run only") << 1 << "" << QStringList{"tool.sh Run", "notes.txt Run"};
        QTest::newRow("dot matches any character")
            << -1 << "notes.txt" << QStringList{"notes.txt Opened", "notes.txt Viewed", "notes.txt Run", "notesXtxt Viewed"};
        QTest::newRow("letter case ignored") << 4 << "PHOTO" << QStringList{"photo.png Viewed"};
        // The anchor applies to the file name, so only names that begin with r or t remain.
        QTest::newRow("expression") << -1 << "^[rt]" << QStringList{"tool.sh Run", "report.odt Opened"};
        // Both conditions must hold: notes.txt contains the text too, but none of its uses is an
        // edit.
        QTest::newRow("kind and text together") << 3 << "txt" << QStringList{".hidden.txt Edited", "a(b).txt Edited"};
        // The unclosed group is not taken as literal text, or a(b).txt would match.
        QTest::newRow("invalid expression leaves nothing") << -1 << "(" << QStringList{};
    }

    void filterNarrowsByKindAndName()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        HistoryListModel model(nullptr);
        // Set on a model that is still empty, so the first comparison shows that load() applies a
        // filter chosen earlier.
        model.setFilter(History::Type(type), text);
        // The filter survives a load.
        model.load();
        QCOMPARE(rows(model), expected);
        // Widening to all rows first makes the next call narrow a model that is already loaded,
        // the opposite order to the one above.
        model.setFilter(History::Type(-1), QString());
        model.setFilter(History::Type(type), text);
        QCOMPARE(rows(model), expected);
    }

    void folderOfTheFileIsNotMatched()
    {
        HistoryListModel model(nullptr);
        model.load();
        const QString folder = QFileInfo(m_tree->root()).fileName();
        // Every listed path contains this folder name, so a match against the full path would keep
        // all rows. Escaping makes special characters in the name count literally.
        model.setFilter(History::Type(-1), QRegularExpression::escape(folder));
        QCOMPARE(model.itemCount(), 0);
    }

    void rowShowsPathActionAndTime()
    {
        HistoryListModel model(nullptr);
        model.load();
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.columnName(0), QStringLiteral("Path"));
        QCOMPARE(model.columnName(1), QStringLiteral("Action"));
        QCOMPARE(model.columnName(2), QStringLiteral("Used"));
        QCOMPARE(model.columnTextAlignment(1), Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(HistoryListModel::actionLabel(History::DirsUsed), QString());

        const OB::RowData top = model.rowData(0);
        // The first column shows the full path, while the filter looks at the name only. The
        // expected time goes through the same formatter, so the test doesn't depend on a
        // particular date format.
        QCOMPARE(top.texts, QStringList({path("tool.sh"), QStringLiteral("Run"),
                                         OB::CorePreferences::formatDateTime(useTime(9), false)}));
        QVERIFY(!top.semitransparent);
        QCOMPARE(top.thermometerColumn, -1);
        QVERIFY(!top.time.isValid());
        QCOMPARE(model.rowData(1).alternatedBackground, OB::Preferences::hasAlternatedBackground(1));

        // The hidden file is drawn half transparent while the preference is on.
        QVERIFY(model.rowData(2).semitransparent);
        // There is no load() after the change, so rowData() has to follow the current preference
        // value.
        OB::Preferences::semitransparentHiddenItems.setValue(false);
        QVERIFY(!model.rowData(2).semitransparent);
    }

    void laterChangesWaitForTheNextLoad()
    {
        HistoryListModel model(nullptr);
        model.load();
        const int before = model.itemCount();
        // One change would add a row and the other would remove one, and the loaded model must
        // reflect neither yet.
        OB::CoreObjects::history()->addPath(OB::Path(path("report.odt")), History::FilesEdited);
        QVERIFY(QFile::remove(path("tool.sh")));
        QCOMPARE(model.itemCount(), before);
        model.load();
        // With tool.sh gone, the new use has to sort above notes.txt, opened at 8, to come first.
        QCOMPARE(rows(model).first(), QStringLiteral("report.odt Edited"));
        QVERIFY(!rows(model).contains(QStringLiteral("tool.sh Run")));
    }
};

OB_GUI_TEST_MAIN(TestHistoryListModel)

#include "tst_historylistmodel.moc"
