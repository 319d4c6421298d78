#pragma once

#include "gui/foundation/dialog.h"

#include <QStyle>

class QLayout;

namespace OB {

class IconLabel;

// A dialog with a large icon at the top left of its content.
class StandardDialog : public Dialog
{
    Q_OBJECT

public:
    StandardDialog(const QString& helpContext, QWidget* parent);

    void setIcon(QStyle::StandardPixmap pixmap, double scale);
    void setIcon(const QString& svgName, double scale);
    void setInformationIcon();
    void setQuestionIcon();
    void setWarningIcon();
    void setCriticalIcon();

    void setContent(QLayout* layout);

private:
    IconLabel* m_iconLabel;
    QWidget* m_content;
};

}
