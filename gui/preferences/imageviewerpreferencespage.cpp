/*
 * Builds the rows for the image viewer's settings and writes each user edit straight into the
 * ImageViewerPreferences instance, then emits its changed(). The constructor creates and connects
 * the widgets but leaves them unfilled; initialize() copies the current values in and can be
 * repeated. The connections use textEdited and clicked, which Qt does not emit for setText() or
 * setChecked(), so filling the page writes nothing back. The instance must be set before the page
 * is built, because the constructor dereferences it.
 */
#include "gui/preferences/imageviewerpreferencespage.h"

#include "gui/foundation/checkbox.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/preferences/imageviewerpreferences.h"
#include "gui/preferences/preferencesrows.h"

#include <algorithm>
#include <limits>

namespace OB {

namespace {

const char* const imageViewerContext = "OB::ImageViewerPreferencesPage";

// Whatever the user typed yields a number: anything but a whole decimal int
// counts as 0, so the field never refuses input.
int typedNumber(const QString& text)
{
    // Overflow counts as a failed conversion too: "99999999999" gives 0, not the largest int, so a
    // delay field with a minimum of 1 then stores 1.
    return text.toInt(nullptr, 10);
}

// Each edit stores at once and tells the viewer, even when nothing changed.
void connectNumberEdit(LineEdit* edit, PreferencesValue<int>& value, int minimum, int maximum)
{
    ImageViewerPreferences* preferences = ImageViewerPreferences::instance();
    // The lambda keeps a reference to a member of preferences, so preferences is also the context
    // object: the connection ends with the object that holds the value.
    QObject::connect(edit, &QLineEdit::textEdited, preferences, [preferences, &value, minimum, maximum](const QString& text) {
        // Only the stored number is clamped, not the text. With the zoom limits 1 to 100, typing
        // "250" stores 100 and clearing the field stores 1, while the field keeps what was typed
        // until initialize() fills it again.
        value.setValue(std::clamp(typedNumber(text), minimum, maximum));
        emit preferences->changed();
    });
}

}

ImageViewerPreferencesPage::ImageViewerPreferencesPage(QWidget* parent)
    : PreferencesDialogPage(parent)
    , m_fadeOutInCheckBox(new CheckBox(nullptr))
    , m_fadeOutDurationEdit(new LineEdit(nullptr))
    , m_slideshowLoopCheckBox(new CheckBox(nullptr))
    , m_slideshowDelayEdit(new LineEdit(nullptr))
    , m_hideToolbarsDelayEdit(new LineEdit(nullptr))
    , m_fadeOutUnitLabel(PreferencesRows::unitLabel(imageViewerContext, QT_TR_NOOP("milliseconds")))
    , m_zoomStepEdit(new LineEdit(nullptr))
{
    ImageViewerPreferences* preferences = ImageViewerPreferences::instance();
    constexpr int unbounded = std::numeric_limits<int>::max();
    LineLabel* percent = PreferencesRows::unitLabel(imageViewerContext, QT_TR_NOOP("%"));
    // Two labels with the same text, as a widget can sit in only one row.
    LineLabel* displaySeconds = PreferencesRows::unitLabel(imageViewerContext, QT_TR_NOOP("seconds"));
    LineLabel* hideSeconds = PreferencesRows::unitLabel(imageViewerContext, QT_TR_NOOP("seconds"));

    addRow(PreferencesRows::label(imageViewerContext, QT_TR_NOOP("Zoom step")),
           PreferencesRows::row({{m_zoomStepEdit, 0}, {percent, 0}}));
    connectNumberEdit(m_zoomStepEdit, preferences->zoomStepPercent, ImageViewerPreferences::minimumZoomStepPercent,
                      ImageViewerPreferences::maximumZoomStepPercent);

    addRow(PreferencesRows::label(imageViewerContext, QT_TR_NOOP("Play slideshow in loop")), m_slideshowLoopCheckBox);
    connect(m_slideshowLoopCheckBox, &QAbstractButton::clicked, preferences, [preferences](bool on) {
        preferences->slideshowLoop.setValue(on);
        emit preferences->changed();
    });

    addRow(PreferencesRows::label(imageViewerContext, QT_TR_NOOP("Slideshow image display time")),
           PreferencesRows::row({{m_slideshowDelayEdit, 0}, {displaySeconds, 0}}));
    connectNumberEdit(m_slideshowDelayEdit, preferences->slideshowDelay, ImageViewerPreferences::minimumDelaySeconds,
                      unbounded);

    addRow(PreferencesRows::label(imageViewerContext, QT_TR_NOOP("Smooth transition in slideshow")),
           PreferencesRows::row({{m_fadeOutInCheckBox, 0}, {m_fadeOutDurationEdit, 0}, {m_fadeOutUnitLabel, 0}}));
    // Handled by a method of the page instead of a storing lambda, because the duration field and
    // its unit must follow the box as well.
    connect(m_fadeOutInCheckBox, &QAbstractButton::clicked, this, &ImageViewerPreferencesPage::onFadeOutInChecked);
    // The duration is stored as typed, negative numbers included.
    connectNumberEdit(m_fadeOutDurationEdit, preferences->fadeOutMilliseconds, std::numeric_limits<int>::min(),
                      unbounded);

    addRow(PreferencesRows::label(imageViewerContext, QT_TR_NOOP("Hide toolbars in fullscreen mode after")),
           PreferencesRows::row({{m_hideToolbarsDelayEdit, 0}, {hideSeconds, 0}}));
    connectNumberEdit(m_hideToolbarsDelayEdit, preferences->hideToolbarsDelay,
                      ImageViewerPreferences::minimumDelaySeconds, unbounded);
}

void ImageViewerPreferencesPage::initialize()
{
    const ImageViewerPreferences* preferences = ImageViewerPreferences::instance();
    m_zoomStepEdit->setText(QString::number(preferences->zoomStepPercent.value()));
    m_fadeOutInCheckBox->setChecked(preferences->fadeOutFadeIn.value());
    m_fadeOutDurationEdit->setText(QString::number(preferences->fadeOutMilliseconds.value()));
    // setChecked() emits no clicked(), so onFadeOutInChecked() does not run here and the enabled
    // state has to be set directly.
    updateFadeOutControls(preferences->fadeOutFadeIn.value());
    m_slideshowLoopCheckBox->setChecked(preferences->slideshowLoop.value());
    m_slideshowDelayEdit->setText(QString::number(preferences->slideshowDelay.value()));
    m_hideToolbarsDelayEdit->setText(QString::number(preferences->hideToolbarsDelay.value()));
}

void ImageViewerPreferencesPage::updateFadeOutControls(bool on)
{
    // Only the widgets are switched; the stored duration stays as it is and applies again once the
    // transition is turned back on.
    m_fadeOutDurationEdit->setEnabled(on);
    m_fadeOutUnitLabel->setEnabled(on);
}

void ImageViewerPreferencesPage::onFadeOutInChecked(bool on)
{
    updateFadeOutControls(on);
    ImageViewerPreferences* preferences = ImageViewerPreferences::instance();
    preferences->fadeOutFadeIn.setValue(on);
    emit preferences->changed();
}

}
