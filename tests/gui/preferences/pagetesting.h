#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

namespace OB {
class FormWidget;
class PreferencesDialogPage;
}

namespace OB::Test {

// A page shown the way the preferences window shows it: its rows in a form
// inside a window, initialized while every signal below the window is blocked.
class PageHost
{
public:
    PageHost();
    ~PageHost();

    QWidget* window() const { return m_window.get(); }
    FormWidget* form() const { return m_form; }

    // The page must have been made with window() as its parent.
    void addPage(PreferencesDialogPage* page);
    void initialize();

private:
    std::unique_ptr<QWidget> m_window;
    FormWidget* m_form;
    QList<PreferencesDialogPage*> m_pages;
};

// The editing widget of the page's row whose label reads exactly `label`;
// null when there is none.
QWidget* rowWidget(const PreferencesDialogPage& page, const QString& label);

// The control of a row: the row's widget itself, or its index-th child of
// that type among the controls laid out in it.
template <class T>
T* rowControl(const PreferencesDialogPage& page, const QString& label, int index = 0)
{
    QWidget* widget = rowWidget(page, label);
    if (!widget)
        return nullptr;
    if (auto* control = qobject_cast<T*>(widget); control && index == 0)
        return control;
    const QList<T*> controls = widget->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
    return index < controls.size() ? controls.at(index) : nullptr;
}

// A page made in a host window and initialized there, as the preferences
// window makes its pages.
template <class Page>
struct InitializedPage
{
    InitializedPage()
        : page(new Page(host.window()))
    {
        host.addPage(page);
        host.initialize();
    }

    QComboBox* combo(const QString& label, int index = 0) const { return rowControl<QComboBox>(*page, label, index); }
    QCheckBox* checkBox(const QString& label, int index = 0) const
    {
        return rowControl<QCheckBox>(*page, label, index);
    }

    PageHost host;
    Page* page;
};

// The labels of the rows in order.
QStringList rowLabels(const PreferencesDialogPage& page);

// Whether the key stands in the session's settings store.
bool hasStoredKey(const QString& key);
QVariant storedValue(const QString& key);

}
