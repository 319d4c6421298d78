/*
 * Builds the table of key shortcuts, answers what a key sequence is used for, and keeps bound
 * actions and the settings store in step with it. The constructor fills the reserved keys,
 * registers the entries and then loads the user's keys over the defaults. Look-ups and bindings
 * read the keys through currentShortcuts(), and shortcutsChanged() makes bound actions fetch them
 * again. Saving compares each entry with a snapshot from its last read or write, so keys changed
 * by another instance survive unless the same entry changed here. The destructor saves and
 * finishes that write.
 */
#include "gui/foundation/shortcutmanager.h"

#include "core/paths/texts.h"
#include "core/services/bookmarks.h"
#include "core/services/commands.h"
#include "core/services/preferencekeys.h"
#include "core/services/sharedlistslock.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"

#include <QAction>
#include <QSettings>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace OB {

namespace {

// The id fills the last part: the entry NewTab is stored under Preferences/Shortcuts/NewTab. A
// changed id would leave the user's stored keys behind under the old name.
const QString settingsKeyPattern = QStringLiteral("Preferences/Shortcuts/%1");

// The platform's keys for these (the first binding of each) stay with the
// widgets that give them their usual meaning; Insert follows them.
constexpr QKeySequence::StandardKey reservedStandardKeys[] = {
    QKeySequence::HelpContents,
    QKeySequence::WhatsThis,
    QKeySequence::Open,
    QKeySequence::Close,
    QKeySequence::Save,
    QKeySequence::New,
    QKeySequence::Delete,
    QKeySequence::Cut,
    QKeySequence::Copy,
    QKeySequence::Paste,
    QKeySequence::Undo,
    QKeySequence::Redo,
    QKeySequence::Back,
    QKeySequence::Forward,
    QKeySequence::Refresh,
    QKeySequence::ZoomIn,
    QKeySequence::ZoomOut,
    QKeySequence::NextChild,
    QKeySequence::PreviousChild,
    QKeySequence::Find,
    QKeySequence::FindNext,
    QKeySequence::FindPrevious,
    QKeySequence::Replace,
    QKeySequence::MoveToNextChar,
    QKeySequence::MoveToPreviousChar,
    QKeySequence::MoveToNextWord,
    QKeySequence::MoveToPreviousWord,
    QKeySequence::MoveToNextLine,
    QKeySequence::MoveToPreviousLine,
    QKeySequence::MoveToNextPage,
    QKeySequence::MoveToPreviousPage,
    QKeySequence::MoveToStartOfLine,
    QKeySequence::MoveToEndOfLine,
    QKeySequence::MoveToStartOfBlock,
    QKeySequence::MoveToEndOfBlock,
    QKeySequence::MoveToStartOfDocument,
    QKeySequence::MoveToEndOfDocument,
    QKeySequence::SelectNextChar,
    QKeySequence::SelectPreviousChar,
    QKeySequence::SelectNextWord,
    QKeySequence::SelectPreviousWord,
    QKeySequence::SelectNextLine,
    QKeySequence::SelectPreviousLine,
    QKeySequence::SelectNextPage,
    QKeySequence::SelectPreviousPage,
    QKeySequence::SelectStartOfLine,
    QKeySequence::SelectEndOfLine,
    QKeySequence::SelectStartOfBlock,
    QKeySequence::SelectEndOfBlock,
    QKeySequence::SelectStartOfDocument,
    QKeySequence::SelectEndOfDocument,
    QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteEndOfLine,
    QKeySequence::InsertParagraphSeparator,
    QKeySequence::InsertLineSeparator,
    QKeySequence::FullScreen,
    QKeySequence::Deselect,
    QKeySequence::DeleteCompleteLine,
    QKeySequence::Backspace,
    QKeySequence::Cancel,
};
// Adding or removing a key above stops the build until this number is changed with it, so the list
// cannot change by accident.
static_assert(std::size(reservedStandardKeys) == 61);

QString settingsKey(const Shortcut& shortcut)
{
    return settingsKeyPattern.arg(shortcut.id);
}

// The user's keys as the store holds them: none while they are the defaults.
QList<QKeySequence> storedForm(const Shortcut& shortcut)
{
    // The comparison counts the order: the same two keys as the defaults but swapped are a list of
    // the user's own and are stored.
    return shortcut.customShortcuts == shortcut.defaultShortcuts ? QList<QKeySequence>() : shortcut.customShortcuts;
}

// The entry's key in the store as it stands, whatever its form; none when absent.
std::optional<QStringList> storedTexts(const QSettings& settings, const Shortcut& shortcut)
{
    const QString key = settingsKey(shortcut);
    // An absent key and a key with an empty list must stay different, since writeToSettings()
    // compares these results to see whether another instance touched the key.
    return settings.contains(key) ? std::optional(settings.value(key).toStringList()) : std::nullopt;
}

// What the parser makes of an unreadable text (empty, or an unknown key)
// would leave the command without a working key.
bool isUsable(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return false;
    // A sequence can hold several combinations pressed one after the other; a single unknown one
    // makes the whole sequence impossible to type.
    for (int i = 0; i < sequence.count(); ++i) {
        if (sequence[i].key() == Qt::Key_unknown)
            return false;
    }
    return true;
}

std::function<QString()> sharedText(Texts::Id id)
{
    // Only the id is captured and the text is fetched when the function is called, so the table
    // never holds a translated string.
    return [id] { return Texts::get(id); };
}

// Does not own the manager: setInstance() only records the pointer, and the destructor clears it.
ShortcutManager* s_shortcutManager = nullptr;

}

