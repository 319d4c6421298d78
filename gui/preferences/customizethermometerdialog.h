#pragma once

#include "gui/foundation/dialog.h"

#include <QColor>

namespace OB {

class ColorEdit;
class PushButton;
class ThermometerPreview;

// The two end colours of the time thermometer, with the scale they give;
// stored only on OK.
class CustomizeThermometerDialog : public Dialog
{
    Q_OBJECT

public:
    explicit CustomizeThermometerDialog(QWidget* parent);

    void accept() override;

private:
    void onValueChanged();

    ColorEdit* m_hottestEdit;
    ColorEdit* m_coolestEdit;
    ThermometerPreview* m_preview;
    PushButton* m_okButton;
    QColor m_hottestColor;
    QColor m_coolestColor;
};

}
