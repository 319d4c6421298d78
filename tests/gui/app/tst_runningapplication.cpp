#include "core/services/bookmarks.h"
#include "core/services/filter.h"
#include "core/services/predefinedfilters.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/application.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/panel/dirbuttonbox.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/panel/placestoolbar.h"
#include "gui/panel/tabbutton.h"

#include "bookmarkstesting.h"
#include "guitest.h"
#include "modalanswerer.h"
#include "temptree.h"
#include "testprogram.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTest>

#include <memory>

using OB::DirListPanel;
using OB::Path;

namespace {

// The Home bookmark and its key, as a first start makes them.
const QKeySequence homeKey(Qt::ALT | Qt::Key_H);
const QKeySequence foldersFilterKey(Qt::CTRL | Qt::ALT | Qt::Key_1);

// What the store holds before the services start: a returning user who
// checks for updates by hand, so the start opens no introduction and sends
// no request.
void prepareReturningUser()
{
    QSettings settings;
    settings.setValue(QStringLiteral("Application/Uuid"), QStringLiteral("0f8c1d2e-3a4b-4c5d-8e9f-a0b1c2d3e4f5"));
    settings.setValue(QStringLiteral("Preferences/ApplicationUpdatePolicy"), -1);
    settings.sync();
}

}

// The program's own application object with every service its start makes
// (OB::Application::initialize), and a started main window on a real
// display, driven with the mouse and the keys as a person drives it. The
// services live as long as the process, as in the program; each function
// starts a main window of its own.
class tst_RunningApplication : public QObject
{
    Q_OBJECT

    std::unique_ptr<OB::Test::TempTree> m_tree;
    std::unique_ptr<OB::MainWindow> m_window;
    // Closes at once any window a test did not expect, instead of waiting.
    std::unique_ptr<OB::Test::ModalAnswerer> m_answerer;

    Path dir(const QString& relative) const { return Path::fromString(m_tree->path(relative), true); }
    DirListPanel* left() const { return m_window->leftPanel(); }
    DirListPanel* right() const { return m_window->rightPanel(); }

    OB::PlacesToolButton* place(const QString& text) const
    {
        for (OB::PlacesToolButton* button : m_window->findChild<OB::PlacesToolBar*>()->buttons()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Pressed on the button, moved past the drag distance, across to the
    // target and let go there. Until the release every event goes to the
    // pressed button, as the window system's grab of the pointer sends them.
    static void drag(QAbstractButton* button, QWidget* target, const QPoint& at)
    {
        const QPoint from = button->rect().center();
        const QPoint to = button->mapFromGlobal(target->mapToGlobal(at));
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(button, from + QPoint(QApplication::startDragDistance() + 1, 0));
        QTest::mouseMove(button, to);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, to);
    }

    static int rowOf(const DirListPanel* panel, const QString& name)
    {
        const OB::DirListModel* model = panel->listModel();
        for (int row = 0; row < model->itemCount(); ++row) {
            if (model->item(row).pathInfo.path.name() == name)
                return row;
        }
        return -1;
    }

private slots:
    void init()
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        for (const char* folder : {"left/deep", "right", "tabbed", "files/inner"})
            QVERIFY(m_tree->makeDir(QLatin1String(folder)));
        QVERIFY(m_tree->makeFile(QStringLiteral("files/notes.txt"), "notes"));

        // One bookmark "Files", on this function's folder.
        OB::Bookmarks* bookmarks = OB::CoreObjects::bookmarks();
        for (const OB::Bookmark& bookmark : QList<OB::Bookmark>(bookmarks->items())) {
            if (bookmark.name == QLatin1String("Files"))
                bookmarks->remove(bookmark.path);
        }
        bookmarks->addBookmark(OB::Test::makeBookmark(QStringLiteral("Files"), m_tree->path(QStringLiteral("files"))));

        QSettings* settings = OB::CoreObjects::settings();
        settings->setValue(QStringLiteral("LeftPath"), m_tree->path(QStringLiteral("left/deep")));
        settings->setValue(QStringLiteral("RightPath"), m_tree->path(QStringLiteral("right")));
        settings->setValue(QStringLiteral("ActivePanel"), QStringLiteral("Left"));
        settings->setValue(QStringLiteral("TabPaths"), QStringList{m_tree->path(QStringLiteral("tabbed"))});

        m_answerer = std::make_unique<OB::Test::ModalAnswerer>();
        m_window = std::make_unique<OB::MainWindow>();
        m_window->resize(1100, 700);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->start();
        QTRY_COMPARE(m_window->activePanel(), left());
        QCOMPARE(left()->currentDir(), dir(QStringLiteral("left/deep")));
        QCOMPARE(right()->currentDir(), dir(QStringLiteral("right")));
    }