ShortcutManager* ShortcutManager::instance()
{
    return s_shortcutManager;
}

void ShortcutManager::setInstance(ShortcutManager* manager)
{
    s_shortcutManager = manager;
}

ShortcutManager::ShortcutManager()
{
    // A standard key gives its first binding on this platform. One without a binding there adds an
    // empty sequence to the list.
    for (const QKeySequence::StandardKey key : reservedStandardKeys)
        m_reservedShortcuts.append(QKeySequence(key));
    m_reservedShortcuts.append(QKeySequence(Qt::Key_Insert));

    using Id = Texts::Id;
    // Table order.
    initShortcut(m_goToPreviousLocation, {QKeySequence(Qt::ALT | Qt::Key_Left)},
                 QStringLiteral("GoToPreviousLocation"), sharedText(Id::GoToPreviousLocation));
    initShortcut(m_goToNextLocation, {QKeySequence(Qt::ALT | Qt::Key_Right)}, QStringLiteral("GoToNextLocation"),
                 sharedText(Id::GoToNextLocation));
    initShortcut(m_goToParent, {QKeySequence(Qt::Key_Backspace)}, QStringLiteral("GoToParent"),
                 sharedText(Id::GoToParentFolder));
    initShortcut(m_changeLocation, {QKeySequence(Qt::Key_Space)}, QStringLiteral("ChangeLocation"),
                 sharedText(Id::ChangeLocation));
    initShortcut(m_editLocation, {QKeySequence(Qt::Key_Slash)}, QStringLiteral("EditLocation"),
                 sharedText(Id::EditLocation));
    initShortcut(m_editBookmark, {QKeySequence(Qt::CTRL | Qt::Key_B)}, QStringLiteral("EditBookmark"),
                 [] { return tr("Add / edit bookmark"); });
    initShortcut(m_showHideHiddenItems, {QKeySequence(Qt::CTRL | Qt::Key_Period)},
                 QStringLiteral("ShowHideHiddenItems"), [] { return tr("Show / hide hidden items"); });
    initShortcut(m_clonePanel, {QKeySequence(Qt::SHIFT | Qt::Key_Tab)}, QStringLiteral("ClonePanel"),
                 sharedText(Id::ClonePanel));
    initShortcut(m_newTab, {QKeySequence(Qt::CTRL | Qt::Key_T)}, QStringLiteral("NewTab"), sharedText(Id::NewTab));
    initShortcut(m_closeTab, {QKeySequence(Qt::CTRL | Qt::Key_W)}, QStringLiteral("CloseTab"),
                 sharedText(Id::CloseTab));
    initShortcut(m_nextTab, {QKeySequence(Qt::CTRL | Qt::Key_Tab)}, QStringLiteral("NextTab"),
                 sharedText(Id::NextTab));
    initShortcut(m_previousTab, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}, QStringLiteral("PreviousTab"),
                 sharedText(Id::PreviousTab));
    // The defaults of this entry and the next come from the platform's bindings, so they can
    // differ between systems; the others are fixed here.
    initShortcut(m_quit, {QKeySequence(QKeySequence::Quit)}, QStringLiteral("Quit"), sharedText(Id::Quit));
    initShortcut(m_selectAll, {QKeySequence(QKeySequence::SelectAll)}, QStringLiteral("SelectAll"),
                 sharedText(Id::SelectAll));
    initShortcut(m_selectByExtension, {QKeySequence(Qt::CTRL | Qt::Key_E)}, QStringLiteral("SelectByExtension"),
                 sharedText(Id::SelectByExtension));
    initShortcut(m_invertSelection, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
                 QStringLiteral("InvertSelection"), sharedText(Id::InvertSelection));
    initShortcut(m_setFilter, {QKeySequence(Qt::SHIFT | Qt::Key_Space)}, QStringLiteral("SetFilter"),
                 sharedText(Id::SetFilter));
    initShortcut(m_sortByName, {QKeySequence(Qt::CTRL | Qt::Key_1)}, QStringLiteral("SortByName"),
                 sharedText(Id::SortByName));
    initShortcut(m_sortBySize, {QKeySequence(Qt::CTRL | Qt::Key_2)}, QStringLiteral("SortBySize"),
                 sharedText(Id::SortBySize));
    initShortcut(m_sortByTime, {QKeySequence(Qt::CTRL | Qt::Key_3)}, QStringLiteral("SortByTime"),
                 sharedText(Id::SortByTime));
    initShortcut(m_sortByPreviousColumn, {QKeySequence(Qt::CTRL | Qt::Key_Left)},
                 QStringLiteral("SortByPreviousColumn"), sharedText(Id::SortByPreviousColumn));
    initShortcut(m_sortByNextColumn, {QKeySequence(Qt::CTRL | Qt::Key_Right)}, QStringLiteral("SortByNextColumn"),
                 sharedText(Id::SortByNextColumn));
    initShortcut(m_sortAscendingly, {QKeySequence(Qt::CTRL | Qt::Key_Up)}, QStringLiteral("SortAscendingly"),
                 sharedText(Id::SortAscendingly));
    initShortcut(m_sortDescendingly, {QKeySequence(Qt::CTRL | Qt::Key_Down)}, QStringLiteral("SortDescendingly"),
                 sharedText(Id::SortDescendingly));
    initShortcut(m_toggleThumbnailMode, {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, QStringLiteral("ToggleThumbnailMode"),
                 [] { return tr("Toggle thumbnail mode"); });
    // Enter is the keypad's; the main Return key follows it.
    initShortcut(m_folderContent, {QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_Return)},
                 QStringLiteral("FolderContent"), sharedText(Id::FolderContent));
    initShortcut(m_properties, {QKeySequence(Qt::ALT | Qt::Key_Enter), QKeySequence(Qt::ALT | Qt::Key_Return)},
                 QStringLiteral("Properties"), sharedText(Id::Properties));
    initShortcut(m_openWith, {QKeySequence(Qt::SHIFT | Qt::Key_Enter), QKeySequence(Qt::SHIFT | Qt::Key_Return)},
                 QStringLiteral("OpenWith"), sharedText(Id::OpenWith));
    initShortcut(m_viewFile, {QKeySequence(Qt::Key_F3)}, QStringLiteral("ViewFile"), sharedText(Id::ViewFile));
    initShortcut(m_editFile, {QKeySequence(Qt::Key_F4)}, QStringLiteral("EditFile"), sharedText(Id::EditFile));
    initShortcut(m_createFile, {QKeySequence(Qt::SHIFT | Qt::Key_F4)}, QStringLiteral("CreateFile"),
                 sharedText(Id::CreateFile));
    initShortcut(m_duplicate, {QKeySequence(Qt::CTRL | Qt::Key_D)}, QStringLiteral("Duplicate"),
                 sharedText(Id::Duplicate));
    initShortcut(m_createLink, {QKeySequence(Qt::CTRL | Qt::Key_L)}, QStringLiteral("CreateLink"),
                 sharedText(Id::CreateLink));
    initShortcut(m_rename, {QKeySequence(Qt::Key_F2)}, QStringLiteral("Rename"), sharedText(Id::Rename));
    initShortcut(m_copyTo, {QKeySequence(Qt::Key_F5)}, QStringLiteral("CopyTo"), sharedText(Id::CopyTo));
    initShortcut(m_moveTo, {QKeySequence(Qt::Key_F6)}, QStringLiteral("MoveTo"), sharedText(Id::MoveTo));
    initShortcut(m_makeFolder, {QKeySequence(Qt::Key_F7)}, QStringLiteral("MakeFolder"), sharedText(Id::MakeFolder));
    initShortcut(m_compressToArchive, {QKeySequence(Qt::SHIFT | Qt::Key_F5)}, QStringLiteral("CompressToArchive"),
                 sharedText(Id::CompressToArchive));
    initShortcut(m_extractFromArchive, {QKeySequence(Qt::SHIFT | Qt::Key_F6)}, QStringLiteral("ExtractFromArchive"),
                 sharedText(Id::ExtractFromArchive));
    initShortcut(m_moveToTrash, {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Backspace)},
                 QStringLiteral("MoveToTrash"), sharedText(Id::MoveToTrash));
    initShortcut(m_delete,
                 {QKeySequence(Qt::SHIFT | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace)},
                 QStringLiteral("Delete"), sharedText(Id::Delete));
    initShortcut(m_copyPath, {QKeySequence(Qt::Key_F8)}, QStringLiteral("CopyPath"), sharedText(Id::CopyPath));
    initShortcut(m_terminal, {QKeySequence(Qt::Key_F9)}, QStringLiteral("Terminal"), sharedText(Id::Terminal));
    initShortcut(m_editCommands, {QKeySequence(Qt::Key_F10)}, QStringLiteral("EditCommands"),
                 sharedText(Id::Commands));
    initShortcut(m_findFilesAndFolders, {QKeySequence(Qt::CTRL | Qt::Key_F)}, QStringLiteral("FindFilesAndFolders"),
                 sharedText(Id::FindFilesAndFolders));
    initShortcut(m_findTextInFiles, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
                 QStringLiteral("FindTextInFiles"), sharedText(Id::FindTextInFiles));
    initShortcut(m_findDuplicateFiles, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
                 QStringLiteral("FindDuplicateFiles"), sharedText(Id::FindDuplicateFiles));
    initShortcut(m_compareAndSynchronize, {QKeySequence(Qt::CTRL | Qt::Key_S)},
                 QStringLiteral("CompareAndSynchronize"), sharedText(Id::CompareAndSynchronize));
    initShortcut(m_recentFiles, {QKeySequence(Qt::CTRL | Qt::Key_R)}, QStringLiteral("RecentFiles"),
                 sharedText(Id::RecentFiles));
    // Shares Ctrl+T with NewTab: only the image viewer binds it, and NewTab
    // comes first for the look-ups.
    initShortcut(m_imageTransform, {QKeySequence(Qt::CTRL | Qt::Key_T)}, QStringLiteral("ImageTransform"),
                 sharedText(Id::TransformImage));
    initShortcut(m_preferences, {QKeySequence(Qt::CTRL | Qt::Key_Comma)}, QStringLiteral("Preferences"),
                 sharedText(Id::Preferences));
    initShortcut(m_help, {QKeySequence(Qt::Key_F1)}, QStringLiteral("Help"), sharedText(Id::Help));

    // Has to come after the last initShortcut(), because loading walks the table and compares with
    // the defaults. The signal it emits reaches nobody yet, so an action bound later takes its
    // keys in bindShortcut().
    loadFromSettings();
}

