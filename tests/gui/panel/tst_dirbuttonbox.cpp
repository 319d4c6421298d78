/*
 * Tests the bar that shows a path as a row of buttons, one for each folder from the root or a
 * known volume down to the last. setPath() builds the buttons anew, and each carries its folder as
 * a property, which the tests read back instead of trusting the text. Clicks come out as
 * dirActivated, renames come in through the application's broadcast, and the drive watcher decides
 * where the row starts. Further tests cover the sizes and overlap of the buttons, the tool tip and
 * the right-click menu.
 */
#include "core/paths/filesystem.h"
#include "core/paths/objectutils.h"
#include "core/paths/pathmapping.h"
#include "core/services/broadcast.h"
#include "core/services/driveswatcher.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/mainactions.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/iteminfo.h"
#include "gui/foundation/preferences.h"
#include "gui/panel/dirbuttonbox.h"
#include "gui/panel/dirlistpanel.h"

#include "fakemainwindow.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "scaledchild.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>

#include <cmath>

using OB::DirButton;
using OB::DirButtonBox;
using OB::Path;
using OB::Preferences;
using OB::Test::ModalAnswer;

namespace {

// Button texts from left to right, as stored: an ampersand is doubled, and a button with an icon
// has a space in front.
QStringList texts(const DirButtonBox& box)
{
    QStringList result;
    for (const DirButton* button : box.buttons())
        result.append(button->text());
    return result;
}

Path dir(const QString& text)
{
    return Path::fromString(text, true);
}

// The folder a button stands for. The text can't tell it, as it may be a drive's name.
Path pathOf(const QWidget* button)
{
    return OB::ObjectUtils::dirPathFromObjectProperty(button);
}

}

class TestDirButtonBox : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:

    // The drive watcher knows "/" and a volume mounted at `mount`.
    static void mountVolume(const QString& mount, const QString& name)
    {
        OB::DriveInfo root;
        root.path = dir(QStringLiteral("/"));
        root.name = QStringLiteral("Root");
        root.valid = root.ready = true;
        OB::DriveInfo volume;
        volume.path = dir(mount);
        volume.name = name;
        volume.valid = volume.ready = true;
        // Hands the list over as a finished poll would, so nothing has to be mounted for real.
        OB::CoreObjects::drivesWatcher()->onDrivesRetrieved({root, volume});
    }

