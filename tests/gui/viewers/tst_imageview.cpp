/*
 * Checks how the image view zooms, pans and fades, by sending it wheel, mouse and key events and
 * reading back the pixmap it shows. Plain pictures serve where only size, zoom or colour mix
 * matters; a coded picture, whose pixels hold their own coordinates, tells which part of it lies
 * at a given place in the view. Each test makes its own view of a fixed size, opens pictures it
 * has just written, acts, and compares. Fades run on a test clock, so their steps can be counted.
 */
#include "gui/viewers/imageview.h"

#include "core/paths/path.h"
#include "gui/app/application.h"
#include "gui/preferences/imageviewerpreferences.h"

#include "guitestmain.h"
#include "timerclock.h"
#include "treeguitest.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <memory>

using OB::ImageView;
using OB::Path;

namespace {

// Many expected numbers below follow from this side: a picture of 512 pixels at 1:1 leaves 512 -
// 200 = 312 pixels to scroll and, being centred, starts at 156.
constexpr int viewSide = 200;
// One step of the default fade of 500 ms.
constexpr int fadeStepMs = 500 / 16;

// Each pixel tells where it lies in the picture.
QRgb encode(int x, int y)
{
    // Red and green hold the low eight bits of x and y, blue the next four bits of each, so
    // coordinates up to 4095 stay distinct. The point (300, 10) becomes red 44, green 10, blue 16.
    return qRgb(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8));
}

QPoint decode(const QColor& colour)
{
    // Undoes encode(): blue 16 has 1 in its upper half, so red 44 becomes 44 + 256 = 300. This
    // holds only for unblended pixels; a smoothed or half-faded picture gives meaningless points.
    return QPoint(colour.red() + ((colour.blue() >> 4) << 8), colour.green() + ((colour.blue() & 15) << 8));
}

// The picture point that the view shows at the view point.
QPoint shownAt(const ImageView& view, QPoint point)
{
    const QPixmap pixmap = view.pixmap();
    // The view is taken to centre its pixmap. The offset is worked out in logical pixels, and only
    // the last step scales to the device pixels that toImage() holds. The point must lie on the
    // pixmap, as pixelColor() has no valid colour outside the image.
    const QSize logical = pixmap.deviceIndependentSize().toSize();
    const QPoint topLeft((view.width() - logical.width()) / 2, (view.height() - logical.height()) / 2);
    const QPoint inPixmap = (point - topLeft) * pixmap.devicePixelRatio();
    return decode(pixmap.toImage().pixelColor(inPixmap));
}

QColor centreColour(const ImageView& view)
{
    const QImage image = view.pixmap().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

void sendWheel(ImageView& view, QPoint position, int angle, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(position, view.mapToGlobal(position), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &event);
}

void sendMouse(ImageView& view, QEvent::Type type, QPoint position)
{
    // In Qt a move names no button as its cause, and a release no longer lists the released button
    // as held. A move sent here reports the left button as held even after a release.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, view.mapToGlobal(position), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

bool near(QPoint a, QPoint b)
{
    // Scaling rounds to whole pixels, so a difference of one pixel on each axis is allowed.
    return qAbs(a.x() - b.x()) <= 1 && qAbs(a.y() - b.y()) <= 1;
}

}

class ImageViewTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    Path image(const QString& name, QSize size, const QColor& colour)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        return picture.save(m_tree->path(name)) ? Path::fromString(m_tree->path(name), false) : Path();
    }

    Path codedImage(int side)
    {
        QImage picture(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                picture.setPixel(x, y, encode(x, y));
        }
        // PNG loses nothing, so the codes come back exactly as written; a lossy format would shift
        // them.
        const QString name = m_tree->path(QStringLiteral("coded.png"));
        return picture.save(name) ? Path::fromString(name, false) : Path();
    }

    std::unique_ptr<ImageView> makeView()
    {
        auto view = std::make_unique<ImageView>(nullptr);
        view->resize(viewSide, viewSide);
        view->show();
        return view;
    }

    static void fadeSteps(ImageView& view, int steps)
    {
        // The clock moves by one step at a time, 500 / 16 cut to 31 ms, so that the fade passes
        // through its steps one by one.
        for (int i = 0; i < steps; ++i)
            OB::Test::TimerClock::advance(&view, fadeStepMs);
    }

