/*
 * Checks that dialog sizes and window geometries pass through the shared settings from one window
 * to the next. Each test leaves a key absent or stores a value under it, attaches a persistor to a
 * widget, then compares the widget's size or the stored value. Dialog sizes are written at
 * destruction, so their key is read once the dialog is gone; window geometries are written on hide
 * and close, while the window still lives. Several tests share the same keys, so each needs
 * settings without the leftovers of the one before.
 */
#include "core/tasks/coreobjects.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/foundation/windowstatepersistor.h"

#include "guitestmain.h"
#include "scaledchild.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <cmath>
#include <memory>

using OB::CoreObjects;
using OB::WindowSizePersistor;
using OB::WindowStatePersistor;

namespace {

QSize screenFraction(double widthFactor, double heightFactor)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Rounds to the nearest pixel: 0.3 of a 1366 wide screen is 409.8 and gives 410, where a plain
    // cast would give 409.
    return QSize(int(std::lround(screen.width() * widthFactor)), int(std::lround(screen.height() * heightFactor)));
}

// An absent key gives an invalid QVariant, which is how the tests tell that nothing has been
// written yet.
QVariant stored(const QString& key)
{
    return CoreObjects::settings()->value(key);
}

}

class TestWindowPersistors : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void firstStartUsesFractions();
    void sizeKeptInDevicePixels_data();
    void sizeKeptInDevicePixels();
    void zeroWidthFallsBackToCurrentWidth();
    void widthOnlyCarriesStoredHeight();
    void sizeWrittenAtDestructionOnly();
    void nameOfTheBaseClass();
    void geometryWrittenOnHideAndClose();
    void geometryRestored();
    void corruptGeometryFallsBack();
};

void TestWindowPersistors::firstStartUsesFractions()
{
    QDialog dialog;
    WindowSizePersistor::watchSize(&dialog, 0.3, 0.2);
    QCOMPARE(dialog.size(), screenFraction(0.3, 0.2));

    QWidget window;
    WindowStatePersistor::watchGeometry(&window, 0.75, 0.75);
    QCOMPARE(window.size(), screenFraction(0.75, 0.75));
}

void TestWindowPersistors::sizeKeptInDevicePixels_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("restored");
    QTest::newRow("ratio 1") << 1.0 << QSize(1200, 800);
    // The stored 1200 x 800 divided by 1.5 is 800 x 533.3, rounded to 533.
    QTest::newRow("ratio 1.5") << 1.5 << QSize(800, 533);
    QTest::newRow("ratio 2") << 2.0 << QSize(600, 400);
}

void TestWindowPersistors::sizeKeptInDevicePixels()
{
    QFETCH(double, scale);
    QFETCH(QSize, restored);
    OB_RUN_SCALED(scale);
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), scale);

    // Written at ratio 2 as a 600 x 400 dialog.
    CoreObjects::settings()->setValue(QStringLiteral("Dialog/Size"), QSize(1200, 800));
    {
        QDialog dialog;
        WindowSizePersistor::watchSize(&dialog, 0.3, 0.3, QStringLiteral("Dialog"));
        QCOMPARE(dialog.size(), restored);
        dialog.show();
        // Leaving the scope destroys the dialog, which writes this size times the ratio: at 1.5,
        // 300 x 200 becomes 450 x 300.
        dialog.resize(300, 200);
    }
    const QSize device(int(std::lround(300 * scale)), int(std::lround(200 * scale)));
    QCOMPARE(stored(QStringLiteral("Dialog/Size")).toSize(), device);
}

void TestWindowPersistors::zeroWidthFallsBackToCurrentWidth()
{
    // Width and height are judged apart: the zero width is passed over for the current 321, while
    // the stored 500 is still used.
    CoreObjects::settings()->setValue(QStringLiteral("Dialog/Size"), QSize(0, 500));
    QDialog dialog;
    dialog.resize(321, 100);
    WindowSizePersistor::watchSize(&dialog, 0.3, 0.3, QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), QSize(321, 500));
}

