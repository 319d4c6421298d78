/*
 * Checks the image viewer window as a whole: paging through a list, the slideshow, file operations
 * on the shown image, full screen and changes made on disk. The tests find actions, labels and
 * dialogs by object name or type and work them as a user would. A paging step moves the index at
 * once, but the picture loads only when control returns to the event loop, so settle() comes
 * before a look at what is shown. Preferences are set before the window is made, or followed by an
 * explicit changed(). File tasks run for real under RealTasks, while a ModalAnswerer deals with
 * message boxes.
 */
#include "gui/viewers/imageviewerwindow.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"
#include "core/services/command.h"
#include "core/services/commands.h"
#include "gui/app/application.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/toolbar.h"
#include "gui/operations/copymovedialog.h"
#include "gui/operations/pathlineedit.h"
#include "gui/operations/renameitemdialog.h"
#include "gui/preferences/imageviewerpreferences.h"
#include "gui/preferences/imageviewerpreferencespage.h"
#include "gui/tasks/taskmanager.h"
#include "gui/viewers/deleteimagedialog.h"
#include "gui/viewers/imageview.h"

#include "archivertesthelpers.h"
#include "commandrecorder.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "timerclock.h"
#include "treeguitest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

using OB::ImageViewerPreferences;
using OB::ImageViewerWindow;
using OB::Path;
using OB::Paths;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

ImageViewerPreferences* preferences()
{
    return OB::Application::imageViewerPreferences();
}

QAction* action(const ImageViewerWindow& window, const char* name)
{
    // The object name is the link to the window: an action renamed there must be renamed in the
    // tests too, as an unknown name gives null.
    return window.findChild<QAction*>(QLatin1String(name));
}

QString labelText(const ImageViewerWindow& window, const char* name)
{
    const QLabel* label = window.findChild<QLabel*>(QLatin1String(name));
    // A missing label gives a text that no expected value equals, so the comparison fails and
    // prints it, instead of reading through a null pointer.
    return label ? label->text() : QStringLiteral("<none>");
}

// A key as the window gets it once no shortcut took it.
void sendKey(ImageViewerWindow& window, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode)
{
    // Sent straight to the window, the event passes by Qt's shortcut handling, so an action with
    // the same key does not run. The event carries no text, only the key, the modifiers and the
    // native scan code.
    QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0);
    QCoreApplication::sendEvent(&window, &event);
}

