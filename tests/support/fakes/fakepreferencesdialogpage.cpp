/*
 * Collects the label and widget pairs a page adds with addRow() and returns them in that order,
 * without laying anything out.
 */
#include "gui/preferences/preferencesdialogpage.h"

#include <QWidget>

namespace OB {

PreferencesDialogPage::PreferencesDialogPage(QWidget* parentWindow) : QObject(parentWindow), m_parentWindow(parentWindow)
{
}

QList<PreferencesDialogItem> PreferencesDialogPage::dialogItems() const
{
    return m_items;
}

void PreferencesDialogPage::addRow(QLabel* label, QWidget* widget)
{
    m_items.append({label, widget});
}

}
