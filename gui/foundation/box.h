#pragma once

class QBoxLayout;
class QWidget;

// Fills a box layout in one chain: Box(layout, margin, spacing) << a << b.
// A negative margin or spacing (Spacing::asParent()) keeps the layout's own.
// A short-lived value on the stack; the layout belongs to its widget.
class Box
{
public:
    Box(QBoxLayout* layout, int margin, int spacing);

    // While set, each widget goes to the front, so a chain comes out reversed.
    void setPrepend(bool prepend) { m_prepend = prepend; }
    bool prepend() const { return m_prepend; }
    QBoxLayout* layout() const { return m_layout; }

    // A null widget is skipped.
    Box& operator<<(QWidget* widget);

private:
    QBoxLayout* m_layout;
    bool m_prepend = false;
};
