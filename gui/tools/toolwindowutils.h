#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QAbstractButton;
class QWidget;

namespace OB {

class BaseDirListView;
class SearchModel;
struct SearchResult;

// What the find windows share: their rows, their keys and how a batch of
// hits joins the list.
class ToolWindowUtils
{
public:
    ToolWindowUtils() = delete;

    // A row without margins.
    static QHBoxLayout* newRow();
    // A gap between groups of a row, left out when the style has none.
    static void addGap(QHBoxLayout* row, int gap);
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
    // Return starts a search, Escape aborts one or closes the window (asking
    // first while the list shows rows). True when the key was taken.
    static bool handleSearchKey(QWidget* window, QKeyEvent* event, QAbstractButton* search, QAbstractButton* abort,
                                bool hasRows);
    // Merges a batch, keeping the current row on the same item.
    static void addResults(BaseDirListView* view, SearchModel* model, const QList<SearchResult>& results);
};

}
