#include "gui/dirlist/dirlistview.h"

#include "core/paths/filenamecodec.h"
#include "core/tasks/transferitemstask.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/operations/operations.h"
#include "gui/panel/dirlistoperations.h"
#include "gui/tasks/taskmanager.h"

#include "dirlisttesting.h"
#include "guitestmain.h"
#include "listviewtesting.h"
#include "modalanswerer.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <sys/stat.h>

using OB::DirListModel;
using OB::DirListView;

namespace {

// A window with two views side by side, shown.
struct TwoViews
{
    TwoViews()
    {
        auto* layout = new QHBoxLayout(&window);
        source->setModel(&sourceModel);
        target->setModel(&targetModel);
        // Drops are carried out as in a panel.
        for (DirListView* view : {source, target})
            new OB::DirListOperations(view);
        layout->addWidget(source);
        layout->addWidget(target);
        window.resize(800, 400);
        window.show();
    }

    DirListModel sourceModel{nullptr};
    DirListModel targetModel{nullptr};
    QWidget window;
    DirListView* source = new DirListView(&window);
    DirListView* target = new DirListView(&window);
};

}

// Runs under Xvfb: a real drag from one view onto another, through the
// window system's drag and drop.
class TestDirListViewDrag : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    // Drags the row of the source view onto the middle of the target view;
    // what the drag reports.
    Qt::DropAction drag(TwoViews& views, int row)
    {
        QWidget& window = views.window;
        DirListView& source = *views.source;
        const QPoint from = source.mapTo(&window, OB::Test::cellCenter(source, row));
        const QPoint to = views.target->mapTo(&window, views.target->rect().center());
        QWindow* handle = window.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);

        // The drag runs a loop of its own: the pointer crosses to the other
        // view and lets go from inside it.
        int step = 0;
        QTimer pointer;
        pointer.setInterval(20);
        connect(&pointer, &QTimer::timeout, this, [&] {
            const QPoint at = to + QPoint(step * 4, 0);
            if (++step < 5) {
                QTest::mouseMove(handle, at);
            } else {
                pointer.stop();
                QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at);
            }
        });
        pointer.start();
        const Qt::DropAction action = source.startDrag();
        pointer.stop();
        return action;
    }

private slots:
    // A source deletes its originals after a drop that reports a move: the
    // move runs here, so the source hears of a copy, and of nothing when the
    // user cancelled.
    void dropOnAnotherView_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("reported");
        QTest::addColumn<QByteArray>("name");

        QTest::newRow("answered Move") << "Move" << int(Qt::CopyAction) << QByteArray("a.txt");
        QTest::newRow("answered Copy") << "Copy" << int(Qt::CopyAction) << QByteArray("a.txt");
        QTest::newRow("cancelled") << "Cancel" << int(Qt::IgnoreAction) << QByteArray("a.txt");
        // The drag names the bytes, not its twin of replacement characters.
        QTest::newRow("a name that is not UTF-8, beside its twin")
            << "Copy" << int(Qt::CopyAction) << QByteArray("bad\xff.txt");
    }

    void dropOnAnotherView()
    {
        QFETCH(QString, answer);
        QFETCH(int, reported);
        QFETCH(QByteArray, name);
        const bool started = answer != QLatin1String("Cancel");

        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_tree->makeDir(QStringLiteral("dst")));
        QVERIFY(m_tree->makeFileRaw("src/" + name, "a"));
        const QByteArray twin = OB::FileNameCodec::validText(OB::FileNameCodec::decode(name)).toUtf8();
        if (twin != name)
            QVERIFY(m_tree->makeFileRaw("src/" + twin, "twin"));
        const QString path = OB::FileNameCodec::decode(m_tree->rawPath("src/" + name));
        const QString shownName = OB::FileNameCodec::displayText(OB::FileNameCodec::decode(name));
        // The drop question is answered; the started task is kept, not run.
        std::vector<std::unique_ptr<OB::AbstractTask>> tasks;
        OB::Operations::setTaskStarter([&tasks](OB::AbstractTask* task, QWidget*) { tasks.emplace_back(task); });
        const auto restoreStarter = qScopeGuard([] { OB::Operations::setTaskStarter({}); });
        OB::Test::ModalAnswerer answerer;
        answerer.answer(OB::Test::ModalAnswer::button(answer));

        TwoViews views;
        QVERIFY(QTest::qWaitForWindowExposed(&views.window));
        QVERIFY(views.source->setCurrentDir(treeDir(QStringLiteral("src"))));
        QVERIFY(views.target->setCurrentDir(treeDir(QStringLiteral("dst"))));

        const Qt::DropAction action = drag(views, views.sourceModel.findItemByName(OB::FileNameCodec::decode(name)));

        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().text, QStringLiteral("Do you want to drop \"%1\" to \"dst\"?").arg(shownName));
        QCOMPARE(tasks.size(), started ? size_t(1) : size_t(0));
        if (started) {
            const auto* task = dynamic_cast<OB::TransferItemsTask*>(tasks.front().get());
            QVERIFY(task);
            QCOMPARE(task->items().size(), 1);
            QCOMPARE(task->items().first().path.toString(), path);
            QCOMPARE(task->target(), treeDir(QStringLiteral("dst")));
            QCOMPARE(task->isMove(), answer == QLatin1String("Move"));
        }
        QCOMPARE(int(action), reported);
        struct stat status {};
        QCOMPARE(::lstat(m_tree->rawPath("src/" + name).constData(), &status), 0);
    }

    // Run to the end: the drop's own task moves the files, the bytes arrive
    // whole in the target and leave the source, and nothing is moved twice.
    void dragBetweenPanelsRunsToTheEnd()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("dst")));
        QVERIFY(m_tree->makeFile(QStringLiteral("src/a.txt"), "apple"));
        QVERIFY(m_tree->makeFile(QStringLiteral("src/b.txt"), "banana"));
        QVERIFY(m_tree->makeFile(QStringLiteral("src/kept.txt"), "kept"));
        OB::MainWindow mainWindow;  // its task manager runs the drop's task
        OB::Test::ModalAnswerer answerer;
        answerer.answer(OB::Test::ModalAnswer::button(QStringLiteral("Move")));

        TwoViews views;
        QVERIFY(QTest::qWaitForWindowExposed(&views.window));
        QVERIFY(views.source->setCurrentDir(treeDir(QStringLiteral("src"))));
        QVERIFY(views.target->setCurrentDir(treeDir(QStringLiteral("dst"))));
        const int a = views.sourceModel.findItemByName(QStringLiteral("a.txt"));
        views.sourceModel.setItemSelected(a, true);
        views.sourceModel.setItemSelected(views.sourceModel.findItemByName(QStringLiteral("b.txt")), true);

        drag(views, a);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QTRY_COMPARE(OB::TaskManager::taskCount(), 0);
        QCOMPARE(m_tree->read(QStringLiteral("dst/a.txt")), QByteArray("apple"));
        QCOMPARE(m_tree->read(QStringLiteral("dst/b.txt")), QByteArray("banana"));
        QVERIFY(!m_tree->exists(QStringLiteral("src/a.txt")));
        QVERIFY(!m_tree->exists(QStringLiteral("src/b.txt")));
        QCOMPARE(m_tree->read(QStringLiteral("src/kept.txt")), QByteArray("kept"));
        QCOMPARE(QDir(m_tree->path(QStringLiteral("dst"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"a.txt", "b.txt"}));
    }
};

OB_GUI_DISPLAY_TEST_MAIN(TestDirListViewDrag)

#include "tst_dirlistviewdrag.moc"
