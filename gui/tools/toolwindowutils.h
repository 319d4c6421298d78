#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QAbstractButton;
class QWidget;

namespace OB {

// What the tool windows share in building their rows.
class ToolWindowUtils
{
public:
    ToolWindowUtils() = delete;

    // A row without margins.
    static QHBoxLayout* newRow();
    // A gap between groups of a row, left out when the style has none.
    static void addGap(QHBoxLayout* row, int gap);
    // The large gap of the style.
    static void addGap(QHBoxLayout* row);
    // Sets the text now and after every language change.
    static void setTranslatedText(QLabel* label, std::function<QString()> text);
    static void setTranslatedText(QAbstractButton* button, std::function<QString()> text);
    template <class Label>
    static Label* newLabel(QWidget* parent, std::function<QString()> text)
    {
        auto* label = new Label(parent);
        setTranslatedText(label, std::move(text));
        return label;
    }
};

}
