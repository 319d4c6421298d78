/*
 * Drives the image viewer preferences page through its real widgets and compares them with the
 * application's preferences object and the settings store. Values flow from that shared object
 * into the fields when a page is built, and each edit flows back at once, is stored and is
 * announced by changed. Tests that need particular starting values therefore set them before
 * building the page, and attach their spy afterwards so that only the step under test is counted.
 */
#include "gui/preferences/imageviewerpreferencespage.h"

#include "core/tasks/coreobjects.h"
#include "gui/app/application.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/widgetutils.h"
#include "gui/preferences/imageviewerpreferences.h"

#include "guitest.h"
#include "guitestmain.h"
#include "looktest.h"
#include "pagetesting.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <memory>

using OB::ImageViewerPreferences;
using OB::ImageViewerPreferencesPage;
using OB::Test::hasStoredKey;
using OB::Test::rowControl;
using OB::Test::storedValue;

namespace {

// These labels serve both as the expected row texts and as the keys by which rowControl finds a
// row, so they have to match the page's own texts exactly.
const QString zoomStep = QStringLiteral("Zoom step");
const QString loop = QStringLiteral("Play slideshow in loop");
const QString displayTime = QStringLiteral("Slideshow image display time");
const QString transition = QStringLiteral("Smooth transition in slideshow");
const QString hideToolbars = QStringLiteral("Hide toolbars in fullscreen mode after");

// The object the page reads and writes, shared by the whole application; a separately built
// ImageViewerPreferences would not show what the page changed.
ImageViewerPreferences* preferences()
{
    return OB::Application::imageViewerPreferences();
}

// The page in its own form, as the image viewer opens it.
struct ShownPage
{
    // The page is created first because the form is built around it. The members are initialized
    // in the order of their declaration, so page must stay declared above form.
    ShownPage()
        : page(new ImageViewerPreferencesPage(nullptr))
        , form(OB::WidgetUtils::createPreferencesPageForm(page))
    {
    }

    // Picks the control by type as well as by label, since the transition row holds a check box, a
    // line edit and a unit label.
    QLineEdit* edit(const QString& label) const { return rowControl<QLineEdit>(*page, label); }

    ImageViewerPreferencesPage* page;
    std::unique_ptr<OB::FormWidget> form;
};

}