ShortcutManager::~ShortcutManager()
{
    // Another manager may have been set in the meantime, and its pointer must stay.
    if (s_shortcutManager == this)
        s_shortcutManager = nullptr;
    // The write may have to wait for the lock, and its lambda uses this object. It is therefore
    // finished by the flush below, while the members still exist.
    saveToSettings();
    // Waiting for another instance's lock is no harm at the end.
    SharedListsLock::flush(this);
}

// Fills one entry and appends it to the table, so the order of the calls in the constructor is the
// table order, which decides findShortcut() when two entries share a key.
void ShortcutManager::initShortcut(Shortcut& shortcut, const QList<QKeySequence>& defaults, const QString& id,
                                   std::function<QString()> text)
{
    // Defaults are not compared with the reserved keys: Ctrl+F and F1 are defaults here although
    // Find and HelpContents are in the reserved list.
    shortcut.defaultShortcuts = defaults;
    shortcut.id = id;
    shortcut.text = std::move(text);
    // The table holds addresses of this object's own members, so the pointers it hands out end
    // with the manager.
    m_shortcuts.append(&shortcut);
    // Declares the entry's settings key as a list of texts with a largest length. It uses the id,
    // which must be set by now.
    PreferenceKeys::declare(settingsKey(shortcut), &PreferenceKeys::holdsTexts);
    PreferenceKeys::declareListLength(settingsKey(shortcut), maxKeysPerShortcut);
}

