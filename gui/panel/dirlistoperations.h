#pragma once

#include "gui/panel/basedirlistoperations.h"

#include <functional>

namespace OB {

class DirListModel;
class DirListView;

// The operations of a panel's list: those of every list, and making folders
// (also inside archives), creating files and filtering the panel's folder.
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
};

}
