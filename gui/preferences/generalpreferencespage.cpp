/*
 * Builds the rows of the general preferences and ties them to the stored values. The constructor
 * creates the controls and their handlers, initialize() copies the stored values into the
 * controls, and later changes are stored as the user makes them. Mode combo boxes store the index
 * of the chosen entry, check boxes store their state, and the two program fields store their text
 * when editing ends. Texts are set by functions installed with Translator, while the edit buttons
 * open separate dialogs.
 */
#include "gui/preferences/generalpreferencespage.h"
#include "gui/preferences/clearhistorydialog.h"

#include "core/paths/serviceaddresses.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/shellutils.h"
#include "core/services/translator.h"
#include "gui/foundation/buttoniconupdater.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/linetoolbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/texteditorlauncher.h"
#include "gui/foundation/webservice.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/operations/operations.h"
#include "gui/preferences/archivespreferencespage.h"
#include "gui/preferences/imagefiletypespreferences.h"
#include "gui/preferences/preferencesutils.h"
#include "gui/preferences/shortcutpreferencespage.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProcessEnvironment>

#include <functional>

namespace OB {

namespace {

using Id = Texts::Id;
using TextFunction = std::function<QString()>;

void emitPreferencesChanged()
{
    // Without a Preferences object there is nobody to notify, and the call does nothing.
    if (Preferences* preferences = Preferences::instance())
        emit preferences->changed();
}

QString ellipsized(Id id)
{
    return Texts::get(id) + QStringLiteral("...");
}

// The text is passed as a function and not as a string, so the installed handler looks it up anew
// each time it runs. A ready string would stay in the language in which it was made.
FormLabel* createLabel(const TextFunction& text)
{
    auto* label = new FormLabel(nullptr);
    Translator::install(label, [label, text] { label->setText(text()); });
    return label;
}

void setToolTip(QWidget* widget, const TextFunction& text)
{
    Translator::install(widget, [widget, text] { widget->setToolTip(text()); });
}

AlignedLinePushButton* createEditorButton(Id id)
{
    auto* button = new AlignedLinePushButton();
    Translator::install(button, [button, id] { button->setText(ellipsized(id)); });
    return button;
}

LineToolButton* createToolButton(const QString& iconName, const TextFunction& toolTip)
{
    auto* button = new LineToolButton(nullptr);
    new ButtonIconUpdater(button, iconName, 0.5);
    setToolTip(button, toolTip);
    return button;
}

// Three entries whose texts the caller sets.
LineComboBox* createModeCombo()
{
    // The entries must exist before setComboTexts() runs, because setItemText() changes entries
    // and does not add them. Adding the first one moves the index from -1 to 0 and emits
    // currentIndexChanged, so connectModeCombo() is to be called only afterwards; otherwise merely
    // building the page would store 0.
    auto* combo = new LineComboBox(nullptr);
    for (int i = 0; i < 3; ++i)
        combo->addItem(QString());
    return combo;
}

void setComboTexts(QComboBox* combo, const QStringList& texts)
{
    // Only the texts are replaced. The current index stays, so a change of language does not store
    // a value.
    for (int i = 0; i < texts.size(); ++i)
        combo->setItemText(i, texts.at(i));
}

// The chosen entry's index is the value; changed() follows in every case.
template<typename T, typename S>
void connectModeCombo(QComboBox* combo, PreferencesValue<T, S>& value)
{
    // The order of the entries must equal the numeric order of T: choosing the third entry stores
    // static_cast<T>(2). The signal also follows setCurrentIndex(), so when initialize() loads a
    // stored 2 into a combo box standing at 0, the same 2 is stored again and changed() is
    // emitted. The value is captured by reference and has to outlive the combo box.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [&value](int index) {
        value.setValue(static_cast<T>(index));
        emitPreferencesChanged();
    });
}

// The field, its select button and its run button in a row; the run button
// is enabled while the field holds text.
QHBoxLayout* createProgramRow(EditableComboBox* combo, LineToolButton* select, LineToolButton* run)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(combo);
    row->addWidget(select);
    row->addWidget(run);
    // textChanged covers typing as well as setCurrentText(), so the run button also follows
    // initialize() and chooseProgram(). With run as the context object, the connection ends when
    // the button is destroyed.
    QObject::connect(combo->lineEdit(), &QLineEdit::textChanged, run,
                     [run](const QString& text) { run->setEnabled(!text.isEmpty()); });
    return row;
}

