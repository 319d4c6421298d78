#pragma once

#include <QList>
#include <QObject>

class QLabel;
class QWidget;

// One row of a preferences page; the page does not own the widgets.
struct PreferencesDialogItem
{
    QLabel* label = nullptr;
    QWidget* widget = nullptr;
};

namespace OB {

// The base of every preferences page: it holds the page's rows, and whoever
// shows the page lays them out.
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

private:
    QWidget* m_parentWindow;
    QList<PreferencesDialogItem> m_items;
};

}
