#pragma once

#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QBasicTimer>
#include <QObject>

class QWidget;

namespace OB {

// Watches the one file a viewer window shows by polling its stamp once a
// second, so that a change of the same size within the same second is seen
// too. A file inside an archive is read from a temporary copy, and the
// archive file is what gets watched; a symbolic link is watched through to
// the file it leads to.
class FileWatcher : public QObject
{
    Q_OBJECT

public:
    enum Status {
        Ok = 0,
        NoTemporaryCopy = 1,
        NotAFile = 2,
    };

    // parentWidget is the parent of the messages extraction and the
    // existence check show.
    explicit FileWatcher(QWidget* parentWidget, QObject* parent = nullptr);
    ~FileWatcher() override;

    // Drops the previous temporary copy, then watches the path.
    void load(const Path& path);
    // Resolves and records the file again and restarts polling; after the
    // user agreed to reload and after each save of the window's own.
    void reload();
    // Removes the temporary copy of an archived path.
    void deleteTempFile();
    // Looks at the file now rather than at the next tick; nothing once a
    // change was reported.
    void checkFile();
    // Takes the file as it is now for the one watched, without reading it
    // again, and polls on: after the user declined to reload, a further
    // change is still reported. Nothing after a failed reload.
    void keepWatching();

    const Path& path() const { return m_path; }
    // The outcome of the last reload.
    int status() const { return m_status; }
    // The file to read (the path itself or its copy) as last recorded; for a
    // link, the size, time and mode of the file it leads to.
    const PathInfo& fileInfo() const { return m_fileInfo; }

signals:
    // Each at most once per reload; polling stops after either.
    void fileChanged();
    void fileRemoved();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    FileSystem::Stamp watchedStamp() const;

    QWidget* m_parentWidget;
    Path m_path;
    int m_status = Ok;
    QBasicTimer m_timer;
    PathInfo m_fileInfo;
    // What polling compares with: the stamp of the file (through a link), or
    // of the archive file of an archived path.
    FileSystem::Stamp m_stamp;
};

}
