/*
 * Declares a settings page that keeps its controls as members, so that the handlers can reach them
 * after they are built. The date and the time settings are handled by one set of functions, and a
 * bool tells them which of the two to work on.
 */
#pragma once

#include "gui/foundation/preferencesdialogpage.h"

namespace OB {

// Forward declarations are enough here because the members are only pointers; code that calls into
// these classes needs their full headers.
class AlignedLinePushButton;
class CheckBox;
class LineComboBox;
class LineEdit;
class ThemeComboBox;

// The look of the program: zoom, themes, button shape, fonts, spacing,
// thumbnails, dates and times, the age thermometer, ordering and colours of
// the lists. Every edit is stored and announced at once.
class AppearancePreferencesPage : public PreferencesDialogPage
{
    Q_OBJECT

public:
    explicit AppearancePreferencesPage(QWidget* parentWindow);

    void initialize() override;
    void retranslate();

    void onApplicationFontButtonClicked();
    void onFixedWidthFontButtonClicked();
    void onThumbnailSizeChanged();
    void onSpacingChanged();
    void onShowHelpButtonsChecked(bool on);
    void onCustomizeThermometerButtonClicked();

private:
    // The date and time members come in matching sets of three: kind combo, system edit and custom
    // combo. The flag date picks the set.
    void addFormatRow(bool date);
    // An index alone cannot tell the date combo from the time combo, so the caller has to pass
    // date along with it.
    void onFormatKindChanged(bool date, int index);
    void updateFormatEditors(bool date, bool custom);

    // Has no default value, unlike the pointers below, so the constructor must set it.
    QWidget* m_parentWindow;
    // From here on the pointers are null until their controls are created; nothing may use them
    // before that.
    ThemeComboBox* m_styleCombo = nullptr;
    LineComboBox* m_iconThemeCombo = nullptr;
    LineComboBox* m_roundedButtonsCombo = nullptr;
    LineComboBox* m_buttonGradientCombo = nullptr;
    AlignedLinePushButton* m_toolBarsButton = nullptr;
    LineComboBox* m_spacingCombo = nullptr;
    CheckBox* m_thumbnailsForImagesCheckBox = nullptr;
    CheckBox* m_thumbnailsForPdfsCheckBox = nullptr;
    CheckBox* m_thumbnailShowNameCheckBox = nullptr;
    CheckBox* m_thumbnailShowSizeCheckBox = nullptr;
    CheckBox* m_thumbnailShowTimeCheckBox = nullptr;
    LineComboBox* m_thumbnailSizeCombo = nullptr;
    LineComboBox* m_dateKindCombo = nullptr;
    LineEdit* m_systemDateEdit = nullptr;
    LineComboBox* m_customDateCombo = nullptr;
    LineComboBox* m_timeKindCombo = nullptr;
    LineEdit* m_systemTimeEdit = nullptr;
    LineComboBox* m_customTimeCombo = nullptr;
    CheckBox* m_timeDateLabelsCheckBox = nullptr;
    CheckBox* m_thermometerCheckBox = nullptr;
    LineComboBox* m_orderingCombo = nullptr;
    CheckBox* m_fileTypeColorCheckBox = nullptr;
    LineEdit* m_fileTypeColorEdit = nullptr;
    CheckBox* m_semitransparentCheckBox = nullptr;
    CheckBox* m_alternatingBackgroundCheckBox = nullptr;
    CheckBox* m_dirsInBracketsCheckBox = nullptr;
    CheckBox* m_showDotDotCheckBox = nullptr;
    CheckBox* m_showHelpButtonsCheckBox = nullptr;
};

}
