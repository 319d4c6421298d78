#include "core/paths/filesystem.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/copymovedialog.h"
#include "gui/panel/dirlistoperations.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/tasks/taskmanager.h"

#include "archivertesthelpers.h"
#include "fakemainwindow.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "smallvolume.h"
#include "temptree.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QRandomGenerator>

#include <memory>

using OB::DirListPanel;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(size);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray contentOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Accepts the copy or move dialog that is open, with the folder it offers.
bool acceptCopyMoveDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<OB::CopyMoveDialog*>(widget); dialog && dialog->isVisible()) {
            dialog->accept();
            return true;
        }
    }
    return false;
}

}

// Requests made in the panels, from the key or the drop through the dialogs
// and the real tasks to the bytes on disk and in archives.
class TestPanelRequests : public OB::Test::GuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->makeDir(QStringLiteral("left")));
        QVERIFY(m_tree->makeDir(QStringLiteral("right")));
        OB::Preferences::askBeforeDrop.setValue(false);
        m_window = std::make_unique<OB::MainWindow>();
        m_left = std::make_unique<DirListPanel>(nullptr, nullptr);
        m_right = std::make_unique<DirListPanel>(nullptr, nullptr);
        m_left->resize(400, 300);
        m_right->resize(400, 300);
        m_left->show();
        m_right->show();
        OB::Test::FakeMainWindow::setPanels(m_left.get(), m_right.get());
        QVERIFY(m_left->listView()->goToDir(dir(QStringLiteral("left"))));
        QVERIFY(m_right->listView()->goToDir(dir(QStringLiteral("right"))));
    }

    void cleanupFunction() override
    {
        QTRY_COMPARE(OB::TaskManager::taskCount(), 0);
        m_window.reset();
        m_left.reset();
        m_right.reset();
        m_tree.reset();
    }

    Path dir(const QString& relative) const { return Path::fromString(m_tree->path(relative), true); }

    // Selects the named items of the left panel's folder.
    void select(const QStringList& names) const
    {
        OB::DirListModel* model = m_left->listModel();
        for (const QString& name : names)
            model->setItemSelected(model->findItemByName(name), true);
    }

    std::unique_ptr<OB::Test::TempTree> m_tree;
    std::unique_ptr<OB::MainWindow> m_window;
    std::unique_ptr<DirListPanel> m_left;
    std::unique_ptr<DirListPanel> m_right;

