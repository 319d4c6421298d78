#pragma once

#include "gui/foundation/preferencesdialogpage.h"

namespace OB {

class CheckBox;
class LineEdit;
class LineLabel;

// The image viewer's settings: zoom step, slideshow and the toolbars' hiding
// in full screen. Shown in a form of its own; every edit is stored at once.
class ImageViewerPreferencesPage : public PreferencesDialogPage
{
    Q_OBJECT

public:
    explicit ImageViewerPreferencesPage(QWidget* parent);

    void initialize() override;

    void updateFadeOutControls(bool on);
    void onFadeOutInChecked(bool on);

private:
    CheckBox* m_fadeOutInCheckBox;
    LineEdit* m_fadeOutDurationEdit;
    CheckBox* m_slideshowLoopCheckBox;
    LineEdit* m_slideshowDelayEdit;
    LineEdit* m_hideToolbarsDelayEdit;
    LineLabel* m_fadeOutUnitLabel;
    LineEdit* m_zoomStepEdit;
};

}
