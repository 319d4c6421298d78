#pragma once

#include <QPointer>
#include <QPushButton>

namespace OB {

class WidthEqualizer;

// A push button of the toolkit's height that can share its width with others,
// as the buttons of a dialog's button row do.
class PushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit PushButton(QWidget* parent);
    PushButton(const QString& text, QWidget* parent);

    // Joins the equalizer at once with the toolkit's width of the button.
    void setWidthEqualizer(WidthEqualizer* equalizer);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QPointer<WidthEqualizer> m_widthEqualizer;
};

}