bool ShortcutManager::isReserved(QKeySequence sequence) const
{
    // The later combinations of a sequence are left out: where Copy is Ctrl+C, the sequence
    // Ctrl+C, X is reserved too, because its first step already belongs to Copy.
    const QKeyCombination first = sequence[0];
    // Clearing the keypad bit makes an arrow key of the keypad equal to the plain arrow key in the
    // list. Ctrl, Shift and Alt stay, so Ctrl+C does not become C.
    const QKeySequence key(
        QKeyCombination(first.keyboardModifiers() & ~(Qt::MetaModifier | Qt::KeypadModifier), first.key()));
    return m_reservedShortcuts.contains(key);
}

Shortcut* ShortcutManager::findShortcut(QKeySequence sequence) const
{
    // With the defaults, Ctrl+T finds NewTab, which stands before ImageTransform. Once the user
    // gives NewTab only Ctrl+N, its current keys no longer hold Ctrl+T and the same search finds
    // ImageTransform.
    const auto it = std::find_if(m_shortcuts.cbegin(), m_shortcuts.cend(), [&](const Shortcut* shortcut) {
        return shortcut->currentShortcuts().contains(sequence);
    });
    return it == m_shortcuts.cend() ? nullptr : *it;
}

const Bookmark* ShortcutManager::findBookmark(QKeySequence sequence) const
{
    const QList<Bookmark>& bookmarks = CoreObjects::bookmarks()->items();
    // Whole sequences are compared, so an empty one would find the first bookmark whose shortcut
    // is empty.
    const auto it = std::find_if(bookmarks.cbegin(), bookmarks.cend(),
                                 [&](const Bookmark& bookmark) { return bookmark.shortcut == sequence; });
    return it == bookmarks.cend() ? nullptr : &*it;
}

