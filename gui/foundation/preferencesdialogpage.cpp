/*
 * Keeps the rows of a preferences page as pairs of label and widget pointers and acts on them as a
 * whole. Rows enter through addRow, and filtering, expanding and clearing walk the same list.
 * Filtering and expanding both set the row visibility directly, so the later call decides what is
 * shown.
 */
#include "gui/foundation/preferencesdialogpage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace OB {

namespace {

bool rowMatches(const PreferencesDialogItem& item, const QString& text)
{
    // An empty text is contained in every string, so an empty filter shows every row that has a
    // label. A row without one needs a button inside its widget to stay visible.
    if (item.label && item.label->text().contains(text, Qt::CaseInsensitive))
        return true;
    // Only buttons below the widget count: a check box row is found by its label.
    if (!item.widget)
        return false;
    const QList<QAbstractButton*> buttons = item.widget->findChildren<QAbstractButton*>();
    return std::any_of(buttons.cbegin(), buttons.cend(), [&text](const QAbstractButton* button) {
        return button->text().contains(text, Qt::CaseInsensitive);
    });
}

void setRowVisible(const PreferencesDialogItem& item, bool visible)
{
    if (item.label)
        item.label->setVisible(visible);
    if (item.widget)
        item.widget->setVisible(visible);
}

}

PreferencesDialogPage::PreferencesDialogPage(QWidget* parentWindow)
    : QObject(parentWindow)
    , m_parentWindow(parentWindow)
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

void PreferencesDialogPage::addRow(QLabel* label, QLayout* layout)
{
    auto* widget = new QWidget(nullptr);
    // Setting the layout also makes this widget the parent of the widgets in it, so hiding or
    // deleting the row's widget covers them.
    widget->setLayout(layout);
    addRow(label, widget);
}

void PreferencesDialogPage::setFilter(const QString& text)
{
    for (const PreferencesDialogItem& item : std::as_const(m_items))
        setRowVisible(item, rowMatches(item, text));
}

void PreferencesDialogPage::setExpanded(bool expanded)
{
    m_expanded = expanded;
    for (const PreferencesDialogItem& item : std::as_const(m_items))
        setRowVisible(item, expanded);
}

void PreferencesDialogPage::toggleExpanded()
{
    setExpanded(!m_expanded);
}

void PreferencesDialogPage::clearAll()
{
    for (const PreferencesDialogItem& item : std::as_const(m_items)) {
        // Either pointer may be null, which delete accepts. Lists handed out earlier by
        // dialogItems() hold dangling pointers after this.
        delete item.label;
        delete item.widget;
    }
    m_items.clear();
}

}
