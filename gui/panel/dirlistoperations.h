#pragma once

#include "gui/panel/basedirlistoperations.h"

#include <functional>

class QDropEvent;

namespace OB {

class DirListModel;
class DirListView;

// The operations of a panel's list: those of every list, and making folders
// (also inside archives), creating files, filtering the panel's folder, and
// what the view asks for: following a link in place and taking drops.
class DirListOperations : public BaseDirListOperations
{
    Q_OBJECT

public:
    explicit DirListOperations(DirListView* view);

    DirListView* view() const;
    DirListModel* model() const;

    void makeDir();
    void createFile();
    void setFilter();
    void useLastFilter();
    void doMakeDir(const Path& path);
    void doCreateFile(const Path& path);
    // Shows the link's target in the view; a missing target is reported.
    void followLink(const PathInfo& link);
    // Copies or moves what the event carries into the folder; accepts the
    // event, with what was done, only when an operation started.
    void dropItems(QDropEvent* event, const Path& targetDir, bool move);

    // Creates the folder with its missing parents; when that fails, says which
    // level is in the way. True when the folder exists afterwards.
    static bool makeDirOrReportErrors(const Path& path, const QString& title, QWidget* parent);

    // For tests: runs after the name was found free and just before the file
    // is made, where another thread or program may take the name first. An
    // empty function restores the normal course.
    using BeforeCreating = std::function<void(const Path& file)>;
    static void setBeforeCreatingHook(BeforeCreating hook);

private:
    // What a dialog that yields no path leads to: the parse warning, nothing else.
    void warnInvalidPath(const QString& title);
    // The make-folder dialog, offering `name`.
    void openMakeDirDialog(const QString& name);
};

}