const Command* ShortcutManager::findCommand(QKeySequence sequence) const
{
    // as_const makes this a call on a const object, so a look-up cannot pick an items() meant for
    // changing the list.
    const QList<Command>& commands = std::as_const(*Commands::instance()).items();
    const auto it = std::find_if(commands.cbegin(), commands.cend(),
                                 [&](const Command& command) { return command.keyShortcut == sequence; });
    return it == commands.cend() ? nullptr : &*it;
}

void ShortcutManager::bindShortcut(QAction* action, const Shortcut* shortcut)
{
    if (!shortcut)
        return;
    // Set at once, since the signal tells only of later changes. The lambda below keeps the
    // entry's address, which is good for every signal because the table's entries are members of
    // the sender.
    action->setShortcuts(shortcut->currentShortcuts());
    // The action as context ends the connection when the action goes.
    QtUt::connect(this, &ShortcutManager::shortcutsChanged, action,
                  [action, shortcut] { action->setShortcuts(shortcut->currentShortcuts()); });
}

void ShortcutManager::setShortcut(int index, const QKeySequence& sequence)
{
    // Checked in debug builds only; the caller has to pass a valid index into shortcuts().
    Q_ASSERT(index >= 0 && index < m_shortcuts.size());
    // Replaces the whole list, so the defaults stop working as well: giving MoveToTrash the key
    // F12 takes both Delete and Ctrl+Backspace from it.
    m_shortcuts[index]->customShortcuts = {sequence};
    emit shortcutsChanged();
}