void sendWheel(QWidget* widget, int angle)
{
    // One notch is 120 units, so 360 stands for three notches in a single event and 60 for half a
    // notch. A positive angle pages backwards in the viewer.
    const QPointF position(10, 10);
    QWheelEvent event(position, widget->mapToGlobal(position), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

// Runs the started tasks for real.
struct RealTasks
{
    // Declared before the manager and so destroyed after it: the manager is given this widget by
    // pointer, and the widget must outlive it.
    QWidget area;
    std::unique_ptr<OB::TaskManager> manager;
    RealTasks()
    {
        // The area owns the layout. It is put in place first, so that the manager gets an area
        // that already has one.
        new QHBoxLayout(&area);
        manager = std::make_unique<OB::TaskManager>(&area, nullptr);
    }
    // Succeeds at once when no task is counted, so the task must have been started before the
    // call. Otherwise it keeps the event loop running for up to 30 seconds, which lets the window
    // react in the meantime.
    static bool waitUntilDone() { return QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000); }
};

QByteArray contentOf(const QString& file)
{
    QFile f(file);
    // An unreadable file and an empty one both give an empty array, so a comparison says something
    // only against content known not to be empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The window's open dialog of that kind, accepted with its default button.
template <class T>
bool acceptDialog(const QWidget& window)
{
    // Takes the first child of that type. A closed dialog of the same type that still awaits its
    // deletion could be found instead, so a test that opens a second one waits until the first is
    // gone.
    auto* dialog = window.findChild<T*>();
    if (!dialog || !dialog->isVisible())
        return false;
    for (QPushButton* button : dialog->template findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            // The click may close the dialog and run whatever acceptance starts, so nothing of the
            // dialog or its buttons is used afterwards.
            button->click();
            return true;
        }
    }
    // A dialog without a default button counts as a failure, so a test cannot go on as if it had
    // been accepted.
    return false;
}

// Lets the deferred load run.
void settle()
{
    // Calls queued for later are delivered first, then the events that are pending by now, among
    // them those which the queued calls gave rise to.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}

class ImageViewerWindowTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    Path image(const QString& name, QSize size = QSize(40, 30), const QColor& colour = Qt::red)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        // The format is fixed and does not follow the suffix, so a file named a.jpg holds PNG data
        // here too. A folder in the name must exist already, otherwise the save fails and the path
        // is null.
        return picture.save(m_tree->path(name), "PNG") ? Path::fromString(m_tree->path(name), false) : Path();
    }

    Paths images(const QStringList& names)
    {
        Paths paths;
        // Writes the files as well as naming them, and keeps the given order, so an unsorted
        // window can be compared with the returned list directly.
        for (const QString& name : names)
            paths.append(image(name));
        return paths;
    }

    std::unique_ptr<ImageViewerWindow> makeWindow()
    {
        auto window = std::make_unique<ImageViewerWindow>();
        // The size matters to the zoom: a picture of 150 x 150 fits at 1:1, while one of 1000 x
        // 1000 has to be fitted.
        window->resize(600, 400);
        window->show();
        return window;
    }

    // A window on the first of the images, browsing all of them.
    std::unique_ptr<ImageViewerWindow> browsing(const Paths& list)
    {
        auto window = makeWindow();
        // The list must not be empty, as its first entry is opened. Opening comes before setting
        // the list, because opening reduces the list to that one image. A failure gives null,
        // which the tests check before they use the window.
        if (!window->openImage(list.first()))
            return nullptr;
        window->setImageList(list);
        return window;
    }

private slots:
    void imageListTakesTheCurrentImage_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("index");
        // The order is passed as the number of the enumerator: 0 leaves the list unsorted, 1 sorts
        // it by name. The index is that of b.png, the image that is open: appended it comes third,
        // sorted it comes second.
        QTest::newRow("unsorted, current appended") << 0 << QStringList{"c.png", "a.png"}
                                                    << QStringList{"c.png", "a.png", "b.png"} << 2;
        QTest::newRow("by name, whole list sorted") << 1 << QStringList{"c.png", "a.png"}
                                                    << QStringList{"a.png", "b.png", "c.png"} << 1;
        // The current image is in the given list already, so it keeps its place and is not added a
        // second time.
        QTest::newRow("current listed") << 0 << QStringList{"c.png", "b.png", "a.png"}
                                        << QStringList{"c.png", "b.png", "a.png"} << 1;
    }

    void imageListTakesTheCurrentImage()
    {
        QFETCH(int, order);
        QFETCH(QStringList, given);
        QFETCH(QStringList, expected);
        QFETCH(int, index);
        preferences()->imageOrder.setValue(ImageViewerPreferences::ImageOrder(order));
        auto window = makeWindow();
        // Opened before the list is set, so that b.png is the current image even where the given
        // list lacks it.
        QVERIFY(window->openImage(image(QStringLiteral("b.png"))));
        window->setImageList(images(given));
        Paths paths;
        for (const QString& name : expected)
            paths.append(Path::fromString(m_tree->path(name), false));
        QCOMPARE(window->imageList(), paths);
        QCOMPARE(window->currentIndex(), index);
        // The label counts from one and the index from zero: index 2 reads " Image: 3 / 3 ".
        QCOMPARE(labelText(*window, "position"), QStringLiteral(" Image: %1 / 3 ").arg(index + 1));

        // Opening again starts from that one image.
        QVERIFY(window->openImage(paths.first()));
        QCOMPARE(window->imageList(), Paths{paths.first()});
    }

    void actionsFollowThePosition_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<bool>>("enabled"); // first, previous, next, last, play, pause
        // With one image there is nowhere to go and nothing to play. In the other rows play is
        // enabled even on the last image, and pause is disabled because no slideshow runs.
        QTest::newRow("one image") << 1 << 0 << QList<bool>{false, false, false, false, false, false};
        QTest::newRow("first of three") << 3 << 0 << QList<bool>{false, false, true, true, true, false};
        QTest::newRow("middle") << 3 << 1 << QList<bool>{true, true, true, true, true, false};
        QTest::newRow("last") << 3 << 2 << QList<bool>{true, true, false, false, true, false};
    }

    void actionsFollowThePosition()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QList<bool>, enabled);
        preferences()->imageOrder.setValue(ImageViewerPreferences::Unsorted);
        const Paths list = images(QStringList{"1.png", "2.png", "3.png"}.mid(0, count));
        auto window = browsing(list);
        QVERIFY(window);
        // The name label is filled by the load, so it can be compared only after settle(); the
        // index has moved before that.
        window->goToImage(index);
        settle();
        QList<bool> actual;
        for (const char* name : {"firstImage", "previousImage", "nextImage", "lastImage", "playSlideshow", "pauseSlideshow"})
            actual.append(action(*window, name)->isEnabled());
        QCOMPARE(actual, enabled);
        QCOMPARE(window->currentPath(), list.at(index));
        QCOMPARE(labelText(*window, "name"), QStringLiteral("Name: %1").arg(list.at(index).name()));
    }

    void stepsStopAtTheEnds()
    {
        preferences()->imageOrder.setValue(ImageViewerPreferences::Unsorted);
        const Paths list = images({"1.png", "2.png", "3.png"});
        auto window = browsing(list);
        QVERIFY(window);
        // A step past either end leaves the index alone; paging by hand does not wrap around.
        window->goToPreviousImage();
        QCOMPARE(window->currentIndex(), 0);
        action(*window, "lastImage")->trigger();
        QCOMPARE(window->currentIndex(), 2);
        window->goToNextImage();
        QCOMPARE(window->currentIndex(), 2);
        // Nothing is read until control returns to the event loop, and then
        // only the image where the steps stopped.
        QCOMPARE(labelText(*window, "name"), QStringLiteral("Name: 1.png"));
        settle();
        QCOMPARE(labelText(*window, "name"), QStringLiteral("Name: 3.png"));
        action(*window, "firstImage")->trigger();
        settle();
        QCOMPARE(window->currentPath(), list.first());
    }

    void statusBarDescribesTheImage()
    {
        auto window = makeWindow();
        // A window without an image has an empty list, and the label shows 0 / 0 instead of
        // counting up from the index.
        QCOMPARE(labelText(*window, "position"), QStringLiteral(" Image: 0 / 0 "));
        QVERIFY(window->openImage(image(QStringLiteral("a.png"), QSize(40, 30))));
        QVERIFY(labelText(*window, "dimensions").contains(QLatin1String("40")));
        window->imageView()->zoomImage(1.499);
        // The percentage is cut, not rounded: 1.499 gives 149.9 and shows as 149%.
        QCOMPARE(labelText(*window, "zoom"), QStringLiteral("Zoom: 149%"));
        QVERIFY(window->windowTitle().contains(QStringLiteral("Image viewer")));
        QVERIFY(window->windowTitle().contains(m_tree->path(QStringLiteral("a.png"))));
    }

    void sortSwitchStoresTheOrderOnly()
    {
        preferences()->imageOrder.setValue(ImageViewerPreferences::Unsorted);
        const Paths list = images({"b.png", "a.png"});
        auto window = browsing(list);
        QVERIFY(window);
        QAction* sort = action(*window, "sortByName");
        QCOMPARE(sort->text(), QStringLiteral("Sort by name: OFF"));
        sort->trigger();
        QCOMPARE(sort->text(), QStringLiteral("Sort by name: ON"));
        QCOMPARE(preferences()->imageOrder.value(), ImageViewerPreferences::ByName);
        // Switching stores the preference and changes the text of the action, but the open list
        // keeps its order until changed() is emitted.
        QCOMPARE(window->imageList(), list);
        const QLabel* notification = window->findChild<QLabel*>(QStringLiteral("notification"));
        QVERIFY(notification->isVisible());
        QVERIFY(notification->text().contains(QLatin1String("Sort by name: ON")));
        // The next change of the preferences sorts the open list.
        emit preferences()->changed();
        QCOMPARE(window->imageList(), (Paths{list.at(1), list.at(0)}));
        // The list was b.png, a.png with b.png shown. Sorting moves the shown image from index 0
        // to 1, so the index follows the image rather than the place.
        QCOMPARE(window->currentIndex(), 1);
    }

    void preferencesTakeEffectAtOnce()
    {
        auto window = makeWindow();
        preferences()->fadeOutMilliseconds.setValue(120);
        // Setting a value does not by itself stand for an applied change in these tests; the
        // signal tells the open window to read the preferences again.
        emit preferences()->changed();
        QCOMPARE(window->imageView()->fadeMilliseconds(), 120);
    }

    void preferencesOpenOverTheWindow()
    {
        auto window = makeWindow();
        QVERIFY(action(*window, "preferences")->isEnabled());
        action(*window, "preferences")->trigger();
        auto* page = window->findChild<OB::ImageViewerPreferencesPage*>();
        QVERIFY(page);
        // The page is found as a descendant of the viewer, yet its form must stand in a window of
        // its own. That is why form->window() is compared with the viewer and not the parent.
        auto* form = qobject_cast<QWidget*>(page->parent());
        QVERIFY(form && form->isVisible());
        QVERIFY(form->window() != window.get());
        QCOMPARE(form->window()->windowTitle(), QStringLiteral("Image viewer - Preferences"));
    }

    void keysZoomOrRunCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("command");
        QTest::newRow("plus") << int(Qt::Key_Plus) << 0 << 0u << 1.1 << false;
        // Keys of the number pad carry the keypad modifier, which must not count as a modifier
        // that blocks zooming. A step out divides, so 1.0 becomes 1 / 1.1 = 0.909 and not 0.9.
        QTest::newRow("keypad minus") << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << 0u << 1 / 1.1 << false;
        QTest::newRow("equals key") << int(Qt::Key_Equal) << 0 << 0u << 1.1 << false;
        // X11 gives the digit 4 the code that another platform gives "=".
        QTest::newRow("digit 4, whatever its scan code") << int(Qt::Key_4) << 0 << 13u << 1.0 << false;
        QTest::newRow("digit 2, whatever its scan code") << int(Qt::Key_2) << 0 << 11u << 1.0 << false;
        // The event does not pass through the shortcuts, so the zoom action does not run. The zoom
        // staying at 1.0 shows that the window's own key handling leaves this combination alone;
        // otherwise a real key press could zoom twice.
        QTest::newRow("Ctrl and plus left to the action") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << 0u << 1.0 << false;
        QTest::newRow("unbound Ctrl key passed on") << int(Qt::Key_J) << int(Qt::ControlModifier) << 0u << 1.0 << false;
        QTest::newRow("key of a user command") << int(Qt::Key_K) << int(Qt::ControlModifier) << 0u << 1.0 << true;
    }

    void keysZoomOrRunCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(quint32, scanCode);
        QFETCH(double, zoom);
        QFETCH(bool, command);
        const OB::Test::CommandRecorder recorder(QStringLiteral("image keys"));
        // The command is registered before the window is made, so that the window can know its key
        // from the start.
        OB::Commands::append(recorder.command(QKeySequence(Qt::CTRL | Qt::Key_K), QStringLiteral("Show")));
        auto window = makeWindow();
        const Path picture = image(QStringLiteral("a.png"), QSize(150, 150));
        QVERIFY(window->openImage(picture));
        // A picture of 150 x 150 opens at exactly 1.0, so the zoom expected after the key is the
        // factor of a single step.
        QCOMPARE(window->imageView()->zoomFactor(), 1.0);
        sendKey(*window, key, Qt::KeyboardModifiers(modifiers), scanCode);
        QCOMPARE(window->imageView()->zoomFactor(), zoom);
        // With an expected count of 0 this checks that the key ran nothing. When the command ran,
        // the recorded item must be the path of the shown picture.
        QVERIFY(recorder.settlesAt(command ? 1 : 0));
        if (command)
            QCOMPARE(recorder.runs().value(0).item, picture.toString());
    }

    void arrowsAndWheelPageOnlyWhenNothingScrolls_data()
    {
        QTest::addColumn<bool>("zoomed");
        QTest::newRow("picture fits") << false;
        QTest::newRow("zoomed picture scrolls") << true;
    }

    void arrowsAndWheelPageOnlyWhenNothingScrolls()
    {
        QFETCH(bool, zoomed);
        preferences()->imageOrder.setValue(ImageViewerPreferences::Unsorted);
        Paths list;
        // At 1000 x 1000 the pictures are larger than the window of 600 x 400. They open fitted,
        // with nothing to scroll, and overflow the view only at 1:1.
        for (const char* name : {"1.png", "2.png", "3.png", "4.png"})
            list.append(image(QLatin1String(name), QSize(1000, 1000)));
        auto window = browsing(list);
        QVERIFY(window);
        // Starts at the last image, so that there is room for a step back by key and then for
        // three by wheel.
        window->goToImage(3);
        settle();
        OB::ImageView* view = window->imageView();
        if (zoomed)
            view->zoomOneToOne();
        // Events go to the view and not to the window, so the view has the first claim on them: if
        // it can scroll it uses them up, and otherwise they turn the page.
        QTest::keyClick(view, Qt::Key_Left);
        // In the fitted case Left goes from 3 to 2 and Down returns to 3; in the zoomed case the
        // index stays at 3 throughout.
        QCOMPARE(window->currentIndex(), zoomed ? 3 : 2);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(window->currentIndex(), 3);
        // Three notches at once go three images back.
        sendWheel(view, 360);
        QCOMPARE(window->currentIndex(), zoomed ? 3 : 0);
        settle();
        if (!zoomed) {
            // Two half notches in quick succession make one step.
            sendWheel(view, -60);
            // Half a notch is kept and not rounded up to a step. The second half completes -120,
            // which pages forward by one.
            QCOMPARE(window->currentIndex(), 0);
            sendWheel(view, -60);
            QCOMPARE(window->currentIndex(), 1);
        }
    }

    void slideshowRunsToItsEnd_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<bool>("playingAtTheEnd");
        QTest::addColumn<int>("indexAtTheEnd");
        // Three images are played from index 0. Without the loop the show ends on the last one, at
        // index 2; with it the image after the last is the first again.
        QTest::newRow("once") << false << false << 2;
        QTest::newRow("in a loop") << true << true << 0;
    }

    void slideshowRunsToItsEnd()
    {
        QFETCH(bool, loop);
        QFETCH(bool, playingAtTheEnd);
        QFETCH(int, indexAtTheEnd);
        preferences()->imageOrder.setValue(ImageViewerPreferences::Unsorted);
        preferences()->slideshowLoop.setValue(loop);
        auto window = browsing(images({"1.png", "2.png", "3.png"}));
        QVERIFY(window);
        action(*window, "playSlideshow")->trigger();
        QVERIFY(window->isSlideshowPlaying());
        QVERIFY(!action(*window, "playSlideshow")->isEnabled());
        QVERIFY(action(*window, "pauseSlideshow")->isEnabled());
        // The first interval has no fade time, the later ones do.
        OB::Test::TimerClock::advance(window.get(), 3000);
        // The step comes after the delay of 3000 ms alone, as no fade precedes the first interval.
        QCOMPARE(window->currentIndex(), 1);
        OB::Test::TimerClock::advance(window.get(), 3000);
        // From now on an interval lasts 3000 ms of delay plus 500 ms of fade, so after another
        // 3000 ms the image has not changed yet.
        QCOMPARE(window->currentIndex(), 1);
        OB::Test::TimerClock::advance(window.get(), 3500);
        QCOMPARE(window->currentIndex(), 2);
        OB::Test::TimerClock::advance(window.get(), 3500);
        // The third interval decides: either the show ends and the last image stays, or it goes on
        // from index 0.
        QCOMPARE(window->isSlideshowPlaying(), playingAtTheEnd);
        QCOMPARE(window->currentIndex(), indexAtTheEnd);
        const QLabel* notification = window->findChild<QLabel*>(QStringLiteral("notification"));
        // The label pads its text, hence trimmed(). In the loop the message from the start is
        // still the latest one, as coming round again is not announced.
        QCOMPARE(notification->text().trimmed(),
                 playingAtTheEnd ? QStringLiteral("Slideshow started") : QStringLiteral("Slideshow finished"));
    }

    // Reaching the last image plans the end; stepping back before it comes
    // must not end the slideshow early.
    void stepBackCancelsThePlannedEnd()
    {
        preferences()->imageOrder.setValue(ImageViewerPreferences::Unsorted);
        preferences()->slideshowLoop.setValue(false);
        auto window = browsing(images({"1.png", "2.png", "3.png"}));
        QVERIFY(window);
        window->playSlideshow();
        // Index 2 is the last image, so without the loop this plans the end of the show. The jump
        // back to 0 must replace that plan with an ordinary interval.
        window->goToImage(2);
        window->goToImage(0);
        OB::Test::TimerClock::advance(window.get(), 3500);
        QVERIFY(window->isSlideshowPlaying());
        // One full interval of 3000 + 500 ms after the jump leads from index 0 to 1. A plan left
        // over from the last image would have stopped the show instead.
        QCOMPARE(window->currentIndex(), 1);
        window->pauseSlideshow();
        QVERIFY(!window->isSlideshowPlaying());
        // After the pause the same stretch of time must change nothing, so no timer of the
        // slideshow may be left running.
        OB::Test::TimerClock::advance(window.get(), 3500);
        QCOMPARE(window->currentIndex(), 1);
    }

    // The page takes delays up to the largest int of seconds, and a fade time
    // as long: the timers wait as long as they can, and no product overflows.
    void longestDelaysWaitAsLongAsATimerCan()
    {
        constexpr int most = std::numeric_limits<int>::max();
        preferences()->imageOrder.setValue(ImageViewerPreferences::Unsorted);
        // In milliseconds the delay would be a thousand times the largest int, and the fade time
        // is added on top. The sum has to be worked out in a wider type and then cut to what a
        // timer takes.
        preferences()->slideshowDelay.setValue(most);
        preferences()->hideToolbarsDelay.setValue(most);
        preferences()->fadeOutMilliseconds.setValue(most);
        auto window = browsing(images({"1.png", "2.png", "3.png"}));
        QVERIFY(window);
        const auto waitingTheLongest = [&window] {
            const QList<QTimer*> timers = window->findChildren<QTimer*>();
            // Counts running timers of the window and its children whose interval is exactly the
            // largest int. An overflowed interval would be negative or short and so would not be
            // counted.
            return std::count_if(timers.cbegin(), timers.cend(),
                                 [](const QTimer* timer) { return timer->isActive() && timer->interval() == most; });
        };
        window->playSlideshow();
        QCOMPARE(waitingTheLongest(), 1);
        window->goToImage(1);  // with the fade time
        // Still one: the jump restarts the slideshow timer with the fade time added, and the sum
        // is cut to the same limit.
        QCOMPARE(waitingTheLongest(), 1);
        window->toggleFullScreen();
        // Full screen adds the timer that hides the toolbars, whose delay was set to the largest
        // value as well.
        QCOMPARE(waitingTheLongest(), 2);
        QVERIFY(window->isSlideshowPlaying());
        QCOMPARE(window->currentIndex(), 1);
    }

    void awkwardSourcesLoad_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("inside a zip") << "zip";
        QTest::newRow("name with a line break") << "newline";
    }

    void awkwardSourcesLoad()
    {
        QFETCH(QString, kind);
        Path path;
        QString shownName;
        if (kind == QLatin1String("zip")) {
            QVERIFY(m_tree->makeDir(QStringLiteral("src")));
            QVERIFY(!image(QStringLiteral("src/inner.png"), QSize(33, 22)).isNull());
            const QString archive = m_tree->path(QStringLiteral("a.zip"));
            // The archiver runs inside the src folder, so the member is stored as inner.png
            // without a folder before it. The path built from the archive root below relies on
            // that.
            QCOMPARE(OB::Test::runArchiver({"a", "-spd", archive, "inner.png"}, m_tree->path(QStringLiteral("src"))), 0);
            path = Path::archiveRoot(Path::fromString(archive, false)).childFile(QStringLiteral("inner.png"));
            shownName = QStringLiteral("inner.png");
        } else {
            path = image(QStringLiteral("two\nlines.png"), QSize(33, 22));
            // Written out: as a line break it would look like a blank.
            shownName = QStringLiteral("two\u27E8U+000A\u27E9lines.png");
        }
        auto window = makeWindow();
        QVERIFY(window->openImage(path));
        QCOMPARE(window->currentPath(), path);
        // The size 33 x 22 differs from the default of image(), so it shows that this very picture
        // was read.
        QCOMPARE(window->imageView()->defaultSize(), QSize(33, 22));
        const QLabel* name = window->findChild<QLabel*>(QStringLiteral("name"));
        QCOMPARE(name->text(), QStringLiteral("Name: ") + shownName);
        // A file name may hold characters that look like markup; as plain text the label shows
        // them instead of interpreting them.
        QCOMPARE(name->textFormat(), Qt::PlainText);
    }

    void unreadableImages_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message");
        // Opening succeeds although the content is no picture: the file itself could be read, and
        // the message reports what is wrong with it. Only the missing file in the next row makes
        // openImage() return false.
        QTest::newRow("not a picture") << QByteArray("not a picture") << true << QStringLiteral("Invalid image.");
        QTest::newRow("gone") << QByteArray() << false << QString();
        // Refused before a gigabyte is taken for it.
        QTest::newRow("too large") << QByteArray("P6\n16000 16000\n255\n") << true
                                   << QStringLiteral("The image is too large to be shown: 16000 x 16000 pixels.");
    }

    void unreadableImages()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, opened);
        QFETCH(QString, message);
        // Empty content stands for a missing file: nothing is written, and the path leads nowhere.
        if (!content.isEmpty())
            QVERIFY(m_tree->makeFile(QStringLiteral("bad.png"), content));
        const Path path = Path::fromString(m_tree->path(QStringLiteral("bad.png")), false);
        auto window = makeWindow();
        ModalAnswerer answerer;
        // The answer is queued before the image is opened, so that it is ready when the message
        // appears and the message does not hold up the test.
        answerer.answer(ModalAnswer::reject());
        QCOMPARE(window->openImage(path), opened);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        // An empty expected text means that the text is not compared, not that nothing was shown.
        if (!message.isEmpty())
            QCOMPARE(answerer.seen().value(0).text, message);
    }

    void fullScreenFloatsTheBars()
    {
        auto window = makeWindow();
        QVERIFY(window->openImage(image(QStringLiteral("a.png"))));
        OB::ToolBar* toolBar = window->findChild<OB::ToolBar*>();
        // The parent and the base colour are noted in windowed mode, so that leaving full screen
        // can be checked to restore these very values.
        QWidget* windowedParent = toolBar->parentWidget();
        const QColor base = QApplication::palette().color(QPalette::Base);

        window->toggleFullScreen();
        QVERIFY(window->isFullScreen());
        QVERIFY(toolBar->parentWidget() != windowedParent);
        // The bars float over the picture, which means that they become descendants of the view
        // and take no room from it in a layout.
        QVERIFY(window->imageView()->isAncestorOf(toolBar));
        QCOMPARE(window->imageView()->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(action(*window, "fullScreen")->text(), QStringLiteral("Show in window"));
        // isHidden() asks whether the label itself was hidden, whatever its parents do. The name
        // label is shown in full screen only, and is hidden again in the window.
        QVERIFY(!window->findChild<QLabel*>(QStringLiteral("name"))->isHidden());

        // Stands for a cursor that was hidden during full screen. Leaving must bring the arrow
        // back, or the pointer would stay invisible over the view.
        window->imageView()->setCursor(Qt::BlankCursor);
        window->toggleFullScreen();
        QVERIFY(!window->isFullScreen());
        QCOMPARE(toolBar->parentWidget(), windowedParent);
        QCOMPARE(window->imageView()->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(window->imageView()->palette().color(QPalette::Base), base);
        QCOMPARE(action(*window, "fullScreen")->text(), QStringLiteral("Show in fullscreen"));
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("name"))->isHidden());
    }

    void renameKeepsTheImageShown_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QStringList>("expected");
        // The typed text may be a mask: for c.png, "x.*" takes the old extension and gives x.png.
        // In an unsorted list the renamed image keeps its place at index 1.
        QTest::newRow("mask keeps the extension") << 0 << "x.*" << "x.png" << QStringList{"a.png", "x.png", "e.png"};
        QTest::newRow("new extension, same bytes") << 0 << "c.jpg" << "c.jpg"
                                                   << QStringList{"a.png", "c.jpg", "e.png"};
        // With sorting by name the new name decides the place: z.png moves behind e.png, and it
        // must still be the shown image afterwards.
        QTest::newRow("sorted list re-sorts") << 1 << "z.*" << "z.png" << QStringList{"a.png", "e.png", "z.png"};
        // Brackets could be read as a pattern; here they have to arrive in the file name
        // unchanged.
        QTest::newRow("brackets") << 0 << "c[1].png" << "c[1].png" << QStringList{"a.png", "c[1].png", "e.png"};
    }

    void renameKeepsTheImageShown()
    {
        QFETCH(int, order);
        QFETCH(QString, typed);
        QFETCH(QString, newName);
        QFETCH(QStringList, expected);
        preferences()->imageOrder.setValue(ImageViewerPreferences::ImageOrder(order));
        const Paths list = images({"a.png", "c.png", "e.png"});
        // Read before the rename, to prove at the end that the file was only renamed: even as
        // c.jpg it holds the same bytes and is not converted.
        const QByteArray bytes = contentOf(m_tree->path(QStringLiteral("c.png")));
        auto window = browsing(list);
        QVERIFY(window);
        window->goToImage(1);
        settle();
        // The dialog opens without blocking, so the test goes on at once, finds it and fills it
        // in. The picture was loaded by settle() before, so the action works on c.png.
        action(*window, "rename")->trigger();
        auto* dialog = window->findChild<OB::RenameItemDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        dialog->findChild<QComboBox*>()->setEditText(typed);
        // Nothing more is asked: a warning is closed and reported, never waited on.
        ModalAnswerer answerer;
        QVERIFY(acceptDialog<OB::RenameItemDialog>(*window));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        const Path renamed = Path::fromString(m_tree->path(newName), false);
        Paths paths;
        for (const QString& name : expected)
            paths.append(Path::fromString(m_tree->path(name), false));
        QCOMPARE(window->imageList(), paths);
        QCOMPARE(window->currentPath(), renamed);
        QCOMPARE(labelText(*window, "name"), QStringLiteral("Name: ") + newName);
        // The old name must be gone; otherwise a copy would pass the other checks as well.
        QVERIFY(!QFile::exists(m_tree->path(QStringLiteral("c.png"))));
        QCOMPARE(contentOf(renamed.toString()), bytes);
    }

    void renameOntoATakenNameChangesNothing()
    {
        const Paths list = images({"a.png", "b.png"});
        const QByteArray bytes = contentOf(m_tree->path(QStringLiteral("b.png")));
        auto window = browsing(list);
        QVERIFY(window);
        action(*window, "rename")->trigger();
        window->findChild<OB::RenameItemDialog*>()->findChild<QComboBox*>()->setEditText(QStringLiteral("b.png"));
        ModalAnswerer answerer;
        // Exactly one message is expected here. It is prepared before the dialog is accepted,
        // because the failure is reported while the acceptance is handled or soon after.
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        QVERIFY(acceptDialog<OB::RenameItemDialog>(*window));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Renaming of image failed."));
        QCOMPARE(window->imageList(), list);
        // A failed rename leaves the window as it was, with the same list and the same image, and
        // a.png is still on disk under its own name.
        QCOMPARE(window->currentPath(), list.first());
        QVERIFY(QFile::exists(m_tree->path(QStringLiteral("a.png"))));
        QCOMPARE(contentOf(m_tree->path(QStringLiteral("b.png"))), bytes);
    }

    void archivedImagesAreNotRenamedOrTransformed()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("src")));
        QVERIFY(!image(QStringLiteral("src/inner.png")).isNull());
        const QString archive = m_tree->path(QStringLiteral("a.zip"));
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", archive, "inner.png"}, m_tree->path(QStringLiteral("src"))), 0);
        const Path path = Path::archiveRoot(Path::fromString(archive, false)).childFile(QStringLiteral("inner.png"));
        auto window = makeWindow();
        QVERIFY(window->openImage(path));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        action(*window, "rename")->trigger();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Archived images cannot be renamed from Image viewer."));
        // The refusal comes before the dialog is made, so the user does not type a name in vain.
        QVERIFY(!window->findChild<OB::RenameItemDialog*>());
        // The result would go beside the temporary copy, which goes at the end.
        QVERIFY(!action(*window, "transform")->isEnabled());
        QCOMPARE(action(*window, "transform")->toolTip(),
                 QStringLiteral("Images inside an archive cannot be transformed. Extract them first."));

        // Nor do they reach the trash.
        action(*window, "moveToTrash")->trigger();
        // The trash action still opens the dialog, but for an archived image it offers plain
        // deletion: both the title and useTrashBin() say so, although the trash was asked for.
        auto* dialog = window->findChild<OB::DeleteImageDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete image"));
        QVERIFY(!dialog->useTrashBin());
        // The dialog is dismissed, so the archive stays as it is; here only the offer is checked.
        dialog->reject();
    }

    void deleteShowsTheNextImage_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<int>("shown"); // -1: the window closed
        QTest::newRow("only image") << 1 << 0 << false << -1;
        // The last column is an index into the list as it was before the deletion. From the
        // middle, index 1, the image that follows is 2; from the last, index 2, there is none, so
        // the one before it is shown.
        QTest::newRow("middle, next follows") << 3 << 1 << false << 2;
        QTest::newRow("last, new last") << 3 << 2 << false << 1;
        QTest::newRow("to the trash") << 3 << 0 << true << 1;
    }

    void deleteShowsTheNextImage()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(bool, trash);
        QFETCH(int, shown);
        preferences()->imageOrder.setValue(ImageViewerPreferences::Unsorted);
        // Made before the window and so destroyed after it; the window is gone by the time the
        // task manager goes.
        RealTasks tasks;
        const Paths list = images(QStringList{"1.png", "2.png", "3.png"}.mid(0, count));
        auto window = browsing(list);
        QVERIFY(window);
        window->goToImage(index);
        settle();
        action(*window, trash ? "moveToTrash" : "delete")->trigger();
        QCOMPARE(window->findChild<OB::DeleteImageDialog*>()->windowTitle(),
                 trash ? QStringLiteral("Move image to Trash") : QStringLiteral("Delete image"));
        // No answer is queued, so a question from the task counts as a failure when
        // waitUntilDone() is checked at the end.
        ModalAnswerer answerer;
        QVERIFY(acceptDialog<OB::DeleteImageDialog>(*window));
        QVERIFY(tasks.waitUntilDone());
        QVERIFY(!QFile::exists(list.at(index).toString()));
        if (trash) {
            const QString bin = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
            // A trashed file lies in the files folder of the user's trash, as the desktop standard
            // for Linux lays down. Its name is unchanged here because nothing of that name was
            // there before.
            QVERIFY(QFile::exists(bin + QStringLiteral("/Trash/files/") + list.at(index).name()));
        }
        if (shown < 0) {
            // The window learns of the finished task a little later, so both outcomes are waited
            // for and not read at once.
            QTRY_VERIFY(!window->isVisible());
        } else {
            QTRY_COMPARE(window->currentPath(), list.at(shown));
            // The list has lost exactly the deleted entry, and the label shows that the next image
            // was loaded and not merely selected.
            QCOMPARE(window->imageList().size(), count - 1);
            QCOMPARE(labelText(*window, "name"), QStringLiteral("Name: ") + list.at(shown).name());
        }
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
    }

    void deleteTakesTheTickedSiblingsOnly()
    {
        RealTasks tasks;
        const Path jpeg = image(QStringLiteral("a.jpg"));
        QVERIFY(m_tree->makeFile(QStringLiteral("a.xmp"), "x"));
        // Belongs to a.jpg even though its JPG is in capitals, so the comparison ignores case. The
        // file ab.txt only shares the first letter and must not be offered.
        QVERIFY(m_tree->makeFile(QStringLiteral("a.JPG.txt"), "t"));
        QVERIFY(m_tree->makeFile(QStringLiteral("ab.txt"), "other"));
        auto window = makeWindow();
        QVERIFY(window->openImage(jpeg));
        action(*window, "delete")->trigger();
        auto* dialog = window->findChild<OB::DeleteImageDialog*>();
        QVERIFY(dialog);
        QStringList offered;
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
            // The boxes start ticked, so a user has to untick what should stay. Unticking a.xmp
            // leaves a.JPG.txt as the one sibling to go along.
            QVERIFY(box->isChecked());
            offered.append(box->text());
            if (box->text() == QLatin1String("a.xmp"))
                box->setChecked(false);
        }
        // Sorted, so that the check does not depend on the order of the boxes in the dialog.
        // Capitals come before small letters, which puts a.JPG.txt before a.xmp.
        offered.sort();
        QCOMPARE(offered, (QStringList{"a.JPG.txt", "a.xmp"}));
        ModalAnswerer answerer;
        QVERIFY(acceptDialog<OB::DeleteImageDialog>(*window));
        QVERIFY(tasks.waitUntilDone());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QVERIFY(!QFile::exists(m_tree->path(QStringLiteral("a.jpg"))));
        QVERIFY(!QFile::exists(m_tree->path(QStringLiteral("a.JPG.txt"))));
        QVERIFY(QFile::exists(m_tree->path(QStringLiteral("a.xmp"))));
        QVERIFY(QFile::exists(m_tree->path(QStringLiteral("ab.txt"))));
        // It was the only image in the list, so nothing is left to show and the window closes.
        QTRY_VERIFY(!window->isVisible());
    }

    // A trash that cannot be made: the task says so and the image stays shown.
    void failedTrashKeepsTheImage()
    {
        RealTasks tasks;
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(QDir().mkpath(data));
        // A plain file takes the place of the trash folder, so the folder cannot be created and
        // moving to the trash has to fail.
        QFile blocker(data + QStringLiteral("/Trash"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Paths list = images({"1.png", "2.png"});
        auto window = browsing(list);
        QVERIFY(window);
        action(*window, "moveToTrash")->trigger();
        QCOMPARE(window->findChild<OB::DeleteImageDialog*>()->windowTitle(), QStringLiteral("Move image to Trash"));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::reject());
        QVERIFY(acceptDialog<OB::DeleteImageDialog>(*window));
        QVERIFY(tasks.waitUntilDone());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        // At least one message must have come: a failure passed over in silence would leave the
        // user believing that the image is in the trash.
        QVERIFY(!answerer.seen().isEmpty());
        QVERIFY(QFile::exists(list.first().toString()));
        // The watcher's next look, a second on, finds the image where it was.
        QVERIFY(OB::Test::TimerClock::advance(window.get(), 1000) > 0);
        QVERIFY(window->isVisible());
        // The window drops an image only when its file is really gone. A finished task is not
        // taken as proof of that, so list and image are unchanged.
        QCOMPARE(window->imageList(), list);
        QCOMPARE(window->currentPath(), list.first());
    }

    void moveShowsTheNextAndCopyRemembersTheTarget()
    {
        preferences()->imageOrder.setValue(ImageViewerPreferences::Unsorted);
        // No progress window: any window after the dialogs is a question nobody expects.
        OB::Preferences::autoMinimizeTasks.setValue(true);
        RealTasks tasks;
        QVERIFY(m_tree->makeDir(QStringLiteral("elsewhere")));
        const QString elsewhere = m_tree->path(QStringLiteral("elsewhere"));
        const Paths list = images({"1.png", "2.png", "3.png"});
        const QByteArray bytes = contentOf(list.first().toString());
        auto window = browsing(list);
        QVERIFY(window);

        action(*window, "copyTo")->trigger();
        auto* copy = window->findChild<OB::CopyMoveDialog*>();
        QVERIFY(copy);
        auto* target = copy->findChild<OB::PathLineEdit*>();
        // With no earlier target the dialog proposes the folder of the image. Both texts are
        // turned into folder paths first, so a difference in spelling such as a trailing slash
        // does not matter.
        QCOMPARE(Path::fromString(target->text(), true), list.first().parent());
        target->setText(elsewhere);
        {
            // The block ends this answerer before the move makes its own, so each one sees only
            // the messages of its own operation.
            ModalAnswerer answerer;
            QVERIFY(acceptDialog<OB::CopyMoveDialog>(*window));
            QVERIFY(tasks.waitUntilDone());
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        }
        QCOMPARE(contentOf(elsewhere + QStringLiteral("/1.png")), bytes);
        QVERIFY(QFile::exists(list.first().toString()));
        // The first dialog must be gone before the second is opened, or findChild() could return
        // the old one. A copy leaves the list and the shown image alone.
        QTRY_VERIFY(!window->findChild<OB::CopyMoveDialog*>());
        QCOMPARE(window->currentPath(), list.first());
        // Removes the copy, so that moving the same file to the same folder meets no existing
        // 1.png and asks no question about overwriting.
        QVERIFY(QFile::remove(elsewhere + QStringLiteral("/1.png")));

        action(*window, "moveTo")->trigger();
        auto* move = window->findChild<OB::CopyMoveDialog*>();
        QVERIFY(move);
        // The dialog for moving proposes the folder last used for copying: the two share the
        // remembered target.
        QCOMPARE(Path::fromString(move->findChild<OB::PathLineEdit*>()->text(), true),
                 Path::fromString(elsewhere, true));
        ModalAnswerer answerer;
        QVERIFY(acceptDialog<OB::CopyMoveDialog>(*window));
        QVERIFY(tasks.waitUntilDone());
        QCOMPARE(contentOf(elsewhere + QStringLiteral("/1.png")), bytes);
        QVERIFY(!QFile::exists(list.first().toString()));
        // Unlike the copy, the move takes the shown image away from its folder. The window goes on
        // to 2.png and drops 1.png from the list.
        QTRY_COMPARE(window->currentPath(), list.at(1));
        QCOMPARE(window->imageList(), (Paths{list.at(1), list.at(2)}));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
    }

    // The member leaves the archive; its temporary copy is no item of anyone's.
    void archivedImageMovesAsItsMember()
    {
        OB::Preferences::autoMinimizeTasks.setValue(true);
        RealTasks tasks;
        QVERIFY(m_tree->makeDir(QStringLiteral("src")));
        QVERIFY(m_tree->makeDir(QStringLiteral("elsewhere")));
        // A second member keeps the archive from becoming empty when the picture leaves it, so it
        // can still be listed afterwards.
        QVERIFY(m_tree->makeFile(QStringLiteral("src/other.txt"), "stays"));
        const Path source = image(QStringLiteral("src/inner.png"));
        const QByteArray bytes = contentOf(source.toString());
        const QString archive = m_tree->path(QStringLiteral("a.zip"));
        QCOMPARE(OB::Test::runArchiver({"a", "-spd", archive, "inner.png", "other.txt"}, m_tree->path(QStringLiteral("src"))),
                 0);
        const Path member = Path::archiveRoot(Path::fromString(archive, false)).childFile(QStringLiteral("inner.png"));
        auto window = makeWindow();
        // The window is given the path of the member inside the archive. The move has to work on
        // that path, so the result is called inner.png and has the bytes of the original file.
        QVERIFY(window->openImage(member));
        action(*window, "moveTo")->trigger();
        auto* move = window->findChild<OB::CopyMoveDialog*>();
        QVERIFY(move);
        move->findChild<OB::PathLineEdit*>()->setText(m_tree->path(QStringLiteral("elsewhere")));
        ModalAnswerer answerer;
        QVERIFY(acceptDialog<OB::CopyMoveDialog>(*window));
        QVERIFY(tasks.waitUntilDone());
        QCOMPARE(contentOf(m_tree->path(QStringLiteral("elsewhere/inner.png"))), bytes);
        QByteArray listing;
        QCOMPARE(OB::Test::runArchiver({"l", "-ba", archive}, m_tree->root(), &listing), 0);
        // The listing is printed when the check fails, so the output tells what the archive still
        // holds.
        QVERIFY2(!listing.contains("inner.png"), listing.constData());
        // The member was the only image in the list, so the window closes once it has gone.
        QTRY_VERIFY(!window->isVisible());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
    }

    void changesFromOutsideAreFollowed()
    {
        preferences()->imageOrder.setValue(ImageViewerPreferences::Unsorted);
        const Paths list = images({"1.png", "2.png"});
        auto window = browsing(list);
        QVERIFY(window);
        QCOMPARE(window->imageView()->defaultSize(), QSize(40, 30));
        // Nothing is asked on the way: a message would be closed and reported.
        ModalAnswerer answerer;
        // Another program replaces the shown image at once (a half-written
        // file would be read as a broken picture, which the window reports).
        const Path replacement = image(QStringLiteral("new.png"), QSize(64, 48));
        QVERIFY(!replacement.isNull());
        // std::rename() is used because QFile::rename() refuses to replace an existing file. On
        // POSIX systems the exchange happens in one step, so a reader meets either the old picture
        // or the new one.
        QCOMPARE(std::rename(QFile::encodeName(replacement.toString()).constData(),
                             QFile::encodeName(list.first().toString()).constData()),
                 0);
        // The size changes from 40 x 30 to 64 x 48 without any call to the window, so the new
        // picture can only have been loaded by the window's own watching. The path stays the same.
        QTRY_COMPARE(window->imageView()->defaultSize(), QSize(64, 48));
        QCOMPARE(window->currentPath(), list.first());
        // And then deletes it.
        QVERIFY(QFile::remove(list.first().toString()));
        // When the file vanishes the window behaves as after its own deletion: the entry is
        // dropped, the next image is shown and the window stays open.
        QTRY_COMPARE(window->currentPath(), list.at(1));
        QCOMPARE(window->imageList(), Paths{list.at(1)});
        QVERIFY(window->isVisible());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        auto window = makeWindow();
        QVERIFY(window->openImage(image(QStringLiteral("a.png"), QSize(300, 200), Qt::darkCyan)));
        // The open image joins the two given ones, so the window is grabbed with three images and
        // with paging buttons that can be used.
        window->setImageList(images({"b.png", "c.png"}));
        window->resize(900, 600);
        // The new size leads to layout requests that are only queued. They are delivered first, so
        // that the grab shows the final arrangement and not a half-finished one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        settle();
        const QPixmap picture = window->grab();
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("window"), look));
        // Every toolbar button lies inside the window.
        for (QWidget* button : window->findChild<OB::ToolBar*>()->findChildren<QWidget*>()) {
            // Hidden children may keep a stale position, so only visible ones count. The corner is
            // mapped to window coordinates, since a child's own position is relative to its
            // parent.
            if (button->isVisible())
                QVERIFY(window->rect().contains(QRect(button->mapTo(window.get(), QPoint()), button->size())));
        }
    }
};

OB_GUI_TEST_MAIN(ImageViewerWindowTest)

#include "tst_imageviewerwindow.moc"