void TestWindowPersistors::widthOnlyCarriesStoredHeight()
{
    // The stored height is neither applied nor replaced: the dialog keeps its 100, and its last
    // height of 300 is dropped for the 450 already stored.
    CoreObjects::settings()->setValue(QStringLiteral("Dialog/Size"), QSize(700, 450));
    {
        QDialog dialog;
        dialog.resize(100, 100);
        WindowSizePersistor::watchWidth(&dialog, 0.3, QStringLiteral("Dialog"));
        QCOMPARE(dialog.size(), QSize(700, 100));
        dialog.show();
        dialog.resize(650, 300);
    }
    QCOMPARE(stored(QStringLiteral("Dialog/Size")).toSize(), QSize(650, 450));
}

void TestWindowPersistors::sizeWrittenAtDestructionOnly()
{
    auto dialog = std::make_unique<QDialog>();
    WindowSizePersistor::watchSize(dialog.get(), 0.3, 0.3, QStringLiteral("Dialog"));
    dialog->show();
    dialog->resize(410, 310);
    dialog->hide();
    dialog->close();
    QVERIFY(!stored(QStringLiteral("Dialog/Size")).isValid());
    dialog.reset();
    QCOMPARE(stored(QStringLiteral("Dialog/Size")).toSize(), QSize(410, 310));
}

// A persistor made in a base-class constructor names the base class.
class BaseDialog : public QDialog
{
public:
    // While this constructor runs, metaObject() gives the data of QDialog, since BaseDialog has no
    // Q_OBJECT of its own, so the key is QDialog/Size.
    BaseDialog() { WindowSizePersistor::watchWidth(this, 0.3); }
};

class SubDialog : public BaseDialog
{
    Q_OBJECT
};

void TestWindowPersistors::nameOfTheBaseClass()
{
    {
        SubDialog dialog;
        dialog.show();
        dialog.resize(333, 100);
    }
    QCOMPARE(stored(QStringLiteral("QDialog/Size")).toSize().width(), 333);
    // A plain QDialog has the same key and so picks up the width that the SubDialog left.
    QDialog other;
    WindowSizePersistor::watchWidth(&other, 0.3);
    QCOMPARE(other.width(), 333);
}

void TestWindowPersistors::geometryWrittenOnHideAndClose()
{
    QWidget window;
    WindowStatePersistor::watchGeometry(&window, 0.5, 0.5, QStringLiteral("Window"));
    window.show();
    QVERIFY(!stored(QStringLiteral("Window/Geometry")).isValid());
    window.hide();
    QCOMPARE(stored(QStringLiteral("Window/Geometry")).toByteArray(), window.saveGeometry());

    // Clears what hide() wrote, so that the next comparison can only be met by a new write.
    CoreObjects::settings()->remove(QStringLiteral("Window/Geometry"));
    window.show();
    window.resize(500, 400);
    window.close();
    QCOMPARE(stored(QStringLiteral("Window/Geometry")).toByteArray(), window.saveGeometry());
}

void TestWindowPersistors::geometryRestored()
{
    {
        QWidget window;
        WindowStatePersistor::watchGeometry(&window, 0.5, 0.5, QStringLiteral("Window"));
        window.show();
        window.resize(432, 321);
        window.close();
    }
    QWidget window;
    WindowStatePersistor::watchGeometry(&window, 0.5, 0.5, QStringLiteral("Window"));
    QCOMPARE(window.size(), QSize(432, 321));
}

void TestWindowPersistors::corruptGeometryFallsBack()
{
    // QWidget::restoreGeometry() refuses data that lacks its header, so the fractions have to
    // apply as on a first start.
    CoreObjects::settings()->setValue(QStringLiteral("Window/Geometry"), QByteArray("not a geometry"));
    QWidget window;
    WindowStatePersistor::watchGeometry(&window, 0.5, 0.4, QStringLiteral("Window"));
    QCOMPARE(window.size(), screenFraction(0.5, 0.4));
}

OB_GUI_TEST_MAIN(TestWindowPersistors)
#include "tst_windowpersistors.moc"
