#pragma once

#include <QPointer>
#include <QPushButton>

class QLabel;

namespace OB {

class WidthEqualizer;

// A push button one base widget height high and as wide as its text with
// three blanks on each side (and its icon), or as the widest member of its
// width equalizer. Never a default button.
class LinePushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LinePushButton(QWidget* parent);
    LinePushButton(const QString& text, QWidget* parent);

    // Joins the equalizer at once; a button is never taken out of one.
    void setWidthEqualizer(WidthEqualizer* equalizer);
    // The button's own width, without the equalizer.
    int widthHint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QPointer<WidthEqualizer> m_widthEqualizer;
};

// A line push button whose text stands left-aligned in a label of its own,
// for buttons that show a current choice. Its width comes from its place in
// the layout, since the button's own text stays empty.
class AlignedLinePushButton : public LinePushButton
{
public:
    AlignedLinePushButton();
    ~AlignedLinePushButton() override;

    // Hide the button's own text functions on purpose.
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_label;
};

}