class ImageViewerPreferencesPageTest : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void rowsInOrder()
    {
        const ShownPage shown;
        QCOMPARE(OB::Test::rowLabels(*shown.page), QStringList({zoomStep, loop, displayTime, transition, hideToolbars}));
        // The only label looked up as a control in a row is the unit shown beside its field.
        QCOMPARE(rowControl<QLabel>(*shown.page, zoomStep)->text(), QStringLiteral("%"));
        QCOMPARE(rowControl<QLabel>(*shown.page, transition)->text(), QStringLiteral("milliseconds"));
        QCOMPARE(rowControl<QLabel>(*shown.page, hideToolbars)->text(), QStringLiteral("seconds"));
    }

    void showsStoredValuesWithoutWriting()
    {
        ImageViewerPreferences* values = preferences();
        values->zoomStepPercent.setValue(25);
        values->slideshowLoop.setValue(false);
        values->slideshowDelay.setValue(7);
        values->fadeOutFadeIn.setValue(false);
        values->fadeOutMilliseconds.setValue(800);
        values->hideToolbarsDelay.setValue(4);
        // Attached after the values are set and before the page is built, so any signal counted
        // comes from filling in the widgets; none is expected.
        QSignalSpy changed(values, &ImageViewerPreferences::changed);
        const ShownPage shown;
        QCOMPARE(shown.edit(zoomStep)->text(), QStringLiteral("25"));
        QCOMPARE(rowControl<QCheckBox>(*shown.page, loop)->isChecked(), false);
        QCOMPARE(shown.edit(displayTime)->text(), QStringLiteral("7"));
        QCOMPARE(rowControl<QCheckBox>(*shown.page, transition)->isChecked(), false);
        QCOMPARE(shown.edit(transition)->text(), QStringLiteral("800"));
        QCOMPARE(shown.edit(hideToolbars)->text(), QStringLiteral("4"));
        // Opened with the transition off, its duration cannot be edited.
        QVERIFY(!shown.edit(transition)->isEnabled());
        QVERIFY(!rowControl<QLabel>(*shown.page, transition)->isEnabled());
        QCOMPARE(changed.count(), 0);
        // Filling the field with 25 must not have written another value back through the edit
        // handler.
        QCOMPARE(values->zoomStepPercent.value(), 25);
    }

    void typedTextIsStored_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("keyKept");
        const QString zoomKey = QStringLiteral("Preferences/ImageViewer/ZoomStepPercent");
        const QString delayKey = QStringLiteral("Preferences/ImageViewer/SlideshowDelay");
        const QString durationKey = QStringLiteral("Preferences/ImageViewer/FadeOutMilliseconds");
        const QString hideKey = QStringLiteral("Preferences/ImageViewer/HideToolbarsDelay");
        // The zoom step is held between 1 and 100, so 250 is stored as 100 and -5 as 1.
        QTest::newRow("zoom above the bound") << zoomStep << zoomKey << "250" << 100 << true;
        QTest::newRow("zoom zero") << zoomStep << zoomKey << "0" << 1 << true;
        QTest::newRow("zoom negative") << zoomStep << zoomKey << "-5" << 1 << true;
        QTest::newRow("zoom not a number") << zoomStep << zoomKey << "ab" << 1 << true;
        // Text too large for an int converts to 0, as "ab" does, and is then raised to 1; it is
        // not capped at 100.
        QTest::newRow("zoom beyond int") << zoomStep << zoomKey << "99999999999" << 1 << true;
        // A value equal to the default is not kept in the store: typing 10 removes the key.
        QTest::newRow("zoom default") << zoomStep << zoomKey << "10" << 10 << false;
        QTest::newRow("display time") << displayTime << delayKey << "12" << 12 << true;
        QTest::newRow("display time zero") << displayTime << delayKey << "0" << 1 << true;
        QTest::newRow("hide delay negative") << hideToolbars << hideKey << "-3" << 1 << true;
        // The duration has no lower bound, so -100 is stored unchanged, and "x" is stored as 0
        // because nothing raises it.
        QTest::newRow("duration negative") << transition << durationKey << "-100" << -100 << true;
        QTest::newRow("duration not a number") << transition << durationKey << "x" << 0 << true;
        QTest::newRow("duration default") << transition << durationKey << "500" << 500 << false;
    }

    void typedTextIsStored()
    {
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(bool, keyKept);
        // Not the default, so that typing the default has a key to remove.
        OB::CoreObjects::settings()->setValue(key, 42);
        // The line above writes straight to the store, so the shared object has to load again
        // before the page can show 42.
        preferences()->load();
        const ShownPage shown;
        QLineEdit* edit = shown.edit(label);
        // With the old text selected the first key replaces it; otherwise "12" would be added to
        // the 42 already there.
        edit->selectAll();
        QSignalSpy changed(preferences(), &ImageViewerPreferences::changed);
        QTest::keyClicks(edit, typed);
        // Each key is handled by itself, so typing "250" passes through 2 and 25 before ending at
        // 100. The number of signals depends on the text, hence only a lower limit.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(hasStoredKey(key), keyKept);
        // When the default was typed there is no key left to read, so the stored column is
        // compared only for rows that keep theirs.
        if (keyKept)
            QCOMPARE(storedValue(key).toInt(), stored);
        // The field keeps what was typed.
        QCOMPARE(edit->text(), typed);
    }

    void emptiedFieldStoresItsFloor_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("stored");
        QTest::newRow("zoom step") << zoomStep << 1;
        QTest::newRow("display time") << displayTime << 1;
        QTest::newRow("hide delay") << hideToolbars << 1;
        // Empty text converts to 0. The other three fields raise that to 1, while the duration
        // keeps 0.
        QTest::newRow("duration") << transition << 0;
    }

    void emptiedFieldStoresItsFloor()
    {
        QFETCH(QString, label);
        QFETCH(int, stored);
        const ShownPage shown;
        QLineEdit* edit = shown.edit(label);
        edit->selectAll();
        // Emptied by a key press, the way a user does it, so the same handling runs as for typed
        // text.
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), QString());
        ImageViewerPreferences* values = preferences();
        // The rows differ only in the value they touch, so the label selects it; the last branch
        // is the duration.
        const int value = label == zoomStep        ? values->zoomStepPercent.value()
                          : label == displayTime   ? values->slideshowDelay.value()
                          : label == hideToolbars  ? values->hideToolbarsDelay.value()
                                                   : values->fadeOutMilliseconds.value();
        QCOMPARE(value, stored);
    }

    void everyKeystrokeIsStoredAndAnnounced()
    {
        const ShownPage shown;
        QLineEdit* edit = shown.edit(zoomStep);
        // Emptied before the connection is made, so the list records only the two keystrokes that
        // follow.
        edit->clear();
        QList<int> seen;
        // The field is the context object, so the connection ends with it. The preferences object
        // lives on after this test, and the lambda refers to a local list.
        QObject::connect(preferences(), &ImageViewerPreferences::changed, edit,
                         [&seen] { seen.append(preferences()->zoomStepPercent.value()); });
        QTest::keyClicks(edit, QStringLiteral("15"));
        // The value is read inside the handler, which shows that it is already stored when changed
        // is sent: "1" gives 1, then "15" gives 15.
        QCOMPARE(seen, QList<int>({1, 15}));
    }

    void smoothTransitionSwitchesItsDuration()
    {
        // A duration other than the default of 500 shows that switching the transition off and on
        // leaves the number alone.
        preferences()->fadeOutMilliseconds.setValue(700);
        const ShownPage shown;
        auto* box = rowControl<QCheckBox>(*shown.page, transition);
        QVERIFY(box->isChecked());
        QVERIFY(shown.edit(transition)->isEnabled());
        QSignalSpy changed(preferences(), &ImageViewerPreferences::changed);

        // Switching off stores false and disables the field together with its unit label. The 700
        // stays, and one signal covers the whole click.
        box->click();
        QCOMPARE(preferences()->fadeOutFadeIn.value(), false);
        QCOMPARE(storedValue(QStringLiteral("Preferences/ImageViewer/FadeOutFadeIn")).toBool(), false);
        QVERIFY(!shown.edit(transition)->isEnabled());
        QVERIFY(!rowControl<QLabel>(*shown.page, transition)->isEnabled());
        QCOMPARE(preferences()->fadeOutMilliseconds.value(), 700);
        QCOMPARE(changed.count(), 1);

        // Switching back on returns to the default, so the key is removed from the store instead
        // of being written as true.
        box->click();
        QVERIFY(shown.edit(transition)->isEnabled());
        QVERIFY(rowControl<QLabel>(*shown.page, transition)->isEnabled());
        QVERIFY(!hasStoredKey(QStringLiteral("Preferences/ImageViewer/FadeOutFadeIn")));
        QCOMPARE(changed.count(), 2);
    }

    void loopIsStored()
    {
        const ShownPage shown;
        QSignalSpy changed(preferences(), &ImageViewerPreferences::changed);
        // The loop is on by default, so one click turns it off and stores false.
        rowControl<QCheckBox>(*shown.page, loop)->click();
        QCOMPARE(preferences()->slideshowLoop.value(), false);
        QCOMPARE(storedValue(QStringLiteral("Preferences/ImageViewer/SlideshowLoop")).toBool(), false);
        QCOMPARE(changed.count(), 1);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        // Provides the variable look for the current data row, which keepGrab uses below.
        OB_TAKE_LOOK();
        const ShownPage shown;
        shown.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.form.get()));
        // Delivers the pending layout requests now, so the picture and the positions measured
        // below come from the finished layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = shown.form->grab();
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("imageviewerpreferencespage"), look));
        // Every field is tall enough for its text and lies inside the form.
        for (const QString& label : {zoomStep, displayTime, transition, hideToolbars}) {
            QLineEdit* edit = shown.edit(label);
            // The field's position is relative to its parent, so it is mapped into the form before
            // being compared with the form's rectangle.
            const QRect area(edit->mapTo(shown.form.get(), QPoint()), edit->size());
            QVERIFY2(shown.form->rect().contains(area), qPrintable(label));
            QVERIFY(edit->height() >= edit->fontMetrics().height());
        }
    }
};

OB_GUI_TEST_MAIN(ImageViewerPreferencesPageTest)
#include "tst_imageviewerpreferencespage.moc"
