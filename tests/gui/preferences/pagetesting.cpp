/*
 * Hosts preferences pages in a form for the tests and reads back their rows and the stored
 * settings. Pages are gathered by addPage(), which also puts their rows into the form, and
 * initialize() then fills them, so it has to come last.
 */
#include "pagetesting.h"

#include "core/paths/objectutils.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/preferencesdialogpage.h"

#include <QSettings>
#include <QVBoxLayout>

namespace OB::Test {

PageHost::PageHost()
    : m_window(std::make_unique<QWidget>())
    , m_form(new FormWidget(m_window.get()))
{
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(m_form);
}

PageHost::~PageHost() = default;

void PageHost::addPage(PreferencesDialogPage* page)
{
    m_pages.append(page);
    for (const PreferencesDialogItem& item : page->dialogItems())
        m_form->addRow(item.label, item.widget);
}

void PageHost::initialize()
{
    // Signals stay blocked until every page is filled; otherwise setting a control to its stored
    // value would look like a user's choice and could be written back.
    ObjectUtils::blockAllSignals(m_window.get(), true);
    for (PreferencesDialogPage* page : std::as_const(m_pages))
        page->initialize();
    ObjectUtils::blockAllSignals(m_window.get(), false);
}

QWidget* rowWidget(const PreferencesDialogPage& page, const QString& label)
{
    for (const PreferencesDialogItem& item : page.dialogItems()) {
        // The first row with exactly this text wins.
        if (item.label->text() == label)
            return item.widget;
    }
    return nullptr;
}

QStringList rowLabels(const PreferencesDialogPage& page)
{
    QStringList labels;
    for (const PreferencesDialogItem& item : page.dialogItems())
        labels.append(item.label->text());
    return labels;
}

bool hasStoredKey(const QString& key)
{
    return CoreObjects::settings()->contains(key);
}

QVariant storedValue(const QString& key)
{
    return CoreObjects::settings()->value(key);
}

}