    void cleanup()
    {
        const bool unasked = m_answerer->isDone();
        for (const OB::Test::SeenModal& seen : m_answerer->seen())
            qWarning() << "shown:" << seen.className << seen.title << seen.text;
        m_answerer.reset();
        m_window.reset();
        m_tree.reset();
        // No question was asked on the way.
        QVERIFY(unasked);
    }

    // Dropped on the other panel, a path button sends that panel to its
    // folder and makes it the active one; the panel it came from stays.
    void dragOntoTheOtherPanel_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder button") << "folder button" << "left/deep";
        QTest::newRow("tab button") << "tab button" << "tabbed";
        QTest::newRow("bookmark button") << "bookmark button" << "files";
    }

    void dragOntoTheOtherPanel()
    {
        QFETCH(QString, source);
        QFETCH(QString, folder);
        QAbstractButton* button = nullptr;
        if (source == QLatin1String("folder button"))
            button = left()->dirButtonBox()->buttons().constLast();
        else if (source == QLatin1String("tab button"))
            button = m_window->findChild<OB::TabButton*>();
        else
            button = place(QStringLiteral("Files"));
        QVERIFY(button && button->isVisible());

        drag(button, right()->listView(), right()->listView()->rect().center());

        QTRY_COMPARE(right()->currentDir(), dir(folder));
        QCOMPARE(left()->currentDir(), dir(QStringLiteral("left/deep")));
        QTRY_COMPARE(m_window->activePanel(), right());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Ombrix - ") + dir(folder).toNativePath());
    }

    // A bookmark let go over the left half of another goes before it.
    void reorderBookmarksByDrag()
    {
        QStringList expected = OB::Test::bookmarkNames();
        QVERIFY(expected.contains(QStringLiteral("Home")));
        expected.removeOne(QStringLiteral("Files"));
        expected.insert(int(expected.indexOf(QStringLiteral("Home"))), QStringLiteral("Files"));
        OB::PlacesToolButton* home = place(QStringLiteral("Home"));
        QVERIFY(home);

        drag(place(QStringLiteral("Files")), home, QPoint(2, home->height() / 2));

        QTRY_COMPARE(OB::Test::bookmarkNames(), expected);
        QCOMPARE(right()->currentDir(), dir(QStringLiteral("right")));
    }

    // The Home bookmark's Alt+H, which the Help menu's title shares, sends
    // the active panel home; a predefined filter's key leaves its list only
    // what that filter passes.
    void bookmarkAndFilterKeys()
    {
        const OB::Bookmark home = OB::CoreObjects::bookmarks()->findByName(QStringLiteral("Home"), Qt::CaseSensitive);
        QCOMPARE(home.shortcut, homeKey);
        QTest::keyClick(left()->listView(), Qt::Key_H, Qt::AltModifier);
        QTRY_COMPARE(left()->currentDir(), Path::fromString(QDir::homePath(), true));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(right()->currentDir(), dir(QStringLiteral("right")));

        OB::PredefinedFilters* filters = OB::CoreObjects::predefinedFilters();
        int index = 0;
        while (index < filters->count() && filters->filter(index).name() != QLatin1String("Folders"))
            ++index;
        QVERIFY(index < filters->count());
        OB::PredefinedFilter folders = filters->filter(index);
        folders.shortcut = foldersFilterKey;
        filters->setFilter(index, folders);
        QVERIFY(left()->listView()->goToDir(dir(QStringLiteral("files"))));
        QVERIFY(rowOf(left(), QStringLiteral("notes.txt")) >= 0);

        QTest::keyClick(left()->listView(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);

        QCOMPARE(left()->listModel()->filter(), OB::Filter({}, {}, {QStringLiteral("Folders")}));
        QCOMPARE(rowOf(left(), QStringLiteral("notes.txt")), -1);
        QVERIFY(rowOf(left(), QStringLiteral("inner")) >= 0);
        QCOMPARE(left()->currentDir(), dir(QStringLiteral("files")));
    }
};

// The program's start up to its first window: the private environment, the
// application object, the stored state of a returning user, then the
// services as the program makes them.
#define OB_RUNNING_APPLICATION_DISPLAY_TEST_MAIN(TestClass)                                        \
    namespace {                                                                                    \
    int run##TestClass(int argc, char** argv)                                                      \
    {                                                                                              \
        OB::Test::prepareGuiEnvironment();                                                         \
        OB::Application application(argc, argv);                                                   \
        if (!OB::Test::checkDisplay())                                                             \
            return 1;                                                                              \
        OB::Test::prepareGuiApplication();                                                         \
        QCoreApplication::setApplicationVersion(QStringLiteral("0.9.9.15"));                       \
        prepareReturningUser();                                                                    \
        application.initialize();                                                                  \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    [[maybe_unused]] const bool registered##TestClass =                                            \
        OB::Test::registerTestClass(__FILE__, &run##TestClass, &OB::Test::runRequestedGuiPiece);      \
    }
OB_RUNNING_APPLICATION_DISPLAY_TEST_MAIN(tst_RunningApplication)

#include "tst_runningapplication.moc"
