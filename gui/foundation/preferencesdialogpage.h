#pragma once

#include <QList>
#include <QObject>

class QLabel;
class QLayout;
class QString;
class QWidget;

// One row of a preferences page; the page does not own the widgets.
struct PreferencesDialogItem
{
    QLabel* label = nullptr;
    QWidget* widget = nullptr;
};

namespace OB {

// The base of every preferences page: it holds the page's rows, and whoever
// shows the page lays them out. A page makes its labels and widgets without a
// parent; the preferences window or a form takes them over.
class PreferencesDialogPage : public QObject
{
    Q_OBJECT

public:
    explicit PreferencesDialogPage(QWidget* parentWindow);

    // Sets every control from the current preference values; may run again at any time.
    virtual void initialize() = 0;

    // The rows in display order.
    QList<PreferencesDialogItem> dialogItems() const;
    void addRow(QLabel* label, QWidget* widget);
    // The layout goes into a plain widget of its own.
    void addRow(QLabel* label, QLayout* layout);

    // Shows the rows whose label, or a button inside whose widget, contains
    // the text in any letter case; hides the others.
    void setFilter(const QString& text);

    // The parent of the boxes and dialogs the page opens.
    QWidget* parentWindow() const { return m_parentWindow; }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggleExpanded();
    // Deletes every row's label and widget.
    void clearAll();

private:
    QWidget* m_parentWindow;
    QList<PreferencesDialogItem> m_items;
    bool m_expanded = true;
};

}
