#pragma once

#include "gui/foundation/dialog.h"

#include <QList>
#include <QStyle>

class QLayout;

namespace OB {

class IconLabel;
class PushButton;

// A dialog with a large icon at the top left of its content.
class StandardDialog : public Dialog
{
    Q_OBJECT

public:
    StandardDialog(const QString& helpContext, QWidget* parent);

    void setIcon(QStyle::StandardPixmap pixmap, double scale);
    void setIcon(const QString& svgName, double scale);
    // An image file of the application folder, such as the program's own icon.
    void setImageIcon(const QString& fileName, double scale);
    void setInformationIcon();
    void setQuestionIcon();
    void setWarningIcon();
    void setCriticalIcon();

    void setContent(QLayout* layout);
    // The question, the widget below it if any, and the buttons of one width
    // in a row at the bottom, in their order.
    void setQuestionContent(const QString& question, QWidget* details, const QList<PushButton*>& buttons);

private:
    IconLabel* m_iconLabel;
    QWidget* m_content;
};

}