private slots:
    void startingZoomFollowsThePictureSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("small, enlarged to 128") << QSize(64, 32) << false << 2.0 << QSize(128, 64);
        QTest::newRow("fits, 1:1") << QSize(200, 100) << false << 1.0 << QSize(200, 100);
        // A side of 201 exceeds the view by one pixel, so the zoom is 200 / 201. The height 67 x
        // 200 / 201 = 66.67 is cut to 66, not rounded to 67.
        QTest::newRow("a pixel too wide, fitted") << QSize(viewSide + 1, 67) << true << 200.0 / 201 << QSize(200, 66);
    }

    void startingZoomFollowsThePictureSize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, fit);
        QFETCH(double, zoom);
        QFETCH(QSize, shown);
        auto view = makeView();
        QVERIFY(view->openImage(image(QStringLiteral("a.png"), size, Qt::red), false));
        QCOMPARE(view->isAutoResize(), fit);
        QCOMPARE(view->zoomFactor(), zoom);
        QCOMPARE(view->pixmap().deviceIndependentSize().toSize(), shown);
        QCOMPARE(view->defaultSize(), size);
    }

    void lockedZoomCarriesOver()
    {
        auto view = makeView();
        // Without the lock the two pictures would get other zooms: 500 x 500 fitted at 0.4, and 64
        // x 32 enlarged by 2.0. A zoom of 3.0 on the second can come only from the lock.
        QVERIFY(view->openImage(image(QStringLiteral("a.png"), QSize(500, 500), Qt::red), false));
        view->zoomImage(3);
        view->setZoomLocked(true);
        QVERIFY(view->openImage(image(QStringLiteral("b.png"), QSize(64, 32), Qt::red), false));
        QCOMPARE(view->zoomFactor(), 3.0);
        QVERIFY(!view->isAutoResize());
    }

    void unreadablePictureShowsNothing()
    {
        auto view = makeView();
        QVERIFY(m_tree->makeFile(QStringLiteral("bad.png"), "not a picture"));
        QVERIFY(!view->openImage(Path::fromString(m_tree->path(QStringLiteral("bad.png")), false), false));
        QCOMPARE(view->defaultSize(), QSize());
    }

    void panningStopsAtTheEdge()
    {
        auto view = makeView();
        QVERIFY(view->openImage(codedImage(512), false));
        view->zoomOneToOne();
        QCOMPARE(shownAt(*view, QPoint(0, 0)), QPoint(156, 156));
        // Twenty presses are more than enough: at 25 pixels a press, the seventh uses up the 156
        // pixels to the edge.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(view.get(), Qt::Key_Right);
        QCOMPARE(shownAt(*view, QPoint(0, 0)), QPoint(312, 156));
        // The stored offset was clamped with the picture, so going back moves at once.
        QTest::keyClick(view.get(), Qt::Key_Left);
        // One step back is 312 - 25 = 287. Were the offset stored past the edge, the first presses
        // back would only use up the excess and the picture would stand still.
        QCOMPARE(shownAt(*view, QPoint(0, 0)), QPoint(287, 156));
        sendWheel(*view, QPoint(10, 10), -120, Qt::NoModifier);
        QVERIFY(shownAt(*view, QPoint(0, 0)).y() > 156);
    }

    void zoomKeepsThePointUnderTheCursor_data()
    {
        QTest::addColumn<bool>("fromFit");
        QTest::addColumn<QPoint>("cursor");
        QTest::newRow("Ctrl and wheel") << false << QPoint(50, 60);
        QTest::newRow("Ctrl and wheel near the edge") << false << QPoint(190, 20);
        QTest::newRow("double click from fit") << true << QPoint(50, 60);
    }

    void zoomKeepsThePointUnderTheCursor()
    {
        QFETCH(bool, fromFit);
        QFETCH(QPoint, cursor);
        auto view = makeView();
        QVERIFY(view->openImage(codedImage(512), false));
        QVERIFY(view->isAutoResize());
        // One pixel of the fitted view covers 512 / 200 = 2.56 picture pixels, so smoothing mixes
        // several codes. The cursor at (50, 60) stands for about (128, 154), and the double click
        // must keep that point under it at 1:1.
        if (fromFit) {
            // The fitted picture is smoothed; its point comes from the geometry.
            const QPoint before = cursor * 512 / viewSide;
            QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, cursor);
            QCOMPARE(view->zoomFactor(), 1.0);
            QVERIFY(near(shownAt(*view, cursor), before));
        } else {
            view->zoomOneToOne();
            const QPoint before = shownAt(*view, cursor);
            sendWheel(*view, cursor, 120, Qt::ControlModifier);
            QCOMPARE(view->zoomFactor(), 1.1);
            QVERIFY(near(shownAt(*view, cursor), before));
        }
    }

    void zoomStepFollowsThePreference()
    {
        OB::ImageViewerPreferences* preferences = OB::Application::imageViewerPreferences();
        // A side of 150 lies between 128, to which small pictures are enlarged, and the 200 of the
        // view, so the picture starts at 1.0. The step of 50 percent then leads to 1.5 and back.
        preferences->zoomStepPercent.setValue(50);
        auto view = makeView();
        QVERIFY(view->openImage(image(QStringLiteral("a.png"), QSize(150, 150), Qt::red), false));
        view->zoomIn();
        QCOMPARE(view->zoomFactor(), 1.5);
        view->zoomOut();
        QCOMPARE(view->zoomFactor(), 1.0);
    }

    // With a step of 100 percent one notch back would give a zoom of 0, from
    // which no zoom step leads back.
    void zoomNeverReachesZero()
    {
        OB::Application::imageViewerPreferences()->zoomStepPercent.setValue(100);
        auto view = makeView();
        QVERIFY(view->openImage(image(QStringLiteral("a.png"), QSize(150, 150), Qt::red), false));
        sendWheel(*view, QPoint(50, 50), -120, Qt::ControlModifier);
        // The step that would reach zero is dropped: the zoom stays at 1.0 instead of falling to
        // the smallest one, and the next step in doubles it.
        QCOMPARE(view->zoomFactor(), 1.0);
        QVERIFY(!view->pixmap().isNull());
        view->zoomIn();
        QCOMPARE(view->zoomFactor(), 2.0);
    }

    // A drawing at any zoom draws only what the view shows, and the zoom
    // stays within its bounds.
    void drawingZoomStaysBounded_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("zoom");
        // At a zoom of 500 the drawing of 100 x 100 would be 50000 pixels a side, yet the zoom is
        // kept as asked because it lies within the bounds.
        QTest::newRow("far past 10000 pixels a side") << 500.0 << 500.0;
        QTest::newRow("past the largest zoom") << 1e7 << ImageView::maximumZoom;
        QTest::newRow("below the smallest zoom") << 1e-9 << ImageView::minimumZoom;
    }

    void drawingZoomStaysBounded()
    {
        QFETCH(double, asked);
        QFETCH(double, zoom);
        QVERIFY(m_tree->makeFile(QStringLiteral("a.svg"),
                                 "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                                 "<rect width='100' height='100' fill='blue'/></svg>"));
        auto view = makeView();
        QVERIFY(view->openImage(Path::fromString(m_tree->path(QStringLiteral("a.svg")), false), false));
        view->zoomImage(asked);
        QCOMPARE(view->zoomFactor(), zoom);
        // The pixmap covers the visible part only, so its size is bound by the view and not by the
        // zoom.
        QVERIFY(view->pixmap().width() <= viewSide && view->pixmap().height() <= viewSide);
        // Zoomed in, the view is filled with the drawing.
        if (zoom > 1)
            QCOMPARE(centreColour(*view), QColor(Qt::blue));
        // No further step leaves the bounds.
        view->zoomIn();
        view->zoomOut();
        QVERIFY(view->zoomFactor() >= ImageView::minimumZoom && view->zoomFactor() <= ImageView::maximumZoom);
    }

    void draggingNeedsRoomToScroll_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("moves");
        QTest::newRow("picture fits") << 64 << false;
        QTest::newRow("picture larger") << 512 << true;
    }

    void draggingNeedsRoomToScroll()
    {
        QFETCH(int, side);
        QFETCH(bool, moves);
        auto view = makeView();
        QVERIFY(view->openImage(codedImage(side), false));
        // The picture of 512 opens fitted, with nothing to scroll. At 1:1 it overflows the view,
        // while the one of 64 still fits.
        view->zoomOneToOne();
        sendMouse(*view, QEvent::MouseButtonPress, QPoint(100, 100));
        sendMouse(*view, QEvent::MouseMove, QPoint(80, 90));
        QCOMPARE(view->cursor().shape(), moves ? Qt::ClosedHandCursor : Qt::ArrowCursor);
        // The offset runs against the pointer: a drag from (100, 100) to (80, 90) pulls the
        // picture left and up, which adds 20 and 10.
        QCOMPARE(view->panOffset(), moves ? QPointF(20, 10) : QPointF());
        sendMouse(*view, QEvent::MouseButtonRelease, QPoint(80, 90));
        QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
        // This move still reports a held left button, so the view must have ended the drag at the
        // release; relying on the reported buttons would scroll on.
        sendMouse(*view, QEvent::MouseMove, QPoint(60, 60));
        QCOMPARE(view->panOffset(), moves ? QPointF(20, 10) : QPointF());
    }

    void fadeRetargetsWithoutAJump()
    {
        auto view = makeView();
        QVERIFY(view->openImage(image(QStringLiteral("a.png"), QSize(100, 100), Qt::red), false));
        QVERIFY(view->openImage(image(QStringLiteral("b.png"), QSize(100, 100), Qt::green), true));
        fadeSteps(*view, 3);
        // After 3 of some 16 steps an even mix still holds about 13/16 of the red, near 207.
        QVERIFY(centreColour(*view).red() > 100);
        // The running fade was heading for green: the next one starts there.
        QVERIFY(view->openImage(image(QStringLiteral("c.png"), QSize(100, 100), Qt::blue), true));
        fadeSteps(*view, 1);
        // Had the new fade started from the mixed frame, red would still be strong. Starting from
        // pure green, one step leaves green near 239 and adds a little blue.
        QVERIFY2(centreColour(*view).red() < 10, qPrintable(centreColour(*view).name()));
        QVERIFY(centreColour(*view).green() > 200);
        fadeSteps(*view, 15);
        QCOMPARE(centreColour(*view), QColor(Qt::blue));
        QCOMPARE(view->currentPixmap().toImage().pixelColor(50, 50), QColor(Qt::blue));
    }

    void fadeOfDifferentShapesUsesTheLargerCanvas()
    {
        auto view = makeView();
        QVERIFY(view->openImage(image(QStringLiteral("a.png"), QSize(100, 50), Qt::red), false));
        QVERIFY(view->openImage(image(QStringLiteral("b.png"), QSize(50, 100), Qt::green), true));
        // Taken before the clock moves, so this is the start of the fade. The pictures become 128
        // x 64 and 64 x 128: neither covers the corner, which shows the background, and both cover
        // the middle.
        const QImage frame = view->pixmap().toImage();
        // Both are enlarged by 1.28 to a larger side of 128.
        QCOMPARE(frame.size(), QSize(128, 128));
        QCOMPARE(frame.pixelColor(0, 0), view->palette().color(view->backgroundRole()));
        QVERIFY(frame.pixelColor(64, 64).red() > 200);
    }

    void noFadeTimeShowsAtOnce()
    {
        auto view = makeView();
        view->setFadeMilliseconds(0);
        QVERIFY(view->openImage(image(QStringLiteral("a.png"), QSize(100, 100), Qt::red), false));
        QVERIFY(view->openImage(image(QStringLiteral("b.png"), QSize(100, 100), Qt::green), true));
        QCOMPARE(centreColour(*view), QColor(Qt::green));
    }
};

OB_GUI_TEST_MAIN(ImageViewTest)

#include "tst_imageview.moc"
