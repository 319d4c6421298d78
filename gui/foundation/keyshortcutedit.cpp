/*
 * Lets the user press a key combination into a field and keeps the sequences of one shortcut entry
 * in step with a row of such fields. A key press becomes a candidate sequence, which is checked
 * against the shortcuts, bookmarks and commands in use before the field takes it. The field's
 * change signal then makes the row compose its full list, write it to the entry, announce it
 * through the shortcut manager and show or hide the reset button. Building a row emits no such
 * signal, so code that rebuilds or removes fields has to call the write itself.
 */
#include "gui/foundation/keyshortcutedit.h"

#include "core/services/bookmark.h"
#include "core/services/command.h"
#include "core/services/translator.h"
#include "gui/foundation/box.h"
#include "gui/foundation/buttoniconupdater.h"
#include "gui/foundation/iconlabel.h"
#include "gui/foundation/linetoolbutton.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace OB {

namespace {

// For display only: the native text differs between platforms, so sequences are compared as
// sequences.
QString keyText(const QKeySequence& sequence)
{
    return sequence.toString(QKeySequence::NativeText);
}

// Modifiers are ignored: Ctrl+Enter matches Enter, while a sequence of two combinations never
// matches.
bool isSingleKey(const QKeySequence& sequence, Qt::Key key)
{
    return sequence.count() == 1 && sequence[0].key() == key;
}

// The sequence must not be empty. Only its first combination is used, so callers check for a
// single one first: Ctrl+Enter with Return gives Ctrl+Return.
QKeySequence withKey(const QKeySequence& sequence, Qt::Key key)
{
    return QKeySequence(QKeyCombination(sequence[0].keyboardModifiers(), key));
}

}

// --- KeyShortcutEdit ---

KeyShortcutEdit::KeyShortcutEdit(QKeySequence shortcut, QWidget* parent)
    : QLineEdit(parent)
    , m_shortcut(shortcut)
    , m_clearIcon(new IconLabel(this))
{
    setReadOnly(true);
    setText(keyText(m_shortcut));
    useDefaultTexts();
    // Kept before the icon first changes the margins, as the base for each later calculation.
    m_initialTextMargins = textMargins();

    m_clearIcon->hide();
    m_clearIcon->setCursor(Qt::ArrowCursor);
    m_clearIcon->setStyledIcon(QStringLiteral("clear-filter.svg"), 0.5);
    Translator::install(m_clearIcon, [this] { m_clearIcon->setToolTip(tr("Remove shortcut")); });
    connect(m_clearIcon, &IconLabel::clicked, this, &KeyShortcutEdit::onClearClicked);
    updateTextMargins();
}

void KeyShortcutEdit::useDefaultTexts()
{
    setPlaceholderText(tr("No key shortcut assigned"));
    setToolTip(tr("Click to edit the key shortcut"));
}

// Starts from the initial margins each time, so that repeated calls do not add up. The icon is
// asked whether it would show within the field, which also holds while the field itself is not on
// screen yet.
void KeyShortcutEdit::updateTextMargins()
{
    QMargins margins = m_initialTextMargins;
    if (m_clearIcon->isVisibleTo(this))
        margins.setRight(m_clearIcon->width());
    setTextMargins(margins);
}

void KeyShortcutEdit::setShortcut(QKeySequence shortcut)
{
    // An unchanged value emits nothing, so the row does not rewrite its entry for it.
    if (shortcut == m_shortcut)
        return;
    m_shortcut = shortcut;
    setText(keyText(shortcut));
    m_clearIcon->setVisible(!shortcut.isEmpty());
    updateTextMargins();
    emit shortcutChanged(shortcut);
}

void KeyShortcutEdit::onClearClicked()
{
    setShortcut(QKeySequence());
    endEditing();
}

// Moving the focus away is what ends the editing: focusOutEvent then puts the text and hints back.
// Without a parent to take the focus it is simply dropped.
void KeyShortcutEdit::endEditing()
{
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
}

QSize KeyShortcutEdit::sizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * 10, Preferences::baseWidgetHeight());
}

QSize KeyShortcutEdit::minimumSizeHint() const
{
    return sizeHint();
}

void KeyShortcutEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // A square at the right end: a field 120 wide and 24 high has its icon at x 96. The margins
    // follow, since they use the icon's width.
    m_clearIcon->setGeometry(width() - height(), 0, height(), height());
    updateTextMargins();
}

bool KeyShortcutEdit::event(QEvent* event)
{
    // Every combination arrives as a key press instead of triggering an action.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

// Only the display changes here: the text is emptied so that the placeholder can prompt for a key,
// while m_shortcut keeps its value. Cancelling therefore needs no undo.
void KeyShortcutEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_clearIcon->setVisible(!m_shortcut.isEmpty());
    updateTextMargins();
    setText(QString());
    setPlaceholderText(tr("Press a key combination"));
    setToolTip(tr("Press a key combination to assign the shortcut\nPress Escape to cancel editing\n"
                  "Press Delete to clear the shortcut\nPress Backspace to reset to the default shortcut"));
}

void KeyShortcutEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_clearIcon->hide();
    updateTextMargins();
    // Shows whatever m_shortcut holds now, be it a new combination or the old one after a cancel.
    setText(keyText(m_shortcut));
    useDefaultTexts();
}

void KeyShortcutEdit::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    const int key = event->key();
    // Keys of the number pad carry a modifier of their own; with it left in, the pad's Enter would
    // not count as unmodified below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // These keys control the editing only when pressed alone; with a modifier, such as
    // Ctrl+Delete, they go on to be captured.
    if (modifiers == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            endEditing();
            return;
        case Qt::Key_Backspace:
            setShortcut(m_defaultShortcut);
            endEditing();
            return;
        case Qt::Key_Delete:
            setShortcut(QKeySequence());
            endEditing();
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            // Plain arrows are swallowed: they are not assigned, and editing goes on.
            return;
        default:
            break;
        }
    }
    // A modifier pressed alone is only the start of a combination, so the field waits for the next
    // key.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt)
        return;

    // Return with modifiers is stored as Enter; its Return twin follows it.
    const Qt::Key candidateKey = key == Qt::Key_Return ? Qt::Key_Enter : Qt::Key(key);
    const QKeySequence candidate(QKeyCombination(modifiers, candidateKey));
    // Pressing the field's present combination again must end here, before the search for other
    // users of it, and setShortcut then changes nothing.
    if (candidate.toString().isEmpty() || candidate == m_shortcut) {
        setShortcut(candidate);
        endEditing();
        return;
    }
    const QString reason = refusal(candidate, event);
    if (!reason.isEmpty()) {
        // The field keeps its former shortcut, as setShortcut is not reached.
        WidgetUtils::information(window(), reason);
        return;
    }
    setShortcut(candidate);
    endEditing();
}