// A cancelled choice changes nothing; a chosen one is stored without
// saving the history.
void chooseProgram(EditableComboBox* combo, Id caption, PreferencesValue<QString>& value)
{
    // The dialog starts from the current text, so browsing begins at the program now in the field.
    const QString path =
        QFileDialog::getOpenFileName(combo->window(), Texts::get(caption), combo->currentText(), QString());
    if (path.isEmpty())
        return;
    // Setting the text from code does not emit editingFinished, so the edit handlers do not run
    // and the value has to be stored here explicitly.
    combo->setCurrentText(path);
    value.setValue(path);
}

}

GeneralPreferencesPage::GeneralPreferencesPage(QWidget* parentWindow)
    : PreferencesDialogPage(parentWindow)
{
    m_languageCombo = PreferencesUtils::createLanguageCombo();
    addRow(createLabel([] { return Texts::get(Id::Language); }), m_languageCombo);

    m_updatesCombo = PreferencesUtils::createUpdatesCheckPeriodicityCombo();
    // A build without the maker's service never checks: nothing to choose.
    const bool updates = ServiceAddresses::hasWebService();
    m_updatesCombo->setEnabled(updates);
    // The flag is captured by value because the tooltip function outlives the constructor. The
    // combo box and its label are disabled together, and the tooltip then gives the reason.
    setToolTip(m_updatesCombo, [updates] {
        return updates ? tr("Set automatic updates to \"Manually\" to switch OFF automatic updates.")
                       : WebService::noUpdateServiceText();
    });
    FormLabel* updatesLabel = createLabel([] { return Texts::get(Id::CheckForUpdates); });
    updatesLabel->setEnabled(updates);
    addRow(updatesLabel, m_updatesCombo);

    // Its entries stay blank here; retranslate() names them together with those of the thumbnail
    // combo box, which offers the same three choices.
    m_sortingModeCombo = createModeCombo();
    setToolTip(m_sortingModeCombo, [] {
        return tr("Sorting mode (column and order) can be stored either for panels or \n"
                  "for folders or not stored, in which case it is set only temporarily. \n\n"
                  "For folders - the sorting is kept the same for the given folder \n"
                  "every time you visit this folder. \n\n"
                  "For panels - the sorting is kept the same in the current panel.");
    });
    // Connected while the index is still 0, so initialize() causes a write only if the stored mode
    // is not 0.
    connectModeCombo(m_sortingModeCombo, Preferences::sortingMode);
    addRow(createLabel([] { return tr("Sorting mode"); }), m_sortingModeCombo);

    m_thumbnailModeCombo = createModeCombo();
    setToolTip(m_thumbnailModeCombo, [] {
        return tr("Thumbnail mode can be stored either for panels or for folders \n"
                  "or not stored, in which case it is set only temporarily. \n\n"
                  "For folders - the thumbnail mode is set for the given folder \n"
                  "every time you visit this folder. \n\n"
                  "For panels - the thumbnail mode is kept in the current panel.");
    });
    connectModeCombo(m_thumbnailModeCombo, Preferences::thumbnailMode);
    addRow(createLabel([] { return tr("Thumbnail mode"); }), m_thumbnailModeCombo);

    m_tabsModeCombo = createModeCombo();
    // The texts stand in the order of the stored values: "Restore tabs at startup" is entry 1 and
    // is stored as the tabs mode with the number 1. Reordering them would change the meaning of
    // values already stored.
    Translator::install(m_tabsModeCombo, [combo = m_tabsModeCombo] {
        setComboTexts(combo, {tr("Do not use tabs"), tr("Restore tabs at startup"), tr("Do not restore tabs at startup")});
    });
    connectModeCombo(m_tabsModeCombo, Preferences::tabsMode);
    addRow(createLabel([] { return tr("Tabs mode"); }), m_tabsModeCombo);

    m_folderTimeCombo = createModeCombo();
    // The same rule of order holds here, although this value lives in CorePreferences and not in
    // Preferences.
    Translator::install(m_folderTimeCombo, [combo = m_folderTimeCombo] {
        setComboTexts(combo, {tr("Folder modification time only"), tr("Content modification time preferred"),
                              tr("Content modification time only")});
    });
    setToolTip(m_folderTimeCombo, [] {
        return tr("Folder modification time (column \"Time\") can either display \n"
                  "the folder modification time as reported by the file system or \n"
                  "it can display the time of the last change in the folder content. \n"
                  "Folder content modification time is only available if you \n"
                  "calculate it using \"Folder content\" action.");
    });
    connectModeCombo(m_folderTimeCombo, CorePreferences::folderModificationTimeOption);
    addRow(createLabel([] { return tr("Folder modification time"); }), m_folderTimeCombo);

    // The history name differs from that of the terminal field, which keeps the two lists of
    // earlier entries apart.
    m_textEditorCombo = new EditableComboBox(QStringLiteral("PreferencesDialog/TextEditorHistory"), nullptr);
    LineToolButton* selectEditor = createToolButton(QStringLiteral("elipsis.svg"), [] { return tr("Select text editor"); });
    LineToolButton* runEditor = createToolButton(QStringLiteral("executable.svg"), [] { return tr("Run text editor"); });
    connect(selectEditor, &QToolButton::clicked, this, &GeneralPreferencesPage::selectTextEditorPath);
    connect(runEditor, &QToolButton::clicked, this, &GeneralPreferencesPage::tryRunningTextEditor);
    // editingFinished comes with Enter or when the field loses the focus, so a half-typed path is
    // not stored at each key press.
    connect(m_textEditorCombo->lineEdit(), &QLineEdit::editingFinished, this, &GeneralPreferencesPage::onTextEditorEdited);
    addRow(createLabel([] { return Texts::get(Id::TextEditor); }),
           createProgramRow(m_textEditorCombo, selectEditor, runEditor));

    m_terminalCombo = new EditableComboBox(QStringLiteral("PreferencesDialog/TerminalHistory"), nullptr);
    LineToolButton* selectTerminalButton = createToolButton(QStringLiteral("elipsis.svg"), [] { return tr("Select terminal"); });
    LineToolButton* runTerminal = createToolButton(QStringLiteral("executable.svg"), [] { return tr("Run terminal"); });
    connect(selectTerminalButton, &QToolButton::clicked, this, &GeneralPreferencesPage::selectTerminal);
    connect(runTerminal, &QToolButton::clicked, this, &GeneralPreferencesPage::tryRunningTerminal);
    connect(m_terminalCombo->lineEdit(), &QLineEdit::editingFinished, this, &GeneralPreferencesPage::onTerminalEdited);
    addRow(createLabel([] { return Texts::get(Id::Terminal); }),
           createProgramRow(m_terminalCombo, selectTerminalButton, runTerminal));

    m_bookmarksButton = createEditorButton(Id::Edit);
    connect(m_bookmarksButton, &QPushButton::clicked, this, &GeneralPreferencesPage::manageBookmarks);
    addRow(createLabel([] { return Texts::get(Id::Bookmarks); }), m_bookmarksButton);

    m_filtersButton = createEditorButton(Id::Edit);
    connect(m_filtersButton, &QPushButton::clicked, this, &GeneralPreferencesPage::manageFilters);
    addRow(createLabel([] { return Texts::get(Id::Filters); }), m_filtersButton);

    m_archivesButton = createEditorButton(Id::Edit);
    connect(m_archivesButton, &QPushButton::clicked, this, &GeneralPreferencesPage::manageArchiveFormats);
    addRow(createLabel([] { return Texts::get(Id::Archives); }), m_archivesButton);

    m_imagesButton = createEditorButton(Id::Edit);
    connect(m_imagesButton, &QPushButton::clicked, this, &GeneralPreferencesPage::manageImageFormats);
    addRow(createLabel([] { return Texts::get(Id::Images); }), m_imagesButton);

    m_shortcutsButton = createEditorButton(Id::Edit);
    connect(m_shortcutsButton, &QPushButton::clicked, this, &GeneralPreferencesPage::manageShortcuts);
    addRow(createLabel([] { return Texts::get(Id::KeyShortcuts); }), m_shortcutsButton);

    // Describes one check box row. checkBox points to the page's member, which the loop below
    // fills in, so that initialize() can reach the box later; value points to the preference the
    // box switches.
    struct Option
    {
        CheckBox** checkBox;
        PreferencesValue<bool>* value;
        TextFunction label;
        TextFunction toolTip;
    };
    // The rows appear in the order of this array.
    const Option options[] = {
        {&m_permissionsCheckBox, &Preferences::displayPermissions, [] { return tr("Display permissions"); },
         [] { return tr("Display column with item permissions."); }},
        {&m_minimizeTasksCheckBox, &Preferences::autoMinimizeTasks, [] { return tr("Automatically minimize tasks"); },
         [] {
             return tr("When a task such as copying, moving or deleting starts: \n"
                       "- ON - task is automatically minimized \n"
                       "- OFF - task progress dialog is displayed");
         }},
        {&m_newDriveCheckBox, &Preferences::openNewDriveDialog, [] { return tr("Open \"New drive\" dialog"); },
         [] {
             return tr("When a new drive is attached: \n"
                       "- ON - a dialog pops up allowing navigation to the drive \n"
                       "- OFF - no notification is shown to the user");
         }},
    };
    for (const Option& option : options) {
        auto* checkBox = new CheckBox(nullptr);
        setToolTip(checkBox, option.toolTip);
        // The pointer is copied out of the entry because the handler outlives the options array,
        // which ends with the constructor. The preference it points to is not part of the array.
        PreferencesValue<bool>* value = option.value;
        // clicked is emitted for the user's clicks and not for setChecked(), so initialize() can
        // set the box without storing anything or emitting changed(). The mode combo boxes behave
        // differently.
        connect(checkBox, &QCheckBox::clicked, checkBox, [value](bool checked) {
            value->setValue(checked);
            emitPreferencesChanged();
        });
        *option.checkBox = checkBox;
        addRow(createLabel(option.label), checkBox);
    }

    m_clearHistoryButton = createEditorButton(Id::Clear);
    connect(m_clearHistoryButton, &QPushButton::clicked, this, &GeneralPreferencesPage::clearHistory);
    addRow(createLabel([] { return Texts::get(Id::ClearHistory); }), m_clearHistoryButton);

    auto* manageRow = new QHBoxLayout();
    manageRow->setContentsMargins(0, 0, 0, 0);
    manageRow->setSpacing(Spacing::normal());
    auto* equalizer = new WidthEqualizer(this);
    // Each click is passed straight on to the member in the pair. The bool that clicked carries is
    // dropped, as these members take no argument.
    const std::pair<Id, void (GeneralPreferencesPage::*)()> manageButtons[] = {
        {Id::Import, &GeneralPreferencesPage::importPreferencesClicked},
        {Id::Export, &GeneralPreferencesPage::exportPreferencesClicked},
        {Id::Reset, &GeneralPreferencesPage::resetPreferencesClicked},
    };
    for (const auto& [id, signal] : manageButtons) {
        auto* button = new LinePushButton(nullptr);
        // The init capture is needed because C++17 does not let a lambda capture a structured
        // binding by its plain name.
        Translator::install(button, [button, id = id] { button->setText(ellipsized(id)); });
        button->setWidthEqualizer(equalizer);
        connect(button, &QPushButton::clicked, this, signal);
        manageRow->addWidget(button);
    }
    manageRow->addStretch(1);
    addRow(createLabel([] { return tr("Manage preferences"); }), manageRow);

    // Installed last, when both combo boxes that retranslate() writes to exist.
    Translator::install(this, [this] { retranslate(); });
}

