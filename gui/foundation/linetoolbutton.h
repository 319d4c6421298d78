#pragma once

#include <QPointer>
#include <QToolButton>

namespace OB {

class WidthEqualizer;

// A tool button one base widget height high that never takes the focus. While
// it maintains its width it is at least as wide as a line is high, so that an
// icon-only button is square.
class LineToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit LineToolButton(QWidget* parent);

    void setMaintainWidth(bool maintain);
    // Joins the equalizer at once with its own width, before the squaring.
    void setWidthEqualizer(WidthEqualizer* equalizer);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    bool m_maintainWidth = true;
    QPointer<WidthEqualizer> m_widthEqualizer;
};

}
