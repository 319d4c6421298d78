#pragma once

#include "core/paths/path.h"
#include "core/services/bookmark.h"
#include "gui/foundation/basedialog.h"

namespace OB {

class KeyShortcutEdit;
class LineEdit;
class PathLineEdit;
class PushButton;

// Name, folder and key of one bookmark. The dialog hands the edited bookmark
// back through bookmark(); only Remove changes the list itself.
class BookmarkEditDialog : public BaseDialog
{
    Q_OBJECT

public:
    // Edits the bookmark of `path` when there is a named one, else adds one.
    BookmarkEditDialog(const Path& path, bool allowRemove, bool showAllButton, QWidget* parent);
    ~BookmarkEditDialog() override;

    Bookmark bookmark() const { return m_bookmark; }
    bool isEditMode() const { return m_editMode; }

    void accept() override;
    void updateButtons();
    void removeBookmark();
    void showAllBookmarks();

    // Stores an accepted edit of the bookmark that stood at `index` with the
    // path `original` (-1 and any path: a new one). The list may have changed
    // while the dialog was open: the bookmark is then found again by its
    // path, and appended when it is gone. Returns the row written.
    static int storeBookmark(int index, const Path& original, const Bookmark& bookmark);

private:
    LineEdit* m_nameEdit;
    PathLineEdit* m_pathEdit;
    KeyShortcutEdit* m_shortcutEdit;
    PushButton* m_confirmButton;
    PushButton* m_removeButton;
    Bookmark m_bookmark;
    Path m_path;
    bool m_editMode = false;
};

}