private slots:
    void rootAlone()
    {
        DirButtonBox box(nullptr);
        box.setPath(dir(QStringLiteral("/")));
        QCOMPARE(box.buttons().size(), 1);
        const DirButton* button = box.buttons().first();
        QCOMPARE(pathOf(button), dir(QStringLiteral("/")));
        QCOMPARE(button->text(), dir(QStringLiteral("/")).name());
        // No button stands before the first one, so it has no angle on its left.
        QVERIFY(!button->property("left-angle").toBool());
        QVERIFY(button->property("right-angle").toBool());
        QVERIFY(button->property("noMinWidth").toBool());
        // A click on the bar must not take the keyboard focus from the widget that has it.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }

    void oneButtonPerFolder()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("music/jazz")));
        const Path jazz = dir(m_tree->path(QStringLiteral("music/jazz")));
        DirButtonBox box(nullptr);
        QSignalSpy changed(&box, &DirButtonBox::pathChanged);
        box.setPath(jazz);

        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<Path>(), jazz);
        // The root counts as a folder too, so /a/b has depth 3 and gives three buttons. This holds
        // while the watcher knows no volume on the way to the tree, since the bar would start
        // there.
        QCOMPARE(box.buttons().size(), jazz.depth());
        QStringList expected;
        // Goes from the deepest folder up and prepends each name, which puts the names in the
        // order of the buttons.
        Path folder = jazz;
        for (int i = 0; i < jazz.depth(); ++i, folder = folder.parent())
            expected.prepend(folder.name());
        QCOMPARE(texts(box), expected);
        QCOMPARE(pathOf(box.buttons().last()), jazz);
        QCOMPARE(pathOf(box.buttons().first()), dir(QStringLiteral("/")));
        for (int i = 1; i < box.buttons().size(); ++i)
            QVERIFY(box.buttons().at(i)->property("left-angle").toBool());

        // Every setPath rebuilds, also for the same path.
        DirButton* const first = box.buttons().first();
        box.setPath(jazz);
        // Compares addresses without looking into the old button, which setPath() has replaced.
        QVERIFY(!box.buttons().contains(first));
        QCOMPARE(box.buttons().size(), jazz.depth());
        QCOMPARE(changed.count(), 2);
    }

    // A folder on a volume starts at the volume with its name.
    void volumeShowsDriveName()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("media/usb/photos/2024")));
        mountVolume(m_tree->path(QStringLiteral("media/usb")), QStringLiteral("Holiday Stick"));
        DirButtonBox box(nullptr);
        box.setPath(dir(m_tree->path(QStringLiteral("media/usb/photos/2024"))));
        // The folders above the mount point, among them "media", get no button.
        QCOMPARE(texts(box), (QStringList{"Holiday Stick", "photos", "2024"}));
        QCOMPARE(pathOf(box.buttons().first()), dir(m_tree->path(QStringLiteral("media/usb"))));
        QVERIFY(!box.buttons().first()->property("left-angle").toBool());

        // The root, a known drive too, keeps its own name.
        box.setPath(dir(QStringLiteral("/")));
        // mountVolume() registered "/" under the name "Root", which must not show up here.
        QCOMPARE(texts(box), QStringList{dir(QStringLiteral("/")).name()});
    }

    void archiveAndLinkIcons()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("real")));
        QVERIFY(m_tree->makeSymlink(QStringLiteral("shortcut"), m_tree->path(QStringLiteral("real"))));
        // No box.7z is created: the archive is known from the path alone, not from a file on disk.
        const Path archive = Path::archiveRoot(Path(m_tree->path(QStringLiteral("box.7z"))));
        const Path inside = archive.childDir(QStringLiteral("docs"));

        DirButtonBox box(nullptr);
        box.setPath(inside);
        // The last button is "docs", so the one before it is the archive and the third from the
        // end the folder holding it.
        const DirButton* archiveButton = box.buttons().at(box.buttons().size() - 2);
        const DirButton* docs = box.buttons().last();
        QCOMPARE(pathOf(archiveButton), archive);
        QVERIFY(!archiveButton->icon().isNull());
        // The leading space keeps the text apart from the icon; "docs", without an icon, has none.
        QCOMPARE(archiveButton->text(), QStringLiteral(" box.7z"));
        QVERIFY(docs->icon().isNull());
        QCOMPARE(docs->text(), QStringLiteral("docs"));
        QVERIFY(box.buttons().at(box.buttons().size() - 3)->icon().isNull());

        // Unlike the archive, the link exists on disk. Its target, shown next, gets no icon, so
        // the icon belongs to the link.
        box.setPath(dir(m_tree->path(QStringLiteral("shortcut"))));
        QVERIFY(!box.buttons().last()->icon().isNull());
        QCOMPARE(box.buttons().last()->text(), QStringLiteral(" shortcut"));
        box.setPath(dir(m_tree->path(QStringLiteral("real"))));
        QVERIFY(box.buttons().last()->icon().isNull());
    }

    // An ampersand is shown, not taken as a mnemonic.
    void ampersandIsLiteral()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("a&b")));
        DirButtonBox box(nullptr);
        box.setPath(dir(m_tree->path(QStringLiteral("a&b"))));
        const DirButton* button = box.buttons().last();
        // In a button's text a single ampersand would vanish and make "b" a shortcut; doubled, it
        // is drawn as one. The folder kept with the button has the name unchanged.
        QCOMPARE(button->text(), QStringLiteral("a&&b"));
        QVERIFY(button->shortcut().isEmpty());
        QCOMPARE(pathOf(button).name(), QStringLiteral("a&b"));
    }

    void geometry_data()
    {
        // The value put into the preferences, which may lie outside the usable range; the next
        // column is what the bar must make of it. 1e300 is cut to the largest allowed
        // displacement, while -1e300 and NaN become 0.
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("displacement");  // as the bar takes it
        QTest::newRow("default") << 0.35 << 0.35;
        QTest::newRow("none") << 0.0 << 0.0;
        QTest::newRow("strong") << 1.0 << 1.0;
        // Put in the store by hand: pixels from it would not fit an int.
        QTest::newRow("huge") << 1e300 << Preferences::mostAngledButtonDisplacement;
        QTest::newRow("negative") << -1e300 << 0.0;
        QTest::newRow("no number") << std::nan("") << 0.0;
    }

    // Buttons widen by their angles and overlap by d; the box is their sum.
    void geometry()
    {
        QFETCH(double, stored);
        QFETCH(double, displacement);
        Preferences::angledButtonDisplacement.setValue(stored);
        const int line = Preferences::baseLineHeight();
        // Cut to whole pixels: a line height of 24 and a displacement of 0.35 give 8.4 - 1 = 7.4,
        // so 7. A displacement of 0 gives -1, which leaves a gap of one pixel between buttons
        // instead of an overlap.
        const int d = int(line * displacement - 1.0);
        QCOMPARE(DirButtonBox::overlap(), d);

        DirButtonBox empty(nullptr);
        // The same sum as for a filled box: with no buttons, 0 - d * (0 - 1) is d. The height is
        // 0, as there is no button to give one.
        QCOMPARE(empty.sizeHint(), QSize(d, 0));

        QVERIFY(m_tree->makeDir(QStringLiteral("one/two")));
        DirButtonBox box(nullptr);
        box.setPath(dir(m_tree->path(QStringLiteral("one/two"))));
        int x = 0;
        int sum = 0;
        for (const DirButton* button : box.buttons()) {
            // The first button is angled on its right side alone, the later ones on both.
            const int angles = button->property("left-angle").toBool() ? 2 : 1;
            // Names the base class to get past the button's own sizeHint(), which already includes
            // the angles.
            const int plain = button->OB::LinePushButton::sizeHint().width();
            // With a line height of 24 and a displacement of 0.35, two angles add 24 * 0.7 * 0.65
            // = 10.92, so a plain width of 60 becomes 70; one angle adds 5.46 and gives 65. The
            // fraction is cut after adding, not before.
            const int expected = int(plain + line * (angles * displacement) * 0.65);
            QCOMPARE(button->sizeHint().width(), expected);
            QCOMPARE(button->sizeHint().height(), Preferences::baseWidgetHeight());
            QCOMPARE(button->geometry(), QRect(x, 0, expected, button->sizeHint().height()));
            // The next button starts d pixels before this one ends.
            x += expected - d;
            sum += expected;
        }
        const int n = int(box.buttons().size());
        // n buttons overlap n - 1 times: widths of 65, 70 and 70 with d = 7 make 205 - 14 = 191.
        QCOMPARE(box.sizeHint(), QSize(sum - d * (n - 1), Preferences::baseWidgetHeight()));
        // The box takes this size in setPath() already, without being shown or put in a layout.
        QCOMPARE(box.size(), box.sizeHint());
    }

    void clickGoesThere()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("one/two")));
        DirButtonBox box(nullptr);
        box.setPath(dir(m_tree->path(QStringLiteral("one/two"))));
        box.show();
        QSignalSpy activated(&box, &DirButtonBox::dirActivated);
        DirButton* one = box.buttons().at(box.buttons().size() - 2);
        // Clicks the middle, away from the edges where neighbouring buttons overlap.
        QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(one->width() / 2, one->height() / 2));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).value<Path>(), dir(m_tree->path(QStringLiteral("one"))));
    }

    // The panel changes folder from the click, which rebuilds the buttons
    // under the clicked one.
    void clickThatRebuilds()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("one/two")));
        DirButtonBox box(nullptr);
        box.setPath(dir(m_tree->path(QStringLiteral("one/two"))));
        box.show();
        // A direct connection, so setPath() runs while the clicked button is still handling its
        // mouse event. That button must outlive the call, although it is being replaced.
        connect(&box, &DirButtonBox::dirActivated, &box, &DirButtonBox::setPath);
        DirButton* one = box.buttons().at(box.buttons().size() - 2);
        QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(one->width() / 2, one->height() / 2));
        QCOMPARE(box.path(), dir(m_tree->path(QStringLiteral("one"))));
        QCOMPARE(box.buttons().last()->text(), QStringLiteral("one"));
        // Carries out the pending deletions first, so that replaced buttons waiting for theirs are
        // not counted. After that the box must have no buttons as children but the current ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(box.findChildren<DirButton*>().size(), box.buttons().size());
    }

    void activeSurvivesRebuild()
    {
        DirButtonBox box(nullptr);
        box.setPath(dir(m_tree->root()));
        box.setActive(true);
        // The active state is shown by making the buttons default buttons. Those built by the next
        // setPath() have to get it too, without another setActive().
        for (const DirButton* button : box.buttons())
            QVERIFY(button->isDefault());
        box.setPath(dir(QStringLiteral("/")));
        QVERIFY(box.buttons().first()->isDefault());
        box.setActive(false);
        QVERIFY(!box.buttons().first()->isDefault());
    }

    void renames_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // The folder shown afterwards, or empty if the bar must stay as it is. Renaming "music" to
        // "songs" moves the shown music/jazz to songs/jazz, while a sibling or a folder below
        // leaves it alone.
        QTest::addColumn<QString>("shown");
        QTest::newRow("the folder itself") << "music/jazz" << "music/blues" << "music/blues";
        QTest::newRow("a folder above") << "music" << "songs" << "songs/jazz";
        QTest::newRow("a sibling") << "music/rock" << "music/pop" << "";
        QTest::newRow("a folder below") << "music/jazz/live" << "music/jazz/studio" << "";
    }

    // Only a rename on the shown path rebuilds the buttons.
    void renames()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, shown);

        // None of these folders is created, so the bar has to work out the new path from the
        // mapping alone.
        const Path jazz = dir(m_tree->path(QStringLiteral("music/jazz")));
        DirButtonBox box(nullptr);
        box.setPath(jazz);
        // Turns null when the button is deleted, which must not have happened if the rename lies
        // off the shown path.
        const QPointer<DirButton> last = box.buttons().last();
        // Made after the first setPath(), so that its signal is not counted.
        QSignalSpy changed(&box, &DirButtonBox::pathChanged);

        OB::PathMapping mapping;
        mapping.append(dir(m_tree->path(from)), dir(m_tree->path(to)));
        emit OB::CoreObjects::broadcast()->itemsRenamed(mapping);

        if (shown.isEmpty()) {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(box.path(), jazz);
            QVERIFY(!last.isNull());
        } else {
            const Path expected = dir(m_tree->path(shown));
            QCOMPARE(changed.count(), 1);
            QCOMPARE(box.path(), expected);
            QCOMPARE(pathOf(box.buttons().last()), expected);
            QCOMPARE(box.buttons().last()->text(), expected.name());
        }
    }

    void toolTipShowsTheFolder()
    {
        QWidget window;
        auto* box = new DirButtonBox(&window);
        box->setPath(dir(m_tree->root()));
        window.show();
        DirButton* button = box->buttons().last();
        const QPoint global = button->mapToGlobal(QPoint(3, 3));
        // Sent by hand, which spares the test a real pointer resting on the button.
        QHelpEvent event(QEvent::ToolTip, QPoint(3, 3), global);
        QVERIFY(QApplication::sendEvent(button, &event));

        // The expected text is built from the folder with empty content information, so the tool
        // tip must not wait for or show counts of the folder's content.
        const Path folder = dir(m_tree->root());
        QCOMPARE(QToolTip::text(),
                 OB::ItemInfo(folder, OB::FileSystem::getPathInfo(folder), OB::DirContentInfo(), false).toHtml());
        // The tool tip belongs to the whole application and would otherwise stay up into the next
        // test.
        QToolTip::hideText();
    }

    void menu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("function");
        QTest::newRow("Go to") << "Go to" << QString();
        QTest::newRow("Copy path") << "Copy path" << "clipboard";
    }

    // A right click on a button, also in the inactive panel's bar, acts on
    // its folder; "Go to" goes through the main window to the active panel, which shows the folder.
    void menu()
    {
        QFETCH(QString, entry);
        QFETCH(QString, function);

        OB::MainWindow mainWindow;
        auto* active = new OB::DirListPanel(mainWindow.mainActions(), &mainWindow);
        // The active panel is registered apart from the bar, which belongs to the window directly.
        // "Go to" must therefore find the panel by way of the main window.
        OB::Test::FakeMainWindow::setPanels(nullptr, active);
        OB::Test::FakeMainWindow::setActivePanel(active);
        QVERIFY(m_tree->makeDir(QStringLiteral("one/two")));
        auto* box = new DirButtonBox(&mainWindow);
        box->setPath(dir(m_tree->path(QStringLiteral("one/two"))));
        mainWindow.show();

        OB::Test::ModalAnswerer answerer;
        // Has to be set up before the event is sent, since an open menu may hold up sendEvent()
        // until it is answered.
        answerer.answer(ModalAnswer::entry(entry));
        DirButton* one = box->buttons().at(box->buttons().size() - 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), one->mapToGlobal(QPoint(3, 3)));
        QVERIFY(QApplication::sendEvent(one, &event));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().first().buttons, (QStringList{"Go to", "Copy path", "Properties"}));

        const Path oneDir = dir(m_tree->path(QStringLiteral("one")));
        if (function.isEmpty()) {
            // Waits for the folder, as the panel may change to it after the menu has closed.
            QTRY_COMPARE(active->currentDir(), oneDir);
            return;
        }
        QCOMPARE(function, QStringLiteral("clipboard"));
        // A folder is copied with a slash at its end.
        QCOMPARE(QGuiApplication::clipboard()->text(), m_tree->path(QStringLiteral("one")) + QLatin1Char('/'));
    }

    void menuProperties()
    {
        QWidget window;
        auto* box = new DirButtonBox(&window);
        box->setPath(dir(m_tree->root()));
        window.show();

        OB::Test::ModalAnswerer answerer;
        // The answers are used in this order: the first picks the menu entry, the second closes
        // the dialog which that entry opens.
        answerer.answer(ModalAnswer::entry(QStringLiteral("Properties")));
        answerer.answer(ModalAnswer::reject());
        box->openContextMenu(dir(m_tree->root()));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().at(1).className, QStringLiteral("OB::ItemPropertiesDialog"));
    }

    // --- Look ---

    void look_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void look()
    {
        OB_TAKE_LOOK();
        QVERIFY(m_tree->makeDir(QStringLiteral("projects/a&b/reports")));
        // Brings the special cases together in one picture: a doubled ampersand, an archive with
        // its icon and a folder inside the archive. The zip file itself is not created.
        const Path archive = Path::archiveRoot(Path(m_tree->path(QStringLiteral("projects/a&b/reports/q3.zip"))));

        QWidget window;
        auto* box = new DirButtonBox(&window);
        box->setPath(archive.childDir(QStringLiteral("charts")));
        box->setActive(true);
        // The window has no layout, so it is fitted to the bar by hand.
        window.resize(box->sizeHint());
        window.show();
        QApplication::processEvents();

        const QPixmap picture = window.grab();
        // Makes sure that the scale of the look took effect, since a picture at another scale
        // would show nothing about it.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("dirbuttons"), look));

        // Each button's text fits inside it, angles and icon included.
        for (const DirButton* button : box->buttons()) {
            // Measures the text as it is drawn: with this flag "a&&b" counts as "a&b".
            const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
            QVERIFY2(button->width() > text, qPrintable(button->text()));
            QCOMPARE(button->height(), Preferences::baseWidgetHeight());
        }
    }
};

OB_GUI_TEST_MAIN(TestDirButtonBox)
#include "tst_dirbuttonbox.moc"
