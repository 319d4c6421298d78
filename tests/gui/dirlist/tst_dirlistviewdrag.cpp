#include "gui/dirlist/dirlistview.h"

#include "core/tasks/transferitemstask.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/operations/operations.h"

#include "dirlisttesting.h"
#include "guitestmain.h"
#include "listviewtesting.h"
#include "modalanswerer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>
#include <QWindow>

using OB::DirListModel;
using OB::DirListView;

// Runs under Xvfb: a real drag from one view onto another, through the
// window system's drag and drop.
class TestDirListViewDrag : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private slots:
    // A source deletes its originals after a drop that reports a move: the
    // move runs here, so the source hears of a copy, and of nothing when the
    // user cancelled.
    void dropOnAnotherView_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("reported");

        QTest::newRow("answered Move") << "Move" << int(Qt::CopyAction);
        QTest::newRow("answered Copy") << "Copy" << int(Qt::CopyAction);
        QTest::newRow("cancelled") << "Cancel" << int(Qt::IgnoreAction);
    }

    void dropOnAnotherView()
    {
        QFETCH(QString, answer);
        QFETCH(int, reported);
        const bool started = answer != QLatin1String("Cancel");

        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_tree->makeDir(QStringLiteral("dst")));
        QVERIFY(m_tree->makeFile(QStringLiteral("src/a.txt"), "a"));
        // The drop question is answered; the started task is kept, not run.
        std::vector<std::unique_ptr<OB::AbstractTask>> tasks;
        OB::Operations::setTaskStarter([&tasks](OB::AbstractTask* task, QWidget*) { tasks.emplace_back(task); });
        const auto restoreStarter = qScopeGuard([] { OB::Operations::setTaskStarter({}); });
        OB::Test::ModalAnswerer answerer;
        answerer.answer(OB::Test::ModalAnswer::button(answer));

        DirListModel sourceModel(nullptr);
        DirListModel targetModel(nullptr);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* source = new DirListView(&window);
        auto* target = new DirListView(&window);
        source->setModel(&sourceModel);
        target->setModel(&targetModel);
        layout->addWidget(source);
        layout->addWidget(target);
        window.resize(800, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(source->setCurrentDir(treeDir(QStringLiteral("src"))));
        QVERIFY(target->setCurrentDir(treeDir(QStringLiteral("dst"))));

        QWindow* handle = window.windowHandle();
        const int row = sourceModel.findItemByName(QStringLiteral("a.txt"));
        const QPoint from = source->mapTo(&window, OB::Test::cellCenter(*source, row));
        const QPoint to = target->mapTo(&window, target->rect().center());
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
        const Qt::DropAction action = source->startDrag();
        pointer.stop();

        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().text, QStringLiteral("Do you want to drop \"a.txt\" to \"dst\"?"));
        QCOMPARE(tasks.size(), started ? size_t(1) : size_t(0));
        if (started) {
            const auto* task = dynamic_cast<OB::TransferItemsTask*>(tasks.front().get());
            QVERIFY(task);
            QCOMPARE(task->items().size(), 1);
            QCOMPARE(task->items().first().path.toString(), m_tree->path(QStringLiteral("src/a.txt")));
            QCOMPARE(task->target(), treeDir(QStringLiteral("dst")));
            QCOMPARE(task->isMove(), answer == QLatin1String("Move"));
        }
        QCOMPARE(int(action), reported);
        QVERIFY(QFileInfo::exists(m_tree->path(QStringLiteral("src/a.txt"))));
    }
};

OB_GUI_DISPLAY_TEST_MAIN(TestDirListViewDrag)

#include "tst_dirlistviewdrag.moc"
