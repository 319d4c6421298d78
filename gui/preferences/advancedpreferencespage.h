/*
 * Declares a preferences page of combos and check boxes whose constructor builds and connects the
 * rows, after which initialize() shows the stored values.
 */
#pragma once

#include "gui/foundation/preferencesdialogpage.h"

namespace OB {

class CheckBox;
class LineComboBox;
class PreferencesComboBox;

// The settings that fit neither the general nor the appearance page. Every
// change is stored the moment it is made.
class AdvancedPreferencesPage : public PreferencesDialogPage
{
    Q_OBJECT

public:
    explicit AdvancedPreferencesPage(QWidget* parent);

    // Only sets the state of existing controls, so it may be called again after the preferences
    // change elsewhere.
    void initialize() override;

    // An index past the table of periods, such as that of the last entry, stores -1.
    void onRefreshPeriodItemActivated(int index);
    void onHighDpiScaleFactorRoundingChanged(int index);
    void onThumbnailCacheLimitEdited();
    void onThumbnailLifetimeEdited();
    void onMaxHistoryCountChanged();
    void onUseNativeMenuBarClicked(bool on);
    void onDeveloperModeChecked(bool on);
    // Names the entries that carry numbers; needed again after a change of language.
    void retranslate();

private:
    // Dialogs and notices of the page open over this window.
    QWidget* m_parentWindow;
    LineComboBox* m_refreshPeriodCombo;
    CheckBox* m_developerModeCheckBox;
    CheckBox* m_naturalNumericSortingCheckBox;
    CheckBox* m_hideUnavailableDrivesCheckBox;
    LineComboBox* m_selectionModeCombo;
    PreferencesComboBox* m_quickFilterModeCombo;
    LineComboBox* m_sizeUnitsCombo;
    LineComboBox* m_thumbnailCacheLimitCombo;
    LineComboBox* m_thumbnailLifetimeCombo;
    LineComboBox* m_highDpiRoundingCombo;
    LineComboBox* m_proxyCombo;
    LineComboBox* m_goBackOrForwardCombo;
    LineComboBox* m_historyLimitCombo;
    CheckBox* m_swipeGesturesCheckBox;
    CheckBox* m_autoMergeCheckBox;
    CheckBox* m_nativeMenuCheckBox;
};

}
