/*
 * Checks how the image viewer preferences move between the settings store and their in-memory
 * values. Each test builds its own object, which takes up stored values when load() is called and
 * announces the result through changed. Text placed in the store beforehand shows how odd input is
 * converted, and reset() is judged both by the values and by the keys left behind.
 */
#include "gui/preferences/imageviewerpreferences.h"

#include "core/tasks/coreobjects.h"

#include "guitest.h"
#include "guitestmain.h"

#include <QSettings>
#include <QSignalSpy>

using OB::ImageViewerPreferences;

namespace {

const QString slideshowDelayKey = QStringLiteral("Preferences/ImageViewer/SlideshowDelay");
const QString imageOrderKey = QStringLiteral("Preferences/ImageViewer/ImageOrder");

}

class ImageViewerPreferencesTest : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void emptyStoreLoadsDefaults()
    {
        ImageViewerPreferences preferences;
        // The spy is attached before load(), so the count covers exactly the one signal that
        // loading sends, even with nothing stored.
        QSignalSpy changed(&preferences, &ImageViewerPreferences::changed);
        preferences.load();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(preferences.imageOrder.value(), ImageViewerPreferences::ByName);
        QCOMPARE(preferences.fadeOutFadeIn.value(), true);
        QCOMPARE(preferences.fadeOutMilliseconds.value(), 500);
        QCOMPARE(preferences.slideshowDelay.value(), 3);
        QCOMPARE(preferences.slideshowLoop.value(), true);
        QCOMPARE(preferences.hideToolbarsDelay.value(), 2);
        QCOMPARE(preferences.zoomStepPercent.value(), 10);
    }

    void storedTextLoads_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("loaded");
        QTest::newRow("number") << slideshowDelayKey << "5" << 5;
        // Text that is no number loads as 0, not as the default of 3.
        QTest::newRow("not a number") << slideshowDelayKey << "abc" << 0;
        // An order is not checked against the known ones: the stored "2" comes back as 2.
        QTest::newRow("unknown order kept as stored") << imageOrderKey << "2" << 2;
        QTest::newRow("unsorted") << imageOrderKey << "0" << int(ImageViewerPreferences::Unsorted);
    }

    void storedTextLoads()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, loaded);
        OB::CoreObjects::settings()->setValue(key, stored);
        ImageViewerPreferences preferences;
        preferences.load();
        // The key decides which value is compared, since both kinds of row share this function.
        const int value = key == imageOrderKey ? int(preferences.imageOrder.value()) : preferences.slideshowDelay.value();
        QCOMPARE(value, loaded);
    }

    void resetLeavesNoKey()
    {
        QSettings* settings = OB::CoreObjects::settings();
        ImageViewerPreferences preferences;
        preferences.load();
        // The values set here differ from the defaults, so each has to be put back by reset().
        preferences.imageOrder.setValue(ImageViewerPreferences::Unsorted);
        preferences.fadeOutFadeIn.setValue(false);
        preferences.fadeOutMilliseconds.setValue(100);
        preferences.slideshowDelay.setValue(9);
        preferences.slideshowLoop.setValue(false);
        preferences.hideToolbarsDelay.setValue(7);
        // A key that holds the default as text goes too.
        settings->setValue(QStringLiteral("Preferences/ImageViewer/ZoomStepPercent"), QStringLiteral("10"));
        // Attached after the changes above, so one signal is expected for the whole reset and not
        // one for each value.
        QSignalSpy changed(&preferences, &ImageViewerPreferences::changed);
        preferences.reset();
        QCOMPARE(changed.count(), 1);
        settings->beginGroup(QStringLiteral("Preferences/ImageViewer"));
        // Inside the group allKeys() lists only the keys below it, so an empty list means that no
        // image viewer key is left.
        QCOMPARE(settings->allKeys(), QStringList());
        settings->endGroup();
        QCOMPARE(preferences.slideshowDelay.value(), 3);
    }
};

OB_GUI_TEST_MAIN(ImageViewerPreferencesTest)

#include "tst_imageviewerpreferences.moc"
