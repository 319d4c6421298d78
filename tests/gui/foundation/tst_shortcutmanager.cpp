/*
 * Checks the shortcut table of ShortcutManager: its entries, the reserved keys, the lookups by
 * key, the way user keys reach the settings store and come back, and the actions bound to entries.
 * Most cases work on the manager of the running application, and session().restart() stands for
 * the end of one program run and the start of the next. An entry has default keys and custom keys,
 * and the custom ones, when there are some, replace the defaults as a whole. Keys are loaded when
 * a manager starts and are in the store once it has ended, so the store cases check only after
 * that.
 */
#include "core/services/bookmarks.h"
#include "core/services/commands.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/application.h"
#include "gui/foundation/shortcutmanager.h"

#include "guitestmain.h"
#include "otherinstance.h"

#include <QAction>
#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTranslator>

using OB::CoreObjects;
using OB::Shortcut;
using OB::ShortcutManager;
using OB::Test::OtherInstance;

namespace {

using Keys = QList<QKeySequence>;

// Every entry by its member, in table order.
Shortcut ShortcutManager::* const tableMembers[] = {
    &ShortcutManager::m_goToPreviousLocation, &ShortcutManager::m_goToNextLocation,
    &ShortcutManager::m_goToParent,           &ShortcutManager::m_changeLocation,
    &ShortcutManager::m_editLocation,         &ShortcutManager::m_editBookmark,
    &ShortcutManager::m_showHideHiddenItems,  &ShortcutManager::m_clonePanel,
    &ShortcutManager::m_newTab,               &ShortcutManager::m_closeTab,
    &ShortcutManager::m_nextTab,              &ShortcutManager::m_previousTab,
    &ShortcutManager::m_quit,                 &ShortcutManager::m_selectAll,
    &ShortcutManager::m_selectByExtension,    &ShortcutManager::m_invertSelection,
    &ShortcutManager::m_setFilter,            &ShortcutManager::m_sortByName,
    &ShortcutManager::m_sortBySize,           &ShortcutManager::m_sortByTime,
    &ShortcutManager::m_sortByPreviousColumn, &ShortcutManager::m_sortByNextColumn,
    &ShortcutManager::m_sortAscendingly,      &ShortcutManager::m_sortDescendingly,
    &ShortcutManager::m_toggleThumbnailMode,  &ShortcutManager::m_folderContent,
    &ShortcutManager::m_properties,           &ShortcutManager::m_openWith,
    &ShortcutManager::m_viewFile,             &ShortcutManager::m_editFile,
    &ShortcutManager::m_createFile,           &ShortcutManager::m_duplicate,
    &ShortcutManager::m_createLink,           &ShortcutManager::m_rename,
    &ShortcutManager::m_copyTo,               &ShortcutManager::m_moveTo,
    &ShortcutManager::m_makeFolder,           &ShortcutManager::m_compressToArchive,
    &ShortcutManager::m_extractFromArchive,   &ShortcutManager::m_moveToTrash,
    &ShortcutManager::m_delete,               &ShortcutManager::m_copyPath,
    &ShortcutManager::m_terminal,             &ShortcutManager::m_editCommands,
    &ShortcutManager::m_findFilesAndFolders,  &ShortcutManager::m_findTextInFiles,
    &ShortcutManager::m_findDuplicateFiles,   &ShortcutManager::m_compareAndSynchronize,
    &ShortcutManager::m_recentFiles,          &ShortcutManager::m_imageTransform,
    &ShortcutManager::m_preferences,          &ShortcutManager::m_help,
};
// table() uses one index for this array, the rows of table_data() and the manager's list. A new
// entry has to go into all of them at the same position, and the counts of 52 change together.
static_assert(std::size(tableMembers) == 52);

// Reads a list of portable key texts parted by "|", so "Ctrl+Enter|Ctrl+Return" gives two
// sequences. The comma can't be the separator, since it is a key in "Ctrl+," and joins the
// combinations of one sequence. An empty text gives an empty list, which as custom keys means that
// the defaults hold.
Keys keys(const QString& portable)
{
    Keys result;
    for (const QString& text : portable.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        result.append(QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText));
    return result;
}

// The platform's key for a standard key, as the running toolkit gives it.
QKeySequence standardKey(QKeySequence::StandardKey key)
{
    // value(0) gives an empty sequence when the platform has no binding for the key, where first()
    // would need a list that is not empty.
    return QKeySequence::keyBindings(key).value(0);
}

// The place of an entry's user keys in the settings: "CopyTo" is kept under
// "Preferences/Shortcuts/CopyTo".
QString storeKey(const QString& id)
{
    return QStringLiteral("Preferences/Shortcuts/") + id;
}

// Answers every lookup of the two contexts the table's texts come from, so
// the test sees which one each text uses.
class RecordingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int) const override
    {
        // A null string means that this translator has no answer, so texts of other contexts are
        // looked up as if it were not installed.
        if (qstrcmp(context, "OB::Texts") != 0 && qstrcmp(context, "OB::ShortcutManager") != 0)
            return QString();
        // Tells a null pointer from a text: even an empty disambiguation would set the flag.
        if (disambiguation)
            disambiguated = true;
        // The answer carries its context, so "New tab" comes back as "OB::Texts|New tab" and a
        // lookup in the wrong context shows in a plain comparison.
        return QString::fromUtf8(context) + QLatin1Char('|') + QString::fromUtf8(sourceText);
    }
    // A translator that has loaded no file counts as empty, and installTranslator() returns false
    // for an empty one. table() requires it to return true.
    bool isEmpty() const override { return false; }

    // Mutable because translate() is const and still has to record what it saw.
    mutable bool disambiguated = false;
};