void GeneralPreferencesPage::retranslate()
{
    // Entry 0 remembers for folders, 1 for panels and 2 not at all. These positions are what gets
    // stored for both the sorting and the thumbnail mode, so the order must match both enums.
    const QStringList texts{Texts::get(Id::RememberForFolders), Texts::get(Id::RememberForPanels),
                            Texts::get(Id::DoNotRemember)};
    setComboTexts(m_sortingModeCombo, texts);
    setComboTexts(m_thumbnailModeCombo, texts);
}

// Copies the stored values into the controls and can be repeated to show values that were changed
// elsewhere. It relies on every control having been made by the constructor.
void GeneralPreferencesPage::initialize()
{
    // The language is found by the data of its entry and not by position. findData() returns -1
    // for a value with no entry, which leaves the combo box without a selection. The update period
    // at the end is looked up the same way.
    m_languageCombo->setCurrentIndex(m_languageCombo->findData(Preferences::language.value()));
    // Here the number of the enum value is itself the index, the reverse of the cast in
    // connectModeCombo().
    m_sortingModeCombo->setCurrentIndex(int(Preferences::sortingMode.value()));
    m_thumbnailModeCombo->setCurrentIndex(int(Preferences::thumbnailMode.value()));
    // This may switch the run button through textChanged, but it stores nothing, as
    // editingFinished is not emitted.
    m_textEditorCombo->setCurrentText(Preferences::textEditor.value());
    m_terminalCombo->setCurrentText(Preferences::terminal.value());
    m_newDriveCheckBox->setChecked(Preferences::openNewDriveDialog.value());
    m_permissionsCheckBox->setChecked(Preferences::displayPermissions.value());
    m_minimizeTasksCheckBox->setChecked(Preferences::autoMinimizeTasks.value());
    m_tabsModeCombo->setCurrentIndex(int(Preferences::tabsMode.value()));
    m_folderTimeCombo->setCurrentIndex(int(CorePreferences::folderModificationTimeOption.value()));
    m_updatesCombo->setCurrentIndex(m_updatesCombo->findData(Preferences::updatesCheckPeriodicity.value()));
}

