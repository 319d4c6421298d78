/*
 * Edits one user command through a private copy, m_command. setCommandIndex() reads the command
 * from Commands and fills the controls; a handler on each control then changes one field of the
 * copy and calls updateCommand(), which stores the whole copy at m_commandIndex and emits
 * commandChanged(). Some of the connected signals also fire while the controls are being filled,
 * so the index and the copy have to be set before the first control is touched.
 */
#include "gui/preferences/commandeditwidget.h"

#include "core/paths/texts.h"
#include "core/services/commands.h"
#include "core/services/translator.h"
#include "gui/foundation/box.h"
#include "gui/foundation/keyshortcutedit.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/multilineedit.h"
#include "gui/foundation/spacing.h"
#include "gui/operations/pathlineedit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>

namespace OB {

namespace {

using Id = Texts::Id;

// Positions of the run options list and the execution modes they stand for.
const QList<qint32> runOptionModes{Command::OutputDialog, Command::Detached};

}

// The five labels made without a parent get one when they are added to the layout, which is
// installed on this widget. The others start as children of the form.
CommandEditWidget::CommandEditWidget(QWidget* parent)
    : QWidget(parent)
    , m_titleEdit(new LineEdit(this))
    , m_codeEdit(new LineEdit(this))
    , m_runOptions(new LineComboBox(this))
    , m_closeTerminalCheck(new QCheckBox(this))
    , m_runInShellCheck(new QCheckBox(this))
    , m_environmentLabel(new LineLabel(this))
    , m_environmentEdit(new MultilineEdit(this))
    , m_workDirEdit(new PathLineEdit(PathCompletionScope::Dirs, this))
    , m_iconLabel(new LineLabel(this))
    , m_iconEdit(new LineEdit(this))
    , m_keyShortcutLabel(new LineLabel(this))
    , m_keyShortcutEdit(new KeyShortcutEdit(QKeySequence(), this))
    , m_filterLabel(new LineLabel(this))
    , m_filterEdit(new LineEdit(this))
    , m_descriptionEdit(new MultilineEdit(this))
    , m_codeLabel(new LineLabel(nullptr))
    , m_runOptionsLabel(new LineLabel(nullptr))
    , m_titleLabel(new LineLabel(nullptr))
    , m_descriptionLabel(new LineLabel(nullptr))
    , m_workDirLabel(new LineLabel(nullptr))
{
    // The order must match runOptionModes: entry 0 is OutputDialog, entry 1 is Detached. The
    // entries are added before the combo box is connected, because adding the first one moves the
    // index from -1 to 0 and would call the handler.
    m_runOptions->addItems({tr("Run in dialog"), tr("No output")});
    m_closeTerminalCheck->hide();
    m_runInShellCheck->hide();

    auto* runRow = new QHBoxLayout();
    Box(runRow, 0, Spacing::large()) << m_runOptions << m_closeTerminalCheck << m_runInShellCheck;
    runRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    Box box(layout, Spacing::normal(), Spacing::small());
    box << m_codeLabel << m_codeEdit << m_runOptionsLabel;
    // Box and layout fill the same column in turn, so this call has to stay between the two box
    // statements to keep the run row under its label.
    layout->addLayout(runRow);
    box << m_titleLabel << m_titleEdit << m_descriptionLabel << m_descriptionEdit << m_workDirLabel << m_workDirEdit
        << m_environmentLabel << m_environmentEdit << m_iconLabel << m_iconEdit << m_keyShortcutLabel
        << m_keyShortcutEdit << m_filterLabel << m_filterEdit;
    layout->addStretch(1);

    // textEdited is emitted for typing only, so setText() in setCommandIndex() does not come back
    // through this handler. The title field works the same way.
    connect(m_codeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_command.code = text;
        updateCommand();
    });
    // This also fires when setCommandIndex() moves the index. A position outside the list, such as
    // -1 for no selection, leaves the mode as it was; otherwise position 1, for example, sets
    // Detached. The check boxes depend on the mode, so they are updated too.
    connect(m_runOptions, &QComboBox::currentIndexChanged, this, [this](int position) {
        if (position >= 0 && position < runOptionModes.size())
            m_command.executionMode = runOptionModes.at(position);
        updateControls();
        updateCommand();
    });
    // clicked, unlike toggled, is not emitted by setChecked(), so loading a command does not store
    // it from here.
    connect(m_closeTerminalCheck, &QCheckBox::clicked, this, [this](bool checked) {
        m_command.closeTerminal = checked;
        updateCommand();
    });
    connect(m_runInShellCheck, &QCheckBox::clicked, this, [this](bool checked) {
        m_command.runInShell = checked;
        updateCommand();
    });
    connect(m_titleEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_command.title = text;
        updateCommand();
    });
    // textChanged reports setPlainText() as well as typing. While a command is loaded, this
    // handler therefore writes the copy back to the list, which is harmless only because the copy
    // already holds that same command.
    connect(m_descriptionEdit, &QPlainTextEdit::textChanged, this, [this] {
        m_command.description = m_descriptionEdit->toPlainText();
        updateCommand();
    });
    connect(m_workDirEdit, &QLineEdit::textChanged, this, [this] {
        m_command.workDir = m_workDirEdit->text();
        updateCommand();
    });
    connect(m_environmentEdit, &QPlainTextEdit::textChanged, this, [this] {
        m_command.environment = m_environmentEdit->toPlainText();
        updateCommand();
    });
    connect(m_iconEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_command.iconSource = text;
        updateCommand();
    });
    connect(m_keyShortcutEdit, &KeyShortcutEdit::shortcutChanged, this, [this](const QKeySequence& shortcut) {
        m_command.keyShortcut = shortcut;
        updateCommand();
    });
    connect(m_filterEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_command.itemFilter = text;
        updateCommand();
    });

    Translator::install(this, [this] { retranslate(); });
}

