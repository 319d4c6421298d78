#pragma once

#include "gui/foundation/preferencesdialogpage.h"

class QComboBox;
class QPushButton;

namespace OB {

class CheckBox;
class EditableComboBox;
class LineComboBox;

// The first page of the preferences: language, update checks, what panels
// remember, the text editor and terminal, the list editors, and the buttons
// whose export, import and reset the window carries out.
class GeneralPreferencesPage : public PreferencesDialogPage
{
    Q_OBJECT

public:
    explicit GeneralPreferencesPage(QWidget* parentWindow);

    void initialize() override;

    void manageBookmarks();
    void manageFilters();
    void manageArchiveFormats();
    void manageImageFormats();
    void manageShortcuts();
    void clearHistory();
    void tryRunningTextEditor();
    void tryRunningTerminal();
    void selectTextEditorPath();
    void selectTerminal();
    void onTextEditorEdited();
    void onTerminalEdited();
    void retranslate();

signals:
    void importPreferencesClicked();
    void exportPreferencesClicked();
    void resetPreferencesClicked();

private:
    LineComboBox* m_languageCombo;
    EditableComboBox* m_textEditorCombo;
    EditableComboBox* m_terminalCombo;
    LineComboBox* m_updatesCombo;
    LineComboBox* m_sortingModeCombo;
    LineComboBox* m_thumbnailModeCombo;
    LineComboBox* m_folderTimeCombo;
    LineComboBox* m_tabsModeCombo;
    QPushButton* m_archivesButton;
    QPushButton* m_imagesButton;
    QPushButton* m_bookmarksButton;
    QPushButton* m_filtersButton;
    QPushButton* m_shortcutsButton;
    CheckBox* m_permissionsCheckBox;
    CheckBox* m_minimizeTasksCheckBox;
    CheckBox* m_newDriveCheckBox;
    QPushButton* m_clearHistoryButton;
};

}
