/*
 * Drives the dialog that edits the two end colours of the time thermometer and checks what reaches
 * the preview, the preferences and the settings store. Each test builds a dialog of its own, finds
 * the colour editors by position and the buttons by text, and enters whole colours one component
 * at a time. Edits show in the preview at once, but OK is what carries them on to the preferences,
 * and several tests count the changed signals to tell the two apart. Tests that expect the
 * defaults, (208, 64, 64, 176) and (48, 80, 208, 32), need to start with neither colour stored.
 */
#include "core/tasks/coreobjects.h"
#include "gui/foundation/coloredit.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/preferences/appearancepreferencespage.h"
#include "gui/preferences/customizethermometerdialog.h"
#include "gui/preferences/thermometerpreview.h"

#include "guitestmain.h"
#include "looktest.h"
#include "pagetesting.h"

#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

using OB::ColorEdit;
using OB::CustomizeThermometerDialog;
using OB::Preferences;
using OB::ThermometerPreview;
using OB::Test::hasStoredKey;
using OB::Test::storedValue;

namespace {

const QString hottestKey = QStringLiteral("Preferences/ThermometerHottestColor");
const QString coolestKey = QStringLiteral("Preferences/ThermometerCoolestColor");

// Index 0 is the hottest colour and 1 the coolest. That rests on the order in which the dialog
// creates its editors, since findChildren follows child order. An index past the last editor gives
// nullptr.
ColorEdit* colorEdit(const CustomizeThermometerDialog& dialog, int index)
{
    const QList<ColorEdit*> edits = dialog.findChildren<ColorEdit*>();
    return index < edits.size() ? edits.at(index) : nullptr;
}

// The whole text has to match, so a caption with a mnemonic ampersand would not be found by its
// plain words. The first match wins, and no match gives nullptr.
OB::PushButton* button(const QWidget& dialog, const QString& text)
{
    for (OB::PushButton* candidate : dialog.findChildren<OB::PushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// As the user sets it: box by box, each a change of its own.
void enter(ColorEdit* edit, const QColor& color)
{
    // The order is red, green, blue, alpha, which is why component(1) is green and component(3)
    // alpha where a test sets a single box.
    const int values[] = {color.red(), color.green(), color.blue(), color.alpha()};
    for (int i = 0; i < 4; ++i)
        edit->component(i)->setValue(values[i]);
}

}

class TestCustomizeThermometerDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void showsTheStoredColours()
    {
        // Only one of the two colours is set, so the dialog has to show a stored value next to a
        // default.
        Preferences::thermometerHottestColor.setValue(QColor(1, 2, 3, 4));
        CustomizeThermometerDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Customize time thermometer (experimental)"));
        QCOMPARE(colorEdit(dialog, 0)->color(), QColor(1, 2, 3, 4));
        QCOMPARE(colorEdit(dialog, 1)->color(), QColor(48, 80, 208, 32));
        auto* preview = dialog.findChild<ThermometerPreview*>();
        QCOMPARE(preview->hottestColor, QColor(1, 2, 3, 4));
        QCOMPARE(preview->coolestColor, QColor(48, 80, 208, 32));
        QVERIFY(button(dialog, QStringLiteral("OK"))->isEnabled());
    }

    void okWithoutChangeOnlyAnnounces()
    {
        CustomizeThermometerDialog dialog(nullptr);
        // Connected after the dialog is built, so that the count covers the OK click alone.
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        button(dialog, QStringLiteral("OK"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!hasStoredKey(hottestKey));
        QVERIFY(!hasStoredKey(coolestKey));
    }

    void confirmedColoursAreStored_data()
    {
        QTest::addColumn<QColor>("hottest");
        QTest::addColumn<bool>("stored");
        QTest::newRow("default drops the key") << QColor(208, 64, 64, 176) << false;
        QTest::newRow("other colour") << QColor(10, 20, 30, 40) << true;
    }

    void confirmedColoursAreStored()
    {
        QFETCH(QColor, hottest);
        QFETCH(bool, stored);
        // Gives both rows a key to start from. The row with the default colour must remove it,
        // while (10, 20, 30, 40) must replace its value.
        Preferences::thermometerHottestColor.setValue(QColor(200, 0, 0, 255));
        QVERIFY(hasStoredKey(hottestKey));
        CustomizeThermometerDialog dialog(nullptr);
        enter(colorEdit(dialog, 0), hottest);
        enter(colorEdit(dialog, 1), QColor(0, 0, 255, 0));
        // Set up after the eight single edits. Two changed colours must still give one signal on
        // OK, not one each.
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        button(dialog, QStringLiteral("OK"))->click();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(Preferences::thermometerHottestColor.value(), hottest);
        QCOMPARE(hasStoredKey(hottestKey), stored);
        if (stored)
            QCOMPARE(storedValue(hottestKey).value<QColor>(), hottest);
        QCOMPARE(storedValue(coolestKey).value<QColor>(), QColor(0, 0, 255, 0));
    }

    void editsReachThePreviewOnly_data()
    {
        QTest::addColumn<bool>("cancel");
        // The flag picks the way out: true clicks the Cancel button, false presses Escape.
        QTest::newRow("cancel") << true;
        QTest::newRow("escape") << false;
    }

    void editsReachThePreviewOnly()
    {
        QFETCH(bool, cancel);
        CustomizeThermometerDialog dialog(nullptr);
        dialog.show();
        QSignalSpy changed(Preferences::instance(), &Preferences::changed);
        auto* preview = dialog.findChild<ThermometerPreview*>();
        colorEdit(dialog, 0)->component(1)->setValue(200);
        // Green alone goes from 64 to 200. The other three components must keep their defaults.
        QCOMPARE(preview->hottestColor, QColor(208, 200, 64, 176));
        colorEdit(dialog, 1)->component(3)->setValue(255);
        QCOMPARE(preview->coolestColor, QColor(48, 80, 208, 255));
        if (cancel)
            button(dialog, QStringLiteral("Cancel"))->click();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The spy was connected before the edits, so zero covers the editing as well as the way
        // out.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(Preferences::thermometerHottestColor.value(), QColor(208, 64, 64, 176));
        QCOMPARE(Preferences::thermometerCoolestColor.value(), QColor(48, 80, 208, 32));
        QVERIFY(!hasStoredKey(hottestKey));
        QVERIFY(!hasStoredKey(coolestKey));
    }

    // A transparent end shows the Base colour it is painted over.
    void previewBlendsOverBase()
    {
        CustomizeThermometerDialog dialog(nullptr);
        enter(colorEdit(dialog, 0), QColor(255, 0, 0, 0));
        enter(colorEdit(dialog, 1), QColor(0, 0, 255, 255));
        auto* preview = dialog.findChild<ThermometerPreview*>();
        // The width is arbitrary, but the height comes from the size hint, which the next check
        // ties to the base widget height.
        preview->resize(200, preview->sizeHint().height());
        QCOMPARE(preview->sizeHint().height(), Preferences::baseWidgetHeight());
        const QImage picture = preview->grab().toImage();
        const QColor base = preview->palette().color(QPalette::Base);
        const int middle = picture.height() / 2;
        // With alpha 0 nothing of the red may remain, so this pixel has to equal Base exactly.
        // QColor::rgb() reports an opaque colour, which keeps alpha out of the comparison.
        QCOMPARE(picture.pixelColor(0, middle).rgb(), base.rgb());
        const QColor right = picture.pixelColor(picture.width() - 1, middle);
        // The last column may still hold a trace of the other end, so near blue is accepted: (5,
        // 5, 250) would pass, (20, 0, 250) would not.
        QVERIFY(right.red() < 16 && right.green() < 16 && right.blue() > 240);
    }

    void reopensAsLeft()
    {
        {
            // The inner scope destroys this dialog before the next one is built, so the width and
            // the colour can come back only from what was kept outside it.
            CustomizeThermometerDialog dialog(nullptr);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.resize(613, dialog.height());
            enter(colorEdit(dialog, 1), QColor(9, 9, 9, 9));
            button(dialog, QStringLiteral("OK"))->click();
        }
        CustomizeThermometerDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.width(), 613);
        QCOMPARE(colorEdit(dialog, 1)->color(), QColor(9, 9, 9, 9));
        // The size is filed under the full class name, so renaming the class or its namespace
        // affects this key.
        QVERIFY(OB::CoreObjects::settings()->contains(QStringLiteral("OB::CustomizeThermometerDialog/Size")));
    }

    void appearancePageOpensIt()
    {
        OB::Test::InitializedPage<OB::AppearancePreferencesPage> shown;
        shown.host.window()->show();
        auto* customize = OB::Test::rowControl<QPushButton>(*shown.page, QStringLiteral("Time thermometer"));
        QVERIFY(customize);
        QVERIFY(customize->isEnabled());
        customize->click();
        // The search covers the children of the host window, so a dialog opened without a parent
        // there would fail the test.
        auto* dialog = shown.host.window()->findChild<CustomizeThermometerDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        // With delete-on-close set, rejecting also disposes of the dialog, and the pointer must
        // not be used afterwards.
        dialog->reject();
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        // Comes before the dialog is created, so that the dialog is built under the look of the
        // row.
        OB_TAKE_LOOK();
        CustomizeThermometerDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Delivers the pending layout requests now, so that the grab shows the settled geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("customizethermometerdialog"), look));
        QCOMPARE(OB::Test::widgetsOutside(dialog), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestCustomizeThermometerDialog)

#include "tst_customizethermometerdialog.moc"