private slots:
    // The other panel lists a file copied into its folder when the copy
    // ends, not at a poll of its folder: here it polls never.
    void otherPanelListsTheCopyAtOnce()
    {
        OB::Preferences::refreshPeriod.setValue(0);
        QVERIFY(m_right->listView()->goToDir(dir(QStringLiteral("right"))));
        QVERIFY(m_tree->makeFile(QStringLiteral("left/apple.txt"), "apple"));
        QVERIFY(m_left->listView()->goToDir(dir(QStringLiteral("left"))));
        select({QStringLiteral("apple.txt")});
        m_left->operations()->copyItemsTo();
        QVERIFY(acceptCopyMoveDialog());
        QTRY_COMPARE(OB::TaskManager::taskCount(), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(contentOf(m_tree->path(QStringLiteral("right/apple.txt"))), QByteArray("apple"));
        QTRY_VERIFY(m_right->listModel()->findItemByName(QStringLiteral("apple.txt")) >= 0);
    }

    // Two names swapped in one rename: each new name holds the bytes of the
    // file that had the other one, and nothing else is left.
    void renameSwapsTwoNames()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("left/1.txt"), "first"));
        QVERIFY(m_tree->makeFile(QStringLiteral("left/2.txt"), "second, longer"));
        QVERIFY(m_left->listView()->goToDir(dir(QStringLiteral("left"))));
        select({QStringLiteral("1.txt"), QStringLiteral("2.txt")});
        // A counter that gives each item the other one's number, in the order
        // the rename takes them.
        const OB::PathInfos items = m_left->listView()->activePathInfos();
        QCOMPARE(items.size(), 2);
        const bool oneFirst = items.first().path.name() == QLatin1String("1.txt");
        ModalAnswer pattern = ModalAnswer::button(QStringLiteral("OK"));
        pattern.input = oneFirst ? QStringLiteral("[C:1:2:-1].txt") : QStringLiteral("[C:1:1:1].txt");
        ModalAnswerer answerer;
        answerer.answer(pattern);
        m_left->operations()->renameItems();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QTRY_COMPARE(OB::TaskManager::taskCount(), 0);
        // No conflict is asked: each name is freed by the other item.
        const QStringList failures = answerer.takeFailures();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QCOMPARE(contentOf(m_tree->path(QStringLiteral("left/1.txt"))), QByteArray("second, longer"));
        QCOMPARE(contentOf(m_tree->path(QStringLiteral("left/2.txt"))), QByteArray("first"));
        QCOMPARE(QDir(m_tree->path(QStringLiteral("left"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"1.txt", "2.txt"}));
    }

    // A move to another drive that fills up: what was moved whole is gone
    // from the source, what did not fit stays whole in the source, and the
    // full drive keeps no part of it.
    void moveToAFullDrive()
    {
        OB::Test::SmallVolume volume(256 * 1024);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        const QByteArray small = randomBytes(16 * 1024);
        const QByteArray big = randomBytes(1024 * 1024);
        QVERIFY(m_tree->makeFile(QStringLiteral("left/a-small.bin"), small));
        QVERIFY(m_tree->makeFile(QStringLiteral("left/b-big.bin"), big));
        QVERIFY(m_left->listView()->goToDir(dir(QStringLiteral("left"))));
        QVERIFY(m_right->listView()->goToDir(Path::fromString(volume.root(), true)));
        select({QStringLiteral("a-small.bin"), QStringLiteral("b-big.bin")});

        m_left->operations()->moveItemsTo();
        QVERIFY(acceptCopyMoveDialog());
        // The task's questions wait in the event queue until the answerer runs.
        ModalAnswerer answerer;
        // Asked first whether to go on without room for all of it.
        answerer.answer(ModalAnswer::button(QStringLiteral("Yes")));
        // Then told that the drive is full: the move stops there.
        answerer.answer(ModalAnswer::reject());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QTRY_COMPARE(OB::TaskManager::taskCount(), 0);

        QCOMPARE(contentOf(volume.path(QStringLiteral("a-small.bin"))), small);
        QVERIFY(!m_tree->exists(QStringLiteral("left/a-small.bin")));
        QCOMPARE(contentOf(m_tree->path(QStringLiteral("left/b-big.bin"))), big);
        QCOMPARE(QDir(volume.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"a-small.bin"});
    }

    // A copy into an archive shown in the other panel and a drop onto it: the
    // archiver lists both afterwards, with the bytes they came with.
    void copyAndDropIntoAnOpenArchive()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("src/inside.txt"), "inside"));
        const QString archive = m_tree->path(QStringLiteral("right/pack.zip"));
        QCOMPARE(OB::Test::runArchiver({"a", "-bd", archive, "inside.txt"}, m_tree->path(QStringLiteral("src"))), 0);
        QVERIFY(m_tree->makeFile(QStringLiteral("left/apple.txt"), "apple"));
        QVERIFY(m_tree->makeFile(QStringLiteral("left/pear.txt"), "pear, dropped"));
        QVERIFY(m_left->listView()->goToDir(dir(QStringLiteral("left"))));
        QVERIFY(m_right->listView()->goToDir(Path::archiveRoot(Path::fromString(archive, false))));

        select({QStringLiteral("apple.txt")});
        m_left->operations()->copyItemsTo();
        QVERIFY(acceptCopyMoveDialog());
        QTRY_COMPARE(OB::TaskManager::taskCount(), 0);

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(m_tree->path(QStringLiteral("left/pear.txt")))});
        OB::DirListView* view = m_right->listView();
        const QPoint at = view->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(OB::TaskManager::taskCount(), 0);

        QByteArray listing;
        QCOMPARE(OB::Test::runArchiver({"l", "-slt", archive}, m_tree->root(), &listing), 0);
        QStringList names;
        for (const QByteArray& line : listing.split('\n'))
            if (line.startsWith("Path = ") && !line.endsWith(".zip"))
                names.append(QString::fromUtf8(line.mid(7)));
        names.sort();
        QCOMPARE(names, (QStringList{"apple.txt", "inside.txt", "pear.txt"}));
        for (const auto& [name, bytes] : {std::pair{"apple.txt", QByteArray("apple")},
                                          std::pair{"pear.txt", QByteArray("pear, dropped")},
                                          std::pair{"inside.txt", QByteArray("inside")}}) {
            QByteArray extracted;
            QCOMPARE(OB::Test::runArchiver({"x", "-so", archive, QString::fromLatin1(name)}, m_tree->root(), &extracted),
                     0);
            QCOMPARE(extracted, bytes);
        }
        // The sources stay.
        QVERIFY(m_tree->exists(QStringLiteral("left/apple.txt")));
        QVERIFY(m_tree->exists(QStringLiteral("left/pear.txt")));
    }
};

OB_GUI_TEST_MAIN(TestPanelRequests)
#include "tst_panelrequests.moc"
