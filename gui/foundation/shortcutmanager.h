#pragma once

#include "gui/foundation/shortcut.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QSettings;

namespace OB {

class Command;
struct Bookmark;

// The process-wide table of the key shortcuts of the program's commands, and
// what a key sequence is already used for. One instance, made by the
// application object once the settings store, the bookmarks and the user
// commands exist, and deleted before them; instance() hands it out. GUI
// thread only.
//
// The user's keys are read from the store when the table is built and written
// back when it is destroyed; at run time they change only in memory. Another
// instance on the same account keeps the same keys: an entry whose keys did
// not change here since they were read or written leaves the key as another
// instance may have written it meanwhile.
class ShortcutManager : public QObject
{
    Q_OBJECT

public:
    ShortcutManager();
    ~ShortcutManager() override;

    // The most key sequences an entry takes from an import of preferences.
    static constexpr qsizetype maxKeysPerShortcut = 16;

    // The process's table; null before its maker set one.
    static ShortcutManager* instance();
    // The table instance() hands out: the application object's, or a test's.
    static void setInstance(ShortcutManager* manager);

    // The entries in table order, the order of every list the user sees.
    const QList<Shortcut*>& shortcuts() const { return m_shortcuts; }
    // The standard keys of the platform that no command may take, and Insert.
    const QList<QKeySequence>& reservedShortcuts() const { return m_reservedShortcuts; }

    // Only the first key combination counts, without its Meta and keypad bits.
    bool isReserved(QKeySequence sequence) const;
    // The first entry in table order whose current keys hold the sequence.
    Shortcut* findShortcut(QKeySequence sequence) const;
    // The first bookmark or user command with exactly that shortcut; pointers
    // into their lists, valid until the list changes.
    const Bookmark* findBookmark(QKeySequence sequence) const;
    const Command* findCommand(QKeySequence sequence) const;

    // The action takes the entry's current keys now and after every change of
    // the table, for as long as it lives. A null entry leaves its keys alone.
    void bindShortcut(QAction* action, const Shortcut* shortcut);
    // The entry at the table index keeps only that sequence; other entries
    // holding it keep it too.
    void setShortcut(int index, const QKeySequence& sequence);
    // Every entry back to its defaults. Emits nothing: the caller announces it.
    void resetShortcuts();

    void loadFromSettings();
    // Under the lock of the shared lists: at once, or as soon as another
    // instance lets go of it.
    void saveToSettings() const;
    // A stored list equal to the defaults in their order is no user list, and
    // a user list equal to the defaults is not stored.
    static void loadShortcut(QSettings& settings, Shortcut& shortcut);
    static void saveShortcut(QSettings& settings, const Shortcut& shortcut);

signals:
    // User lists were loaded or changed.
    void shortcutsChanged();

public:
    // One member per entry; an action binds to an entry by its address. The
    // table order is that of shortcuts(), not this one.
    Shortcut m_goToPreviousLocation;
    Shortcut m_goToNextLocation;
    Shortcut m_goToParent;
    Shortcut m_changeLocation;
    Shortcut m_editLocation;
    Shortcut m_editBookmark;
    Shortcut m_showHideHiddenItems;
    Shortcut m_clonePanel;
    Shortcut m_newTab;
    Shortcut m_closeTab;
    Shortcut m_nextTab;
    Shortcut m_previousTab;
    Shortcut m_quit;
    Shortcut m_selectAll;
    Shortcut m_selectByExtension;
    Shortcut m_invertSelection;
    Shortcut m_setFilter;
    Shortcut m_sortByName;
    Shortcut m_sortBySize;
    Shortcut m_sortByTime;
    Shortcut m_sortByPreviousColumn;
    Shortcut m_sortByNextColumn;
    Shortcut m_sortAscendingly;
    Shortcut m_sortDescendingly;
    Shortcut m_toggleThumbnailMode;
    Shortcut m_folderContent;
    Shortcut m_properties;
    Shortcut m_openWith;
    Shortcut m_rename;
    Shortcut m_viewFile;
    Shortcut m_editFile;
    Shortcut m_createFile;
    Shortcut m_duplicate;
    Shortcut m_createLink;
    Shortcut m_copyPath;
    Shortcut m_copyTo;
    Shortcut m_moveTo;
    Shortcut m_makeFolder;
    Shortcut m_compressToArchive;
    Shortcut m_extractFromArchive;
    Shortcut m_moveToTrash;
    Shortcut m_delete;
    Shortcut m_terminal;
    Shortcut m_editCommands;
    Shortcut m_findFilesAndFolders;
    Shortcut m_findTextInFiles;
    Shortcut m_findDuplicateFiles;
    Shortcut m_compareAndSynchronize;
    Shortcut m_recentFiles;
    Shortcut m_imageTransform;
    Shortcut m_preferences;
    Shortcut m_help;

private:
    void initShortcut(Shortcut& shortcut, const QList<QKeySequence>& defaults, const QString& id,
                      std::function<QString()> text);
    void writeToSettings() const;

    QList<QKeySequence> m_reservedShortcuts;
    QList<Shortcut*> m_shortcuts;
    // Each entry as last read from or written to the store: its user keys in
    // the stored form, and the stored texts (none for an absent key).
    struct StoredShortcut
    {
        QList<QKeySequence> keys;
        std::optional<QStringList> texts;
    };
    mutable QHash<const Shortcut*, StoredShortcut> m_storedShortcuts;
};

}