CommandEditWidget::~CommandEditWidget() = default;

void CommandEditWidget::setCommandIndex(int index)
{
    // The former index and copy stay in place, so the form still belongs to the former command,
    // and only its disabled state keeps edits away from that one.
    if (index == -1)
        return;
    // The index changes together with the copy. Were the old index still set while the controls
    // are filled, their handlers would store the new command over the old one.
    m_commandIndex = index;
    // Whole before any control changes: the controls that report programmatic
    // changes write the copy back while they are filled.
    m_command = Commands::at(index);
    // The controls are filled from a second copy, since the handlers assign to the fields of
    // m_command during the calls below.
    const Command loaded = m_command;

    m_titleEdit->setText(loaded.title);
    m_codeEdit->setText(loaded.code);
    // A mode that is not in the list, such as Terminal, gives -1. The combo box is then not
    // touched, and m_command keeps the mode it was loaded with.
    const qsizetype position = runOptionModes.indexOf(loaded.executionMode);
    if (position >= 0)
        m_runOptions->setCurrentIndex(int(position));
    m_closeTerminalCheck->setChecked(loaded.closeTerminal);
    m_runInShellCheck->setChecked(loaded.runInShell);
    m_environmentEdit->setPlainText(loaded.environment);
    m_workDirEdit->setText(loaded.workDir);
    m_iconEdit->setText(loaded.iconSource);
    m_keyShortcutEdit->setShortcut(loaded.keyShortcut);
    m_descriptionEdit->setPlainText(loaded.description);
    m_filterEdit->setText(loaded.itemFilter);
    // Needed even after setCurrentIndex(), which emits nothing if the index stays the same, as
    // when going from one Detached command to another.
    updateControls();
}

void CommandEditWidget::startEdit()
{
    m_codeEdit->setFocus();
}

void CommandEditWidget::updateCommand()
{
    // Until the first command is chosen the index is -1; edits then change only the copy, and no
    // signal is sent.
    if (m_commandIndex < 0)
        return;
    // The list is updated before the signal, so a receiver that reads the command back gets the
    // new values.
    Commands::setCommand(m_commandIndex, m_command);
    emit commandChanged();
}

void CommandEditWidget::updateControls()
{
    // The mode is taken from the copy and not from the combo box, which has no entry for Terminal.
    // Exactly one of the two check boxes is left unhidden.
    const bool terminal = m_command.executionMode == Command::Terminal;
    m_runInShellCheck->setVisible(!terminal);
    m_closeTerminalCheck->setVisible(terminal);
}

void CommandEditWidget::showMoreOptions(bool show)
{
    // Each optional field is listed with its label, so that no label is left standing alone. A new
    // optional field needs both of its widgets here.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_environmentLabel, m_environmentEdit, m_iconLabel,
                                                           m_iconEdit, m_keyShortcutLabel, m_keyShortcutEdit,
                                                           m_filterLabel, m_filterEdit})
        widget->setVisible(show);
}

void CommandEditWidget::retranslate()
{
    m_codeLabel->setText(tr("Command"));
    m_runOptionsLabel->setText(tr("Run options"));
    m_titleLabel->setText(tr("Title"));
    m_descriptionLabel->setText(Texts::get(Id::Description));
    m_workDirLabel->setText(tr("Working directory"));
    m_environmentLabel->setText(tr("Environment variables"));
    m_iconLabel->setText(tr("Toolbar icon"));
    m_keyShortcutLabel->setText(Texts::get(Id::KeyShortcut));
    m_filterLabel->setText(Texts::get(Id::Filter));
    m_closeTerminalCheck->setText(tr("pause and close after finish"));
    m_runInShellCheck->setText(tr("run in shell"));

    // The marker is put in with arg(), so translators see %1 and cannot alter the literal $1.
    m_codeEdit->setToolTip(
        tr("Enter the command code in the same format as in a command line.\n"
           "Use %1 to represent the currently active file or folder.\n"
           "Use prompt in brackets, e.g. {Your prompt}, to enter a request for\n"
           "the user to provide a value or values before starting the command.")
            .arg(QStringLiteral("$1")));
    m_titleEdit->setToolTip(tr("(optional)\nIf missing, the command code will be used as the title instead.\n"
                               "Asterisk \"*\" can be used as a placeholder for the command code in the title."));
    m_descriptionEdit->setToolTip(
        tr("(optional)\nEnter a comment or an explanation of the purpose or some details about the command."));
    m_workDirEdit->setToolTip(
        tr("(optional)\nWhen empty, the currently active location will be used as the working directory."));
    m_environmentEdit->setToolTip(tr("(optional)\nUse the format \"name=value\", each on a separate line."));
    m_iconEdit->setToolTip(
        tr("(optional)\nEnter the code of SVG image <svg>...</svg> or an absolute path to the icon file."));
    m_keyShortcutEdit->setToolTip(
        tr("(optional)\nActivate the field and press the shortcut which should be used to execute this command."));
    m_filterEdit->setToolTip(tr("(optional)\nEnter space separated file extensions for which this command is "
                                "relevant. \nThis command will not be executed for other files."));
}

}