// The first match gives the reason, from shortcuts through bookmarks and commands to reserved
// sequences. Without a manager only the check for printable keys is left.
QString KeyShortcutEdit::refusal(const QKeySequence& candidate, const QKeyEvent* event) const
{
    const QString text = keyText(candidate);
    if (const ShortcutManager* manager = ShortcutManager::instance()) {
        if (const Shortcut* entry = manager->findShortcut(candidate))
            return tr("Shortcut \"%1\" is already in use by \"%2\".").arg(text, entry->text());
        if (const Bookmark* bookmark = manager->findBookmark(candidate))
            return tr("Shortcut \"%1\" is already in use by \"%2\" bookmark.").arg(text, bookmark->name);
        if (const Command* command = manager->findCommand(candidate))
            return tr("Shortcut \"%1\" is already in use by \"%2\" command.").arg(text, command->label());
        if (manager->isReserved(candidate))
            return tr("Shortcut \"%1\" is already in use.").arg(text);
    }
    const int key = event->key();
    // Shift does not make a printable key acceptable: A and Shift+A are refused, Ctrl+A passes,
    // and F5 lies outside the range.
    if (key >= 32 && key <= 126 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return tr("Shortcut \"%1\" is not allowed.").arg(text);
    return QString();
}

// --- KeyShortcutEditGroup ---

KeyShortcutEditGroup::KeyShortcutEditGroup(Shortcut* shortcut, QWidget* parent)
    : QWidget(parent)
    , m_shortcut(shortcut)
    , m_layout(new QHBoxLayout(this))
{
    Box box(m_layout, 0, Spacing::asParent());

    m_resetButton = new LineToolButton(this);
    new ButtonIconUpdater(m_resetButton, QStringLiteral("reset-preference.svg"), 1.0);
    connect(m_resetButton, &QToolButton::clicked, this, &KeyShortcutEditGroup::resetShortcut);

    // Holds the reset button's place while it is hidden, so that rows line up.
    m_placeholder = new LineToolButton(this);
    m_placeholder->setAutoRaise(true);
    m_placeholder->setEnabled(false);
    box << m_resetButton << m_placeholder;

    // Comes after the two buttons and before the add button, because fields are inserted from
    // layout position 2 on and the add button has to stay last.
    initEdits();

    m_addButton = new LineToolButton(this);
    new ButtonIconUpdater(m_addButton, QStringLiteral("add-key-shortcut.svg"), 1.0);
    connect(m_addButton, &QToolButton::clicked, this, &KeyShortcutEditGroup::addShortcutEdit);
    box << m_addButton;

    Translator::install(this, [this] {
        m_resetButton->setToolTip(tr("Reset shortcut to default"));
        m_addButton->setToolTip(tr("Add alternative shortcut"));
    });
    // Opening the row must not rewrite the entry: only the button is set.
    updateResetButton();
}

// The fields and buttons are child widgets and go with the row. The entry is not owned and must
// outlive it.
KeyShortcutEditGroup::~KeyShortcutEditGroup() = default;

void KeyShortcutEditGroup::initEdits()
{
    const QList<QKeySequence>& keys = m_shortcut->currentShortcuts();
    const QList<QKeySequence>& defaults = m_shortcut->defaultShortcuts;
    // An entry without keys still gets one empty field to type into.
    const qsizetype n = std::max<qsizetype>(keys.size(), 1);
    for (qsizetype i = 0; i < n; ++i) {
        const QKeySequence key = keys.value(i);
        // Defaults are paired by position; a key beyond the end of the defaults gets an empty one,
        // so Backspace clears its field.
        const QKeySequence defaultKey = defaults.value(i);
        if (key.isEmpty()) {
            createEdit(QKeySequence(), QKeySequence());
        } else if (key.count() == 1 && key[0].key() != Qt::Key_Return) {
            // A Return key whose Enter twin is in the list is left out, since shortcuts() adds it
            // again: Ctrl+Enter with Ctrl+Return makes one field. A Return without its twin, or a
            // sequence of several combinations, is kept as fixed.
            createEdit(key, defaultKey);
        } else if (!(isSingleKey(key, Qt::Key_Return) && keys.contains(withKey(key, Qt::Key_Enter)))) {
            // No field can capture it; kept as it is rather than dropped.
            m_fixedShortcuts.append(key);
            auto* field = new QLineEdit(keyText(key), this);
            field->setReadOnly(true);
            field->setFocusPolicy(Qt::NoFocus);
            field->setEnabled(false);
            m_fixedFields.append(field);
            // The new field is already counted, so with two edits and one fixed field this is
            // position 4, right after the edits at 2 and 3.
            m_layout->insertWidget(int(m_edits.size() + m_fixedFields.size()) + 1, field);
        }
    }
}

KeyShortcutEdit* KeyShortcutEditGroup::createEdit(QKeySequence shortcut, QKeySequence defaultShortcut)
{
    auto* edit = new KeyShortcutEdit(shortcut, this);
    edit->setDefaultShortcut(defaultShortcut);
    // Connected after the initial value is set, so creating a field does not write the entry.
    connect(edit, &KeyShortcutEdit::shortcutChanged, this, &KeyShortcutEditGroup::onShortcutChanged);
    // Position 2 follows the reset button and its placeholder. A later edit lands after the other
    // edits and before the fixed fields.
    m_layout->insertWidget(int(m_edits.size()) + 2, edit);
    m_edits.append(edit);
    return edit;
}

// The empty field adds nothing to the entry until a combination is captured, because shortcuts()
// skips empty ones.
void KeyShortcutEditGroup::addShortcutEdit()
{
    KeyShortcutEdit* edit = createEdit(QKeySequence(), QKeySequence());
    // A hidden widget takes no focus, and the layout shows it only later.
    edit->setVisible(isVisible());
    edit->setFocus(Qt::OtherFocusReason);
}

QList<QKeySequence> KeyShortcutEditGroup::shortcuts() const
{
    QList<QKeySequence> result;
    for (const KeyShortcutEdit* edit : m_edits) {
        const QKeySequence key = edit->shortcut();
        if (key.isEmpty())
            continue;
        result.append(key);
        if (isSingleKey(key, Qt::Key_Enter))
            result.append(withKey(key, Qt::Key_Return));
    }
    return result;
}

QList<QKeySequence> KeyShortcutEditGroup::composedShortcuts() const
{
    return shortcuts() + m_fixedShortcuts;
}

bool KeyShortcutEditGroup::resetVisible() const
{
    // Asks for the explicit hidden state, since isVisible() would also be false while the row
    // itself is not shown.
    return !m_resetButton->isHidden();
}

void KeyShortcutEditGroup::updateResetButton()
{
    // The order counts too. Exactly one of the button and its placeholder is shown afterwards.
    const bool equal = composedShortcuts() == m_shortcut->defaultShortcuts;
    m_resetButton->setVisible(!equal);
    m_placeholder->setVisible(equal);
}

void KeyShortcutEditGroup::onShortcutChanged()
{
    // Written before the signal, so that receivers already find the new list in the entry. It
    // replaces the whole list, fixed sequences included.
    m_shortcut->customShortcuts = composedShortcuts();
    if (ShortcutManager* manager = ShortcutManager::instance())
        emit manager->shortcutsChanged();
    updateResetButton();
}

// Deletes the fields at once, so it must not run inside a signal of one of them. The fixed
// sequences go too, or initEdits would append them a second time.
void KeyShortcutEditGroup::clearRows()
{
    qDeleteAll(m_edits);
    m_edits.clear();
    qDeleteAll(m_fixedFields);
    m_fixedFields.clear();
    m_fixedShortcuts.clear();
}

void KeyShortcutEditGroup::resetShortcut()
{
    clearRows();
    // Cleared before initEdits, which builds the fields from the entry's current shortcuts.
    m_shortcut->customShortcuts.clear();
    initEdits();
    // The new fields emitted nothing, so the write and the announcement are made here.
    onShortcutChanged();
}

void KeyShortcutEditGroup::removeEdit(KeyShortcutEdit* edit)
{
    if (!m_edits.contains(edit))
        return;
    // The last field is emptied rather than removed, so the row keeps a place to type.
    if (m_edits.size() == 1) {
        edit->setShortcut(QKeySequence());
    } else {
        // Leaves the list first, so the write below no longer includes its key.
        m_edits.removeOne(edit);
        edit->deleteLater();
    }
    onShortcutChanged();
}

}
