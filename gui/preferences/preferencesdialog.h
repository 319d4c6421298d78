#pragma once

#include "cpputils/singleton.h"
#include "gui/foundation/basemainwindow.h"

#include <QList>

namespace OB {

class FormWidget;
class PreferencesDialogPage;
class SearchableButtonGroup;
class VerticalScrollArea;

// The preferences window: pages chosen with a column of buttons, a search
// over the rows of every page, and export, import and reset of the
// preferences. Every control writes its preference when it changes.
class PreferencesDialog : public BaseMainWindow, public Singleton<PreferencesDialog>
{
    Q_OBJECT

public:
    PreferencesDialog();
    ~PreferencesDialog() override;

    // Takes over the page's rows: reparented to the window and hidden.
    void addPage(PreferencesDialogPage* page);
    const QList<PreferencesDialogPage*>& pages() const { return m_pages; }
    // Every page sets its controls with all signals below the window blocked.
    void initializePages();
    // Shows the rows of the checked page, or those matching the search.
    void updateFilter();
    void retranslate();

    SearchableButtonGroup* pageButtons() const { return m_pageButtons; }
    FormWidget* form() const { return m_form; }
    VerticalScrollArea* scrollArea() const { return m_scrollArea; }

    // The largest file an import reads: an export is a few kilobytes, and
    // parsing takes many times a file's size in memory.
    static constexpr qint64 importByteLimit = qint64(2) * 1024 * 1024;

    void exportPreferences();
    void doExportPreferences(const QString& fileName);
    void importPreferences();
    void doImportPreferences(const QString& fileName);
    void resetPreferences();

private:
    void createPages();
    // Window-modal, without waiting; the chosen file goes to `chosen`.
    void openFileDialog(const QString& caption, const QString& path, bool saving,
                        void (PreferencesDialog::*chosen)(const QString&));
    QString exportFolder() const;
    void setExportFolder(const QString& fileName);
    // Another instance holds the lock of the shared lists.
    void tellListsBusy();

    SearchableButtonGroup* m_pageButtons;
    VerticalScrollArea* m_scrollArea;
    FormWidget* m_form;
    QList<PreferencesDialogPage*> m_pages;
};

}