void GeneralPreferencesPage::manageBookmarks()
{
    Operations::showBookmarkPreferences(parentWindow());
}

void GeneralPreferencesPage::manageFilters()
{
    Operations::showPredefinedFilterPreferences(parentWindow());
}

void GeneralPreferencesPage::manageArchiveFormats()
{
    WidgetUtils::showWidgetInDialog(new ArchivesPreferencesPage(nullptr), Texts::get(Id::Archives),
                                    QStringLiteral("manage_archives"), false, parentWindow());
}

void GeneralPreferencesPage::manageImageFormats()
{
    WidgetUtils::showWidgetInDialog(new ImageFileTypesPreferences(nullptr), Texts::get(Id::Images),
                                    QStringLiteral("manage_image_formats"), false, parentWindow());
}

void GeneralPreferencesPage::clearHistory()
{
    // Made on the heap because open() returns at once; a local dialog would be destroyed when this
    // method ends. Window modality blocks the parent window and leaves the application's unrelated
    // windows usable.
    auto* dialog = new ClearHistoryDialog(parentWindow());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

void GeneralPreferencesPage::manageShortcuts()
{
    ShortcutPreferencesPage::showInDialog(parentWindow());
}

void GeneralPreferencesPage::tryRunningTextEditor()
{
    TextEditorLauncher::start(QString(), QString(), parentWindow());
}

void GeneralPreferencesPage::tryRunningTerminal()
{
    // Starts the stored terminal and not the text in the field, so a typed change counts only once
    // onTerminalEdited() has stored it. A false result is reported to the user.
    if (!ShellUtils::openTerminal(Preferences::terminal.value(), QString(), QString(), QProcessEnvironment(), {}))
        WidgetUtils::warning(parentWindow(), Texts::get(Id::TerminalFailedToStart));
}

void GeneralPreferencesPage::selectTextEditorPath()
{
    chooseProgram(m_textEditorCombo, Id::TextEditor, Preferences::textEditor);
}

void GeneralPreferencesPage::selectTerminal()
{
    chooseProgram(m_terminalCombo, Id::Terminal, Preferences::terminal);
}

void GeneralPreferencesPage::onTextEditorEdited()
{
    // Blanks at either end are cut from the stored value only: "  ed " is stored as "ed", while
    // the field keeps what was typed.
    Preferences::textEditor.setValue(m_textEditorCombo->currentText().trimmed());
    m_textEditorCombo->saveHistory();
}

void GeneralPreferencesPage::onTerminalEdited()
{
    // Blanks may belong to the terminal's arguments.
    Preferences::terminal.setValue(m_terminalCombo->currentText());
    // The history grows only when editing ends, here and in onTextEditorEdited(); a program picked
    // in the file dialog is stored without reaching this call.
    m_terminalCombo->saveHistory();
}

}