// Sees how many connections the table's signal has.
class CountingManager : public ShortcutManager
{
public:
    // receivers() is protected in QObject, which is why the count needs a subclass.
    int connections() const { return receivers(SIGNAL(shortcutsChanged())); }
};

}

class TestShortcutManager : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Asked for anew after each session().restart(): a reference taken before belongs to the run
    // that has ended.
    static ShortcutManager& manager() { return *OB::Application::shortcutManager(); }
    static QSettings& store() { return *CoreObjects::settings(); }
    // The position in shortcuts() is the number setShortcut() takes. The search is by address, so
    // the argument must be a member of the application's manager and not a copy; anything else
    // gives -1.
    static int indexOf(const Shortcut& shortcut) { return int(manager().shortcuts().indexOf(&shortcut)); }

private slots:
    void table_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<Keys>("defaults");
        QTest::addColumn<QString>("text");
        // True when the text is translated in the context "OB::ShortcutManager", false for
        // "OB::Texts".
        QTest::addColumn<bool>("ownContext");

        struct Row
        {
            const char* id;
            Keys defaults;
            const char* text;
            bool ownContext;
        };
        // The order is part of the check, because a row's position becomes its index. Ctrl+T
        // stands twice, for NewTab and for ImageTransform, and the lookup case below relies on
        // NewTab coming first. Quit and SelectAll take the toolkit's key, which differs between
        // platforms, and for Quit the platform may give none.
        const Row rows[] = {
            {"GoToPreviousLocation", keys("Alt+Left"), "Go to previous location", false},
            {"GoToNextLocation", keys("Alt+Right"), "Go to next location", false},
            {"GoToParent", keys("Backspace"), "Go to parent folder", false},
            {"ChangeLocation", keys("Space"), "Change location", false},
            {"EditLocation", keys("/"), "Edit location", false},
            {"EditBookmark", keys("Ctrl+B"), "Add / edit bookmark", true},
            {"ShowHideHiddenItems", keys("Ctrl+."), "Show / hide hidden items", true},
            {"ClonePanel", keys("Shift+Tab"), "Clone panel", false},
            {"NewTab", keys("Ctrl+T"), "New tab", false},
            {"CloseTab", keys("Ctrl+W"), "Close tab", false},
            {"NextTab", keys("Ctrl+Tab"), "Next tab", false},
            {"PreviousTab", keys("Ctrl+Shift+Tab"), "Previous tab", false},
            {"Quit", Keys{standardKey(QKeySequence::Quit)}, "Quit", false},
            {"SelectAll", Keys{standardKey(QKeySequence::SelectAll)}, "Select all", false},
            {"SelectByExtension", keys("Ctrl+E"), "Select by extension", false},
            {"InvertSelection", keys("Ctrl+Shift+A"), "Invert selection", false},
            {"SetFilter", keys("Shift+Space"), "Set filter", false},
            {"SortByName", keys("Ctrl+1"), "Sort by name", false},
            {"SortBySize", keys("Ctrl+2"), "Sort by size", false},
            {"SortByTime", keys("Ctrl+3"), "Sort by time", false},
            {"SortByPreviousColumn", keys("Ctrl+Left"), "Sort by previous column", false},
            {"SortByNextColumn", keys("Ctrl+Right"), "Sort by next column", false},
            {"SortAscendingly", keys("Ctrl+Up"), "Sort ascendingly", false},
            {"SortDescendingly", keys("Ctrl+Down"), "Sort descendingly", false},
            {"ToggleThumbnailMode", keys("Shift+F3"), "Toggle thumbnail mode", true},
            {"FolderContent", keys("Ctrl+Enter|Ctrl+Return"), "Folder content", false},
            {"Properties", keys("Alt+Enter|Alt+Return"), "Properties", false},
            {"OpenWith", keys("Shift+Enter|Shift+Return"), "Open with", false},
            {"ViewFile", keys("F3"), "View file", false},
            {"EditFile", keys("F4"), "Edit file", false},
            {"CreateFile", keys("Shift+F4"), "Create file", false},
            {"Duplicate", keys("Ctrl+D"), "Duplicate", false},
            {"CreateLink", keys("Ctrl+L"), "Create link", false},
            {"Rename", keys("F2"), "Rename", false},
            {"CopyTo", keys("F5"), "Copy to", false},
            {"MoveTo", keys("F6"), "Move to", false},
            {"MakeFolder", keys("F7"), "Make folder", false},
            {"CompressToArchive", keys("Shift+F5"), "Compress to archive", false},
            {"ExtractFromArchive", keys("Shift+F6"), "Extract from archive", false},
            {"MoveToTrash", keys("Del|Ctrl+Backspace"), "Move to Trash", false},
            {"Delete", keys("Shift+Del|Ctrl+Shift+Backspace"), "Delete", false},
            {"CopyPath", keys("F8"), "Copy path", false},
            {"Terminal", keys("F9"), "Terminal", false},
            {"EditCommands", keys("F10"), "Commands", false},
            {"FindFilesAndFolders", keys("Ctrl+F"), "Find files and folders", false},
            {"FindTextInFiles", keys("Ctrl+Shift+F"), "Find text in files", false},
            {"FindDuplicateFiles", keys("Ctrl+Shift+D"), "Find duplicate files", false},
            {"CompareAndSynchronize", keys("Ctrl+S"), "Compare and synchronize", false},
            {"RecentFiles", keys("Ctrl+R"), "Recent files", false},
            {"ImageTransform", keys("Ctrl+T"), "Transform image", false},
            {"Preferences", keys("Ctrl+,"), "Preferences", false},
            {"Help", keys("F1"), "Help", false},
        };
        // Catches a row left out here at compile time, before table() would compare the rows after
        // it with the wrong entries.
        static_assert(std::size(rows) == 52);
        int index = 0;
        for (const Row& row : rows) {
            QTest::newRow(row.id) << index << QString::fromLatin1(row.id) << row.defaults
                                  << QString::fromUtf8(row.text) << row.ownContext;
            ++index;
        }
    }

    void table()
    {
        QFETCH(int, index);
        QFETCH(QString, id);
        QFETCH(Keys, defaults);
        QFETCH(QString, text);
        QFETCH(bool, ownContext);

        // Checked first, so that at(index) below stays inside the list and an entry added to the
        // manager alone is noticed.
        QCOMPARE(manager().shortcuts().size(), 52);
        const Shortcut* shortcut = manager().shortcuts().at(index);
        // The list points at the members, so an action bound by a member's
        // address follows the same entry the editors change.
        QCOMPARE(shortcut, &(manager().*tableMembers[index]));
        QCOMPARE(shortcut->id, id);
        QCOMPARE(shortcut->defaultShortcuts, defaults);
        // Nothing is stored for the entry in a fresh session, so no user keys are loaded and
        // currentShortcuts() falls back to the defaults.
        QVERIFY(shortcut->customShortcuts.isEmpty());
        QCOMPARE(shortcut->currentShortcuts(), defaults);
        QCOMPARE(shortcut->text(), text);

        // The text is compared before, during and after the translator is installed. This shows
        // that text() looks the translation up at each call and keeps no copy from the start, so a
        // change of language reaches it.
        RecordingTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const QString context = ownContext ? QStringLiteral("OB::ShortcutManager") : QStringLiteral("OB::Texts");
        QCOMPARE(shortcut->text(), context + QLatin1Char('|') + text);
        // A disambiguation would make a separate entry in the translation files, so the texts must
        // be looked up without one.
        QVERIFY(!translator.disambiguated);
        QVERIFY(QCoreApplication::removeTranslator(&translator));
        QCOMPARE(shortcut->text(), text);
    }

    void idsAreUnique()
    {
        // The id names the entry in the settings, so two entries with one id would overwrite each
        // other's keys. The set drops a duplicate and its size would fall below 52.
        QSet<QString> ids;
        for (const Shortcut* shortcut : manager().shortcuts())
            ids.insert(shortcut->id);
        QCOMPARE(ids.size(), 52);
    }

    void reservedKeysAreTheFirstBindingsOfTheListedStandardKeysThenInsert()
    {
        const QKeySequence::StandardKey listed[] = {
            QKeySequence::HelpContents,          QKeySequence::WhatsThis,
            QKeySequence::Open,                  QKeySequence::Close,
            QKeySequence::Save,                  QKeySequence::New,
            QKeySequence::Delete,                QKeySequence::Cut,
            QKeySequence::Copy,                  QKeySequence::Paste,
            QKeySequence::Undo,                  QKeySequence::Redo,
            QKeySequence::Back,                  QKeySequence::Forward,
            QKeySequence::Refresh,               QKeySequence::ZoomIn,
            QKeySequence::ZoomOut,               QKeySequence::NextChild,
            QKeySequence::PreviousChild,         QKeySequence::Find,
            QKeySequence::FindNext,              QKeySequence::FindPrevious,
            QKeySequence::Replace,               QKeySequence::MoveToNextChar,
            QKeySequence::MoveToPreviousChar,    QKeySequence::MoveToNextWord,
            QKeySequence::MoveToPreviousWord,    QKeySequence::MoveToNextLine,
            QKeySequence::MoveToPreviousLine,    QKeySequence::MoveToNextPage,
            QKeySequence::MoveToPreviousPage,    QKeySequence::MoveToStartOfLine,
            QKeySequence::MoveToEndOfLine,       QKeySequence::MoveToStartOfBlock,
            QKeySequence::MoveToEndOfBlock,      QKeySequence::MoveToStartOfDocument,
            QKeySequence::MoveToEndOfDocument,   QKeySequence::SelectNextChar,
            QKeySequence::SelectPreviousChar,    QKeySequence::SelectNextWord,
            QKeySequence::SelectPreviousWord,    QKeySequence::SelectNextLine,
            QKeySequence::SelectPreviousLine,    QKeySequence::SelectNextPage,
            QKeySequence::SelectPreviousPage,    QKeySequence::SelectStartOfLine,
            QKeySequence::SelectEndOfLine,       QKeySequence::SelectStartOfBlock,
            QKeySequence::SelectEndOfBlock,      QKeySequence::SelectStartOfDocument,
            QKeySequence::SelectEndOfDocument,   QKeySequence::DeleteStartOfWord,
            QKeySequence::DeleteEndOfWord,       QKeySequence::DeleteEndOfLine,
            QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator,
            QKeySequence::FullScreen,            QKeySequence::Deselect,
            QKeySequence::DeleteCompleteLine,    QKeySequence::Backspace,
            QKeySequence::Cancel,
        };
        // A standard key without a binding on this platform still adds an empty sequence, and
        // equal bindings are not merged. The size is therefore the same everywhere: 61 listed keys
        // and Insert make 62.
        Keys expected;
        for (const QKeySequence::StandardKey key : listed)
            expected.append(standardKey(key));
        expected.append(QKeySequence(Qt::Key_Insert));
        QCOMPARE(expected.size(), 62);
        QCOMPARE(manager().reservedShortcuts(), expected);
    }

    void isReserved_data()
    {
        QTest::addColumn<QKeySequence>("sequence");
        QTest::addColumn<bool>("reserved");

        // The first combination of the platform's copy key, Ctrl+C for instance. The rows are
        // built from it and not from fixed keys, so they hold on each platform.
        const QKeyCombination copy = standardKey(QKeySequence::Copy)[0];
        // Adds modifiers to those the combination already has and keeps its key: Shift added to
        // Ctrl+C gives Ctrl+Shift+C.
        const auto with = [](QKeyCombination combination, Qt::KeyboardModifiers added) {
            return QKeyCombination(combination.keyboardModifiers() | added, combination.key());
        };
        QTest::newRow("copy key") << QKeySequence(copy) << true;
        // Only the first combination of a sequence decides. A sequence that starts with the copy
        // key is reserved, while one that has it in second place, as in the next row, is not.
        QTest::newRow("copy key then X") << QKeySequence(copy, QKeyCombination(Qt::Key_X)) << true;
        QTest::newRow("X then copy key") << QKeySequence(QKeyCombination(Qt::Key_X), copy) << false;
        // Meta and the keypad modifier are left out of the comparison, alone or together, so
        // adding them to a reserved key doesn't free it.
        QTest::newRow("Meta on the copy key") << QKeySequence(with(copy, Qt::MetaModifier)) << true;
        QTest::newRow("keypad on the copy key") << QKeySequence(with(copy, Qt::KeypadModifier)) << true;
        QTest::newRow("Meta and keypad, then X")
            << QKeySequence(with(copy, Qt::MetaModifier | Qt::KeypadModifier), QKeyCombination(Qt::Key_X)) << true;
        // Shift and the group switch do count: with one of them added, the combination is another
        // key and stays free for the user.
        QTest::newRow("Shift on the copy key") << QKeySequence(with(copy, Qt::ShiftModifier)) << false;
        QTest::newRow("group switch on the copy key")
            << QKeySequence(with(copy, Qt::GroupSwitchModifier)) << false;
        QTest::newRow("Insert") << QKeySequence(Qt::Key_Insert) << true;
        // The rule about Meta holds for Insert too, which is added to the reserved keys by itself
        // and not as a standard key.
        QTest::newRow("Meta+Insert") << QKeySequence(Qt::META | Qt::Key_Insert) << true;
        QTest::newRow("help contents") << QKeySequence(standardKey(QKeySequence::HelpContents)) << true;
        // Only the first binding of a standard key is reserved.
        QTest::newRow("second copy key") << QKeySequence::keyBindings(QKeySequence::Copy).value(1) << false;
        // Select all and quit are standard keys as well, but they are not in the reserved list:
        // the table has entries of its own for them.
        QTest::newRow("select all") << standardKey(QKeySequence::SelectAll) << false;
        // Without a quit key the platform has nothing to compare.
        if (!standardKey(QKeySequence::Quit).isEmpty())
            QTest::newRow("quit") << standardKey(QKeySequence::Quit) << false;
        // Being the default key of an entry doesn't make a key reserved; Ctrl+T belongs to two
        // entries and is still free to be chosen.
        QTest::newRow("a key of the table only") << QKeySequence(Qt::CTRL | Qt::Key_T) << false;
    }

    void isReserved()
    {
        QFETCH(QKeySequence, sequence);
        QTEST(manager().isReserved(sequence), "reserved");
    }

    void findShortcutTakesTheFirstEntryInTableOrder()
    {
        ShortcutManager& m = manager();
        // Ctrl+T is a default of both NewTab, at index 8, and ImageTransform, at index 49; the
        // lower index wins.
        QCOMPARE(m.findShortcut(QKeySequence(Qt::CTRL | Qt::Key_T)), &m.m_newTab);
        // Ctrl+Return is the second default of its entry, so the lookup has to go through all keys
        // of an entry and not just the first.
        QCOMPARE(m.findShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return)), &m.m_folderContent);
        QCOMPARE(m.findShortcut(QKeySequence(Qt::Key_F2)), &m.m_rename);
        // Whole sequences, not prefixes.
        QVERIFY(m.findShortcut(QKeySequence(Qt::CTRL | Qt::Key_T, QKeyCombination(Qt::Key_X))) == nullptr);
        // No entry holds Ctrl+K by default, and a key without an owner gives null.
        QVERIFY(m.findShortcut(QKeySequence(Qt::CTRL | Qt::Key_K)) == nullptr);

        // With the image viewer's entry alone on the key, it is found.
        m.setShortcut(indexOf(m.m_newTab), QKeySequence(Qt::CTRL | Qt::Key_N));
        // NewTab now has Ctrl+N in place of its default, so the search passes it by and goes on to
        // index 49.
        QCOMPARE(m.findShortcut(QKeySequence(Qt::CTRL | Qt::Key_T)), &m.m_imageTransform);
    }

    void userKeysReplaceTheDefaults()
    {
        ShortcutManager& m = manager();
        QSignalSpy changed(&m, &ShortcutManager::shortcutsChanged);
        // Puts this single key in place of the entry's whole custom list and announces the change
        // once.
        m.setShortcut(indexOf(m.m_copyTo), QKeySequence(Qt::CTRL | Qt::Key_K));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m.m_copyTo.customShortcuts, Keys{QKeySequence(Qt::CTRL | Qt::Key_K)});
        QCOMPARE(m.findShortcut(QKeySequence(Qt::CTRL | Qt::Key_K)), &m.m_copyTo);
        // F5 is only the default of CopyTo. Custom keys replace the defaults and don't add to
        // them, so nobody answers to F5 now.
        QVERIFY(m.findShortcut(QKeySequence(Qt::Key_F5)) == nullptr);

        // A key of another entry: both hold it, the first in table order is found.
        m.setShortcut(indexOf(m.m_copyTo), QKeySequence(Qt::Key_F6));
        QCOMPARE(m.m_copyTo.currentShortcuts(), Keys{QKeySequence(Qt::Key_F6)});
        QCOMPARE(m.m_moveTo.currentShortcuts(), Keys{QKeySequence(Qt::Key_F6)});
        QCOMPARE(m.findShortcut(QKeySequence(Qt::Key_F6)), &m.m_copyTo);
        // Help is the last entry, so it comes after CopyTo and MoveTo on the same key. Setting it
        // must not take the key away from MoveTo.
        m.setShortcut(indexOf(m.m_help), QKeySequence(Qt::Key_F6));
        QCOMPARE(m.m_moveTo.currentShortcuts(), Keys{QKeySequence(Qt::Key_F6)});
        // One signal for each of the three setShortcut() calls, also where the key was already in
        // use elsewhere.
        QCOMPARE(changed.count(), 3);

        m.resetShortcuts();
        // The count stays at 3, since resetShortcuts() clears the custom keys without a signal. A
        // caller that wants bound actions to follow has to emit shortcutsChanged() itself.
        QCOMPARE(changed.count(), 3);
        for (const Shortcut* shortcut : m.shortcuts())
            QVERIFY2(shortcut->customShortcuts.isEmpty(), qPrintable(shortcut->id));
        QCOMPARE(m.findShortcut(QKeySequence(Qt::Key_F5)), &m.m_copyTo);
    }

    void findBookmarkAndCommandTakeTheFirstInListOrder()
    {
        OB::Bookmarks& bookmarks = *CoreObjects::bookmarks();
        // Starts from an empty list, since the positions checked below count from the first
        // bookmark added here.
        while (bookmarks.count() > 0)
            bookmarks.remove(bookmarks.items().first().path);
        const QKeySequence key(Qt::ALT | Qt::Key_1);
        // The name also serves as the last part of the path, which gives each bookmark a path of
        // its own.
        const auto bookmark = [](const QString& name, const QKeySequence& shortcut) {
            return OB::Bookmark{name, OB::Path::fromString(QDir::homePath() + QLatin1Char('/') + name, true),
                                shortcut};
        };
        bookmarks.addBookmark(bookmark("a", QKeySequence(Qt::ALT | Qt::Key_2)));
        bookmarks.addBookmark(bookmark("b", QKeySequence()));
        bookmarks.addBookmark(bookmark("c", key));
        bookmarks.addBookmark(bookmark("d", key));
        bookmarks.addBookmark(bookmark("e", QKeySequence()));
        QCOMPARE(bookmarks.count(), 5);

        ShortcutManager& m = manager();
        // Both "c" and "d" hold the key, and the earlier one at position 2 is found. The
        // comparison is of addresses: the result points into the list itself and is not a copy.
        QCOMPARE(m.findBookmark(key), &bookmarks.items().at(2));
        // A bookmark without a key has the empty one.
        QCOMPARE(m.findBookmark(QKeySequence()), &bookmarks.items().at(1));
        QVERIFY(m.findBookmark(QKeySequence(Qt::ALT | Qt::Key_3)) == nullptr);
        // Only whole sequences.
        QVERIFY(m.findBookmark(QKeySequence(Qt::ALT | Qt::Key_1, QKeyCombination(Qt::Key_X))) == nullptr);

        const auto command = [](const QString& code, const QKeySequence& shortcut) {
            OB::Command c;
            c.code = code;
            c.keyShortcut = shortcut;
            return c;
        };
        // Asked before a command is added: the bookmarks on the same key must not be found here,
        // as the two lookups search separate lists.
        QVERIFY(m.findCommand(key) == nullptr);
        OB::Commands::append(command("one", QKeySequence(Qt::ALT | Qt::Key_2)));
        OB::Commands::append(command("two", QKeySequence()));
        OB::Commands::append(command("three", key));
        OB::Commands::append(command("four", key));
        // Taken after the last append, because growing a list can move its elements and leave
        // pointers into it dangling. A caller of findCommand() has to mind the same.
        const QList<OB::Command>& commands = OB::Commands::instance()->items();
        QCOMPARE(m.findCommand(key), &commands.at(2));
        // As with the bookmarks, the empty sequence is compared like any other and finds the first
        // command without a key, here "two". A caller must not pass an empty key if it wants only
        // commands with a shortcut.
        QCOMPARE(m.findCommand(QKeySequence()), &commands.at(1));
        QVERIFY(m.findCommand(QKeySequence(Qt::ALT | Qt::Key_3)) == nullptr);
    }

    void loadAndSave_data()
    {
        QTest::addColumn<QString>("id");
        // What the settings hold before the manager starts; an invalid variant means that there is
        // no entry.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<Keys>("loaded");
        // What the settings hold after the manager has gone; an invalid variant means that the
        // entry must be absent, not merely empty.
        QTest::addColumn<QVariant>("written");

        const QVariant none;
        QTest::newRow("no key") << "FolderContent" << none << Keys() << none;
        // Stored keys equal to the defaults are no user keys: the custom list stays empty and the
        // entry is removed from the store.
        QTest::newRow("defaults in their order") << "FolderContent" << QVariant(QStringList{"Ctrl+Enter", "Ctrl+Return"})
                                                 << Keys() << none;
        // The order counts in the comparison with the defaults, so the same two keys the other way
        // round are kept as the user's choice.
        QTest::newRow("defaults in another order")
            << "FolderContent" << QVariant(QStringList{"Ctrl+Return", "Ctrl+Enter"}) << keys("Ctrl+Return|Ctrl+Enter")
            << QVariant(QStringList{"Ctrl+Return", "Ctrl+Enter"});
        QTest::newRow("one of two defaults") << "FolderContent" << QVariant(QStringList{"Ctrl+Return"})
                                             << keys("Ctrl+Return") << QVariant(QStringList{"Ctrl+Return"});
        // A plain string is read like a list of one.
        QTest::newRow("a single string") << "CopyTo" << QVariant(QStringLiteral("Ctrl+K")) << keys("Ctrl+K")
                                         << QVariant(QStringList{"Ctrl+K"});
        // "Ctrl+K, Ctrl+," is one sequence of two combinations, the second on the comma key. It
        // must come back whole and not be split at either comma.
        QTest::newRow("two keys, the second of two combinations")
            << "Preferences" << QVariant(QStringList{"Ctrl+;", "Ctrl+K, Ctrl+,"})
            << Keys{QKeySequence(Qt::CTRL | Qt::Key_Semicolon),
                    QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_Comma)}
            << QVariant(QStringList{"Ctrl+;", "Ctrl+K, Ctrl+,"});
        // Unreadable texts are dropped; with nothing left the defaults hold.
        QTest::newRow("garbage") << "CopyTo" << QVariant(QStringLiteral("garbage")) << Keys() << none;
        QTest::newRow("an unknown key name") << "CopyTo" << QVariant(QStringList{"Ctrl+Nokey"}) << Keys() << none;
        QTest::newRow("an empty text") << "CopyTo" << QVariant(QString()) << Keys() << none;
        // Only the readable key survives, and the store is written with the reduced list: three
        // texts go in and "Ctrl+K" alone comes out.
        QTest::newRow("garbage beside a key") << "CopyTo" << QVariant(QStringList{"garbage", "Ctrl+K", ""})
                                              << keys("Ctrl+K") << QVariant(QStringList{"Ctrl+K"});
        // The comparison with the defaults comes after the unreadable texts are dropped. Without
        // "x+y+z" the two keys left are exactly the defaults of Delete, so the entry goes.
        QTest::newRow("garbage beside the defaults")
            << "Delete" << QVariant(QStringList{"Shift+Del", "x+y+z", "Ctrl+Shift+Backspace"}) << Keys() << none;
    }

    void loadAndSave()
    {
        QFETCH(QString, id);
        QFETCH(QVariant, stored);
        QFETCH(Keys, loaded);
        QFETCH(QVariant, written);

        // Has to come before the manager below is made, since it reads the store when it starts.
        if (stored.isValid())
            store().setValue(storeKey(id), stored);
        {
            // A manager of its own beside the application's. The block ends its life before the
            // store is checked, so that whatever it writes or removes is there by then.
            ShortcutManager next;
            const auto it = std::find_if(next.shortcuts().cbegin(), next.shortcuts().cend(),
                                         [&](const Shortcut* s) { return s->id == id; });
            QVERIFY(it != next.shortcuts().cend());
            QCOMPARE((*it)->customShortcuts, loaded);
            // With an empty list the defaults are current, which table() checks.
            if (!loaded.isEmpty())
                QCOMPARE((*it)->currentShortcuts(), loaded);
        }
        // An invalid variant in the row demands that the key is gone, so an entry left with an
        // empty value would fail too.
        QCOMPARE(store().contains(storeKey(id)), written.isValid());
        if (written.isValid())
            QCOMPARE(store().value(storeKey(id)).toStringList(), written.toStringList());
    }

    void userKeysOutliveARestart()
    {
        // Read at the start, then set to the defaults by the key editors.
        store().setValue(storeKey("MoveTo"), QStringList{"F12"});
        // The first restart makes the manager load F12, so that MoveTo has a stored user key which
        // the rest of the case can take away again.
        session().restart();
        ShortcutManager& m = manager();
        QCOMPARE(m.m_moveTo.customShortcuts, keys("F12"));
        // As the key editors write them.
        m.m_folderContent.customShortcuts = keys("Ctrl+Return|Ctrl+Enter");
        m.m_preferences.customShortcuts = {QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_Comma),
                                           QKeySequence(Qt::CTRL | Qt::Key_Comma)};
        // The custom lists are changed directly, without setShortcut() or a signal. Saving must
        // therefore not depend on a change having been announced.
        m.m_copyTo.customShortcuts = keys("Ctrl+K");
        m.m_moveTo.customShortcuts = m.m_moveTo.defaultShortcuts;
        // Written while the program runs, as another instance does: not read,
        // and kept at exit, since this one did not change the entry.
        store().setValue(storeKey("Rename"), QStringList{"F11"});
        QVERIFY(m.m_rename.customShortcuts.isEmpty());

        // Ends the run, which writes the entries it changed, and starts the next one, which reads
        // them.
        session().restart();
        ShortcutManager& next = manager();
        QCOMPARE(next.m_folderContent.customShortcuts, keys("Ctrl+Return|Ctrl+Enter"));
        QCOMPARE(next.m_preferences.customShortcuts,
                 (Keys{QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_Comma),
                       QKeySequence(Qt::CTRL | Qt::Key_Comma)}));
        QCOMPARE(next.m_copyTo.customShortcuts, keys("Ctrl+K"));
        // The keys set equal to the defaults count as no user keys: the old F12 is removed from
        // the store and the next start finds no entry.
        QVERIFY(next.m_moveTo.customShortcuts.isEmpty());
        QVERIFY(!store().contains(storeKey("MoveTo")));
        QCOMPARE(next.m_rename.customShortcuts, keys("F11"));
        // An entry that was never changed is not written, so the store holds only what differs
        // from the defaults.
        QVERIFY(!store().contains(storeKey("Help")));
    }

    // Two runs of the program on one account, both started with the user's
    // key Ctrl+1 for CopyTo: the other one (a process of its own) changes it
    // and ends while this one runs, then this one changes a key or none and
    // ends. An entry this one did not change keeps what the other made of it.
    void twoInstancesKeepEachOthersKeys_data()
    {
        QTest::addColumn<QString>("there");  // CopyTo's keys there; nothing: the defaults
        QTest::addColumn<QString>("here");   // "<identifier> <keys>", or nothing
        QTest::addColumn<QString>("copyTo"); // the keys at the next start
        QTest::addColumn<QString>("moveTo");

        // This run still has Ctrl+1 in memory when it ends, but didn't change it. It must not
        // write that old key over the Ctrl+K of the other.
        QTest::newRow("none changed here") << "Ctrl+K" << "" << "Ctrl+K" << "F6";
        // The other run goes back to the defaults, which removes the entry. This run must not
        // bring Ctrl+1 back, so the next start has F5.
        QTest::newRow("back to the defaults there") << "" << "" << "F5" << "F6";
        QTest::newRow("another changed here") << "Ctrl+K" << "MoveTo F12" << "Ctrl+K" << "F12";
        // Both runs changed the same entry, and the one that ends last wins: Ctrl+J from here
        // replaces Ctrl+K from there.
        QTest::newRow("the same changed here") << "Ctrl+K" << "CopyTo Ctrl+J" << "Ctrl+J" << "F6";
    }

    void twoInstancesKeepEachOthersKeys()
    {
        QFETCH(QString, there);
        QFETCH(QString, here);
        QFETCH(QString, copyTo);
        QFETCH(QString, moveTo);
        // The same function serves both processes. A step that is not empty marks the other
        // instance, which joins the first one's account, changes CopyTo and ends.
        if (!OtherInstance::step().isEmpty()) {
            session().restart(&OtherInstance::join);
            // Makes sure that the other run started from the key the first one had saved; on an
            // account of its own it would find no user key.
            QCOMPARE(manager().m_copyTo.customShortcuts, keys("Ctrl+1"));
            manager().m_copyTo.customShortcuts = keys(there);
            // The end of the session is the end of that run, which writes.
            return;
        }

        manager().m_copyTo.customShortcuts = keys("Ctrl+1");
        // Writes Ctrl+1 and loads it again, so that it is the key this run started with and not a
        // change made during the run.
        session().restart();
        const OB::Test::ChildRun other = OtherInstance::run(QStringLiteral("other"));
        QVERIFY2(other.passed, other.output.constData());
        // The other run has written its keys by now, but a running manager doesn't read the store
        // again and still shows the key from its own start.
        QCOMPARE(manager().m_copyTo.customShortcuts, keys("Ctrl+1"));
        if (!here.isEmpty()) {
            // "MoveTo F12" gives the id and the keys. The keys themselves must hold no space, as
            // only the second word is read.
            const QStringList words = here.split(QLatin1Char(' '));
            const auto it = std::find_if(manager().shortcuts().cbegin(), manager().shortcuts().cend(),
                                         [&](const Shortcut* s) { return s->id == words.at(0); });
            QVERIFY(it != manager().shortcuts().cend());
            (*it)->customShortcuts = keys(words.at(1));
        }
        session().restart();
        // Compares the current keys and not the custom ones, so that a row can name a default such
        // as F5 for an entry without user keys.
        QCOMPARE(manager().m_copyTo.currentShortcuts(), keys(copyTo));
        QCOMPARE(manager().m_moveTo.currentShortcuts(), keys(moveTo));
    }

    void bindShortcutFollowsTheEntry()
    {
        ShortcutManager& m = manager();
        QAction unbound;
        unbound.setShortcut(QKeySequence(Qt::Key_F12));
        // Binding to no entry leaves the action alone: its F12 is neither cleared now nor changed
        // by later signals.
        m.bindShortcut(&unbound, nullptr);
        QAction bound;
        m.bindShortcut(&bound, &m.m_copyTo);
        // The action has the keys as soon as it is bound, without waiting for a signal.
        QCOMPARE(bound.shortcuts(), keys("F5"));
        QAction pair;
        m.bindShortcut(&pair, &m.m_folderContent);
        // An action gets all keys of its entry, in the order of the list.
        QCOMPARE(pair.shortcuts(), keys("Ctrl+Enter|Ctrl+Return"));

        m.setShortcut(indexOf(m.m_copyTo), QKeySequence(Qt::CTRL | Qt::Key_K));
        // setShortcut() emits shortcutsChanged(), and the bound action then reads the keys of its
        // entry again.
        QCOMPARE(bound.shortcuts(), keys("Ctrl+K"));
        QCOMPARE(unbound.shortcuts(), keys("F12"));

        // The key editors change the list and announce it themselves.
        m.m_copyTo.customShortcuts = keys("Ctrl+J|Ctrl+Shift+J");
        // A direct change of the list is silent, so the action still has the old key until the
        // signal comes.
        QCOMPARE(bound.shortcuts(), keys("Ctrl+K"));
        emit m.shortcutsChanged();
        QCOMPARE(bound.shortcuts(), keys("Ctrl+J|Ctrl+Shift+J"));
        // The signal names no entry, so it reaches each bound action; one whose entry didn't
        // change keeps the same keys.
        QCOMPARE(pair.shortcuts(), keys("Ctrl+Enter|Ctrl+Return"));

        // Nothing is announced: bound actions keep their keys until the next change.
        m.resetShortcuts();
        QCOMPARE(bound.shortcuts(), keys("Ctrl+J|Ctrl+Shift+J"));
        emit m.shortcutsChanged();
        QCOMPARE(bound.shortcuts(), keys("F5"));
    }

    void aDeletedActionIsNoLongerBound()
    {
        // A separate manager, so that the count starts at 0 and is not mixed with actions the
        // application may have bound to its own.
        CountingManager counting;
        QCOMPARE(counting.connections(), 0);
        // On the heap, because it has to be deleted while the manager is still alive.
        auto* action = new QAction();
        counting.bindShortcut(action, &counting.m_copyTo);
        QAction kept;
        counting.bindShortcut(&kept, &counting.m_copyTo);
        // One connection for each bound action, even though both follow the same entry.
        QCOMPARE(counting.connections(), 2);
        delete action;
        // The connection must end together with its action. One that stayed would use a deleted
        // object at the next change of keys.
        QCOMPARE(counting.connections(), 1);
        // Emits the signal after the deletion. The action that is left must still follow its
        // entry, so deleting one may not cut off the other.
        counting.setShortcut(int(counting.shortcuts().indexOf(&counting.m_copyTo)), QKeySequence(Qt::CTRL | Qt::Key_K));
        QCOMPARE(kept.shortcuts(), keys("Ctrl+K"));
    }
};

OB_GUI_TEST_MAIN(TestShortcutManager)

#include "tst_shortcutmanager.moc"
