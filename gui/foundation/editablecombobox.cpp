/*
 * Combines an editable combo box with a history kept in the settings, newest entry first.
 * m_history is the master copy: the drop-down list is refilled from it, and typing picks
 * completion candidates from it. saveHistory() has to be called to record the current text. The
 * derived classes add their own start text, one skips its default when saving, and the other steps
 * through selections of a file name.
 */
#include "gui/foundation/editablecombobox.h"

#include "core/paths/nameutils.h"
#include "core/tasks/coreobjects.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>

namespace OB {

EditableComboBox::EditableComboBox(const QString& historySettingsKey, QWidget* parent)
    : LineComboBox(parent)
    , m_completionModel(new QStringListModel(this))
{
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    setSizePolicy(policy);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setEditable(true);
    // Enter adds nothing to the list by itself; entries come from m_history.
    setInsertPolicy(QComboBox::NoInsert);

    // Exists only after setEditable(true), which creates the line edit and its completer.
    QCompleter* completer = this->completer();
    completer->setCaseSensitivity(Qt::CaseSensitive);
    // Unfiltered, because onCurrentTextChanged() has already chosen the candidates by text on both
    // sides of the cursor, which the completer's own filter would not do.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setModel(m_completionModel);

    // textEdited reports typing but not setEditText(), so loading the history opens no popup.
    connect(lineEdit(), &QLineEdit::textEdited, this, &EditableComboBox::onCurrentTextChanged);
    // Runs the base loadHistory(): the derived part does not exist yet.
    setHistorySettingsKey(historySettingsKey);
}

void EditableComboBox::setHistorySettingsKey(const QString& key)
{
    m_historySettingsKey = key;
    loadHistory();
}

void EditableComboBox::loadHistory()
{
    // Refilling the list overwrites the edit text, so text and selection are saved here and
    // restored below. The selection positions are -1 when nothing is selected.
    const QString text = currentText();
    const int selectionStart = lineEdit()->selectionStart();
    const int selectionEnd = lineEdit()->selectionEnd();

    m_history = CoreObjects::settings()->value(m_historySettingsKey).toStringList();
    cropHistory();
    showHistory();

    setEditText(text);
    if (selectionStart >= 0 && selectionEnd >= 0)
        lineEdit()->setSelection(selectionStart, selectionEnd - selectionStart);
}

void EditableComboBox::saveHistory()
{
    const QString text = currentText();
    if (text.isEmpty())
        return;
    // Removed before it is prepended, so a repeated text moves to the front instead of appearing
    // twice.
    m_history.removeAll(text);
    m_history.prepend(text);
    cropHistory();
    CoreObjects::settings()->setValue(m_historySettingsKey, m_history);

    // Hides the clearing and refilling from listeners of the combo box, as the text is the same
    // afterwards.
    const QSignalBlocker blocker(this);
    showHistory();
    setEditText(text);
}

void EditableComboBox::cropHistory()
{
    if (m_history.size() > maxHistoryCount)
        m_history.resize(maxHistoryCount);
}

void EditableComboBox::showHistory()
{
    clear();
    insertItems(0, m_history);
}

void EditableComboBox::onCurrentTextChanged(const QString& text)
{
    // The cursor splits the text, and a candidate must begin with the left part and end with the
    // right one, ignoring case. With foo|.txt, where | is the cursor, the entry foobar.txt fits.
    const int cursor = lineEdit()->cursorPosition();
    const QString prefix = text.left(cursor);
    const QString suffix = text.mid(cursor);
    QCompleter* completer = this->completer();
    if (prefix.isEmpty()) {
        completer->popup()->hide();
        return;
    }
    QStringList candidates;
    for (const QString& entry : std::as_const(m_history)) {
        if (entry != text && entry.startsWith(prefix, Qt::CaseInsensitive) && entry.endsWith(suffix, Qt::CaseInsensitive))
            candidates.append(entry);
    }
    m_completionModel->setStringList(candidates);
    completer->complete();
    // Delayed until the event loop runs again, after the popup has been set up, so that no
    // candidate stays preselected. With the completer as context, the call is dropped if the
    // completer is destroyed first.
    QTimer::singleShot(0, completer, [completer] {
        if (QItemSelectionModel* selection = completer->popup()->selectionModel())
            selection->clearCurrentIndex();
    });
}

// --- NameFilterComboBox ---

NameFilterComboBox::NameFilterComboBox(const QString& historySettingsKey, QWidget* parent)
    : EditableComboBox(historySettingsKey, parent)
{
    // Follows the base constructor, whose loading of the history sets the edit text itself.
    setEditText(QStringLiteral("*"));
    lineEdit()->selectAll();
}

void NameFilterComboBox::saveHistory()
{
    // The default pattern takes up no place in the history.
    if (currentText() == QLatin1String("*"))
        return;
    EditableComboBox::saveHistory();
}

// --- ItemNameComboBox ---

ItemNameComboBox::ItemNameComboBox(const Paths& paths, bool copySuffix, const QString& historySettingsKey,
                                   QWidget* parent)
    : EditableComboBox(historySettingsKey, parent)
    , m_hasFile(std::any_of(paths.begin(), paths.end(), [](const Path& path) { return path.isFile(); }))
{
    setEditText(NameUtils::denormalizedUnicode(NameUtils::renamePattern(paths, copySuffix)));
}

int ItemNameComboBox::baseLength() const
{
    return int(NameUtils::baseFileName(currentText()).size());
}

void ItemNameComboBox::selectAll()
{
    lineEdit()->selectAll();
}

void ItemNameComboBox::selectBaseName()
{
    lineEdit()->setSelection(0, baseLength());
}

void ItemNameComboBox::selectExtension()
{
    // Skips the dot after the base name: with a base length of 5, photo.jpg is selected from 6 for
    // 9 - 6 = 3 characters.
    const int start = baseLength() + 1;
    lineEdit()->setSelection(start, int(currentText().size()) - start);
}

void ItemNameComboBox::toggleSelection()
{
    // Without a file among the paths there is no extension to treat apart, so the whole name is
    // selected.
    if (!m_hasFile) {
        selectAll();
        return;
    }
    const QLineEdit* edit = lineEdit();
    const int start = edit->selectionStart();
    const int end = edit->selectionEnd();
    // Steps from base name to whole name to extension and round again. For photo.jpg with base
    // length 5, 0 to 5 leads to 0 to 9, then to 6 to 9, whose start is not 0 and leads back to 0
    // to 5. With no selection the start is -1, which also gives the base name.
    if (start != 0)
        selectBaseName();
    else if (end == baseLength())
        selectAll();
    else if (end == currentText().size())
        selectExtension();
    else
        selectBaseName();
}

void ItemNameComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        toggleSelection();
        event->accept();
        return;
    }
    EditableComboBox::keyPressEvent(event);
}

}