void ShortcutManager::resetShortcuts()
{
    // Clearing is enough, because an empty user list means the defaults. Bound actions keep their
    // old keys until shortcutsChanged() is emitted.
    for (Shortcut* shortcut : std::as_const(m_shortcuts))
        shortcut->customShortcuts.clear();
}

void ShortcutManager::loadFromSettings()
{
    QSettings& settings = *CoreObjects::settings();
    m_storedShortcuts.clear();
    for (Shortcut* shortcut : std::as_const(m_shortcuts)) {
        loadShortcut(settings, *shortcut);
        // Keys and raw texts are both kept because they can differ. If the store holds NewTab's
        // default Ctrl+T, the keys are empty but the texts are not; the next save finds the texts
        // unchanged and removes the needless key.
        m_storedShortcuts.insert(shortcut, {storedForm(*shortcut), storedTexts(settings, *shortcut)});
    }
    emit shortcutsChanged();
}

void ShortcutManager::saveToSettings() const
{
    // The object goes along with the lambda so that flush() in the destructor, given the same
    // object, can finish a write still waiting.
    SharedListsLock::write(this, [this] { writeToSettings(); });
}

void ShortcutManager::writeToSettings() const
{
    QSettings& settings = *CoreObjects::settings();
    // Taken before the first sync and held past the last one, so that instances using the same
    // lock cannot write between the reading and the writing here.
    const SharedListsLock lock;
    // What another instance wrote since this one read the store.
    settings.sync();
    for (const Shortcut* shortcut : m_shortcuts) {
        // An entry whose keys did not change here is written only to put
        // what this instance read into its form; a key that another instance
        // wrote since stays as it is.
        const auto stored = m_storedShortcuts.constFind(shortcut);
        // Say F12 was read and another instance has since stored F11. If the entry still has F12
        // here, the keys match the snapshot but the texts do not, so F11 stays. If it was changed
        // to Ctrl+N here, the first comparison fails and Ctrl+N replaces F11.
        if (stored != m_storedShortcuts.cend() && stored->keys == storedForm(*shortcut)
            && stored->texts != storedTexts(settings, *shortcut))
            continue;
        saveShortcut(settings, *shortcut);
        // The next save has to compare with what this one wrote. A skipped entry keeps its old
        // snapshot, so later saves go on leaving the other instance's key alone.
        m_storedShortcuts.insert(shortcut, {storedForm(*shortcut), storedTexts(settings, *shortcut)});
    }
    // Brings the changes to the file while the lock is still held, so the next holder reads them.
    settings.sync();
}

void ShortcutManager::loadShortcut(QSettings& settings, Shortcut& shortcut)
{
    QList<QKeySequence> sequences;
    // An absent key gives an empty list, which ends as an empty user list and so as the defaults.
    const QStringList texts = settings.value(settingsKey(shortcut)).toStringList();
    for (const QString& text : texts) {
        // The native form also reads the portable names that saving writes.
        const QKeySequence sequence(text, QKeySequence::NativeText);
        // Unusable texts are dropped one by one and the rest keep their order. When none is left,
        // the defaults apply.
        if (isUsable(sequence))
            sequences.append(sequence);
    }
    // Without this, an entry stored with its defaults would count as changed by the user.
    if (sequences == shortcut.defaultShortcuts)
        sequences.clear();
    shortcut.customShortcuts = sequences;
}

void ShortcutManager::saveShortcut(QSettings& settings, const Shortcut& shortcut)
{
    const QString key = settingsKey(shortcut);
    const QList<QKeySequence> keys = storedForm(shortcut);
    // An absent key stands for the defaults, so an entry that was reset must also lose the key of
    // its earlier list.
    if (keys.isEmpty()) {
        settings.remove(key);
        return;
    }
    QStringList texts;
    // Portable names do not depend on the language or platform, so the stored keys can still be
    // read after the language changes.
    for (const QKeySequence& sequence : keys)
        texts.append(sequence.toString(QKeySequence::PortableText));
    settings.setValue(key, texts);
}

}
