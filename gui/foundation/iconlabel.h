#pragma once

#include <QLabel>
#include <QStyle>

namespace OB {

// A label that shows one icon at a multiple of the font height: an image file
// of the application folder, a standard pixmap of the style, or an SVG of the
// icon provider tinted to the palette. It follows palette, font and style.
class IconLabel : public QLabel
{
    Q_OBJECT

public:
    explicit IconLabel(QWidget* parent);

    void setIcon(const QString& name, double scale);
    void setIcon(QStyle::StandardPixmap pixmap, double scale);
    void setStyledIcon(const QString& name, double scale);
    // SP_CustomBase unless a standard pixmap is shown.
    QStyle::StandardPixmap standardPixmap() const
    {
        return m_source == Source::StandardPixmap ? m_standardPixmap : QStyle::SP_CustomBase;
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Source { None, StandardPixmap, ImageFile, StyledSvg };

    void loadIcon();

    Source m_source = Source::None;
    QString m_name;
    QStyle::StandardPixmap m_standardPixmap = QStyle::SP_CustomBase;
    double m_scale = 1.0;
};

}
