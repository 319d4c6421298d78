#include "gui/viewers/filewatcher.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "gui/operations/operations.h"

#include <QTimerEvent>

#include <sys/stat.h>

namespace OB {

namespace {

constexpr int pollMilliseconds = 1000;

// What is shown of a link is the file it leads to: its size and time are
// watched and told, under the path as given. A dangling link has nothing.
PathInfo shownFileInfo(const Path& path)
{
    const PathInfo own = FileSystem::getPathInfo(path);
    if (!own.isSymLink())
        return own;
    struct stat st;
    if (::stat(FileNameCodec::encode(path.toString()).constData(), &st) != 0)
        return PathInfo();
    return PathInfo(path, qint64(st.st_size), qint64(st.st_mtim.tv_sec), quint16(st.st_mode & 0xFFFF));
}

}

FileWatcher::FileWatcher(QWidget* parentWidget, QObject* parent)
    : QObject(parent)
    , m_parentWidget(parentWidget)
{
}

FileWatcher::~FileWatcher()
{
    deleteTempFile();
}

void FileWatcher::load(const Path& path)
{
    deleteTempFile();
    m_path = path;
    reload();
}

void FileWatcher::reload()
{
    m_status = Ok;
    m_timer.stop();
    Path fileToRead = m_path;
    if (m_path.isArchived()) {
        const Path copy = Operations::getArchiveTemporaryFile(m_path, m_parentWidget);
        if (copy.isNull()) {
            m_status = NoTemporaryCopy;
            return;
        }
        // The replaced copy goes once the new one exists; the window reads
        // the new one right after this.
        const Path previousCopy = m_fileInfo.path;
        if (!previousCopy.isNull() && previousCopy != copy) {
            FileSystem::removeFile(previousCopy);
            FileSystem::removeDir(previousCopy.parent());
        }
        fileToRead = copy;
    }
    m_stamp = watchedStamp();
    m_fileInfo = shownFileInfo(fileToRead);
    if (Operations::checkActualFileExists(fileToRead, m_parentWidget))
        m_timer.start(pollMilliseconds, this);
    else
        m_status = NotAFile;
}

void FileWatcher::deleteTempFile()
{
    if (!m_path.isArchived() || m_fileInfo.path.isNull())
        return;
    FileSystem::removeFile(m_fileInfo.path);
    // Succeeds only when the extraction folder is left empty.
    FileSystem::removeDir(m_fileInfo.path.parent());
    m_fileInfo = PathInfo();
}

void FileWatcher::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        checkFile();
}

FileSystem::Stamp FileWatcher::watchedStamp() const
{
    return FileSystem::stamp((m_path.isArchived() ? m_path.archiveFile() : m_path).toString(), true);
}

void FileWatcher::checkFile()
{
    if (!m_timer.isActive())
        return;
    const FileSystem::Stamp current = watchedStamp();
    if (current == m_stamp)
        return;
    m_timer.stop();
    // Any change of the archive file counts as the member being gone.
    if (current.isNull() || m_path.isArchived())
        emit fileRemoved();
    else
        emit fileChanged();
}

void FileWatcher::keepWatching()
{
    if (m_status != Ok || m_fileInfo.isNull())
        return;
    m_stamp = watchedStamp();
    m_timer.start(pollMilliseconds, this);
}

}
