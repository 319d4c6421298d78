#pragma once

class QFormLayout;
class QLayout;
class QWidget;

namespace OB {

// Operations on widgets and layouts that every window shares. GUI thread only.
class WidgetUtils
{
public:
    WidgetUtils() = delete;

    // The layout of every form: no parent, no margins, large spacing between
    // label and field, normal spacing between rows.
    static QFormLayout* createFormLayout();
    // Deletes every item with its widget, and nested layouts with theirs; the
    // layout itself stays where it is.
    static void clearLayout(QLayout* layout);
    // Clears the widget's layout and deletes it.
    static void clearLayout(QWidget* widget);
};

}
