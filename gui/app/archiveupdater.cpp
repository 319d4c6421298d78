/*
 * Polls the temporary copies of archive members once a second and, when a copy's stamp differs
 * from the remembered one, offers to write it back into its archive. Registration stores a first
 * stamp as the baseline; the timer's ticks and the application's quit signal both run the same
 * check over the entries. A yes starts a copy task, and the quit path waits until those tasks are
 * gone. Entries are appended but never removed, so an index stays valid across a question's nested
 * event loop.
 */
#include "gui/app/archiveupdater.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/corepreferences.h"
#include "core/services/texts.h"
#include "core/tasks/transferitemstask.h"
#include "gui/app/mainwindow.h"
#include "gui/foundation/messagebox.h"
#include "gui/tasks/taskmanager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimerEvent>

#include <algorithm>

#include <sys/stat.h>

namespace OB {

ArchiveUpdater::ArchiveUpdater(QObject* parent) : QObject(parent)
{
    m_timer.start(1000, this);
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ArchiveUpdater::checkBeforeExit);
}

ArchiveUpdater::Stamp ArchiveUpdater::readStamp(const Path& file)
{
    // A null path or a failed lstat gives the default stamp, whose size of -1 marks it as null; an
    // empty file has size 0 and still counts as readable.
    struct stat status {};
    if (file.isNull() || ::lstat(FileNameCodec::encode(file.toString()).constData(), &status) != 0)
        return Stamp();
    return Stamp{status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_size, status.st_ino};
}

void ArchiveUpdater::registerFile(const Path& archivedPath, const Path& temporaryFile)
{
    m_entries.append({archivedPath, temporaryFile, readStamp(temporaryFile)});
}

QList<std::pair<Path, Path>> ArchiveUpdater::registeredFiles() const
{
    QList<std::pair<Path, Path>> files;
    for (const Entry& entry : m_entries)
        files.append({entry.archivedPath, entry.temporaryFile});
    return files;
}

void ArchiveUpdater::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        checkFiles();
    else
        QObject::timerEvent(event);
}

void ArchiveUpdater::checkFiles()
{
    // A question runs a nested event loop: ticks meanwhile must not start a
    // second check over the same entries.
    if (m_checking)
        return;
    m_checking = true;
    // Taken once, before the first question: a file registered while a box is open waits for the
    // next check.
    const qsizetype count = m_entries.size();
    for (qsizetype i = 0; i < count; ++i)
        checkEntry(i);
    m_checking = false;
}

void ArchiveUpdater::checkBeforeExit()
{
    checkFiles();
    // The copies read from the temporary folder, which goes right after this.
    const auto running = [this] {
        // A QPointer reads null once its object is deleted, so a task counts as running until its
        // deletion.
        return std::any_of(m_startedTasks.cbegin(), m_startedTasks.cend(),
                           [](const QPointer<QObject>& task) { return !task.isNull(); });
    };
    // The main event loop has already ended when the quit signal comes, so events are handled
    // here, sleeping between them.
    while (running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void ArchiveUpdater::checkEntry(qsizetype index)
{
    // A missing file is skipped with its old stamp kept, so a copy that vanishes during a save is
    // still noticed when it is back.
    const Stamp now = readStamp(m_entries.at(index).temporaryFile);
    if (now.isNull() || now == m_entries.at(index).stamp)
        return;
    // The entry is copied: registrations during the question may move the list.
    const Entry entry = m_entries.at(index);
    const Path archive = entry.archivedPath.archiveFile();
    const QString archiveName = FileNameCodec::displayText(archive.name());
    const QString member = FileNameCodec::displayText(entry.archivedPath.relativeArchivePart().parts().join('/'));

    MessageBox box(MessageBox::Question, MainWindow::instance());
    box.setWindowTitle(QCoreApplication::applicationName());
    if (!CorePreferences::isWritableArchiveFormat(archive)) {
        // Nothing can be written back: say where the changes are kept, once per change.
        box.setText(tr("Temporary file extracted from archive has been changed, but this archive format cannot be "
                       "updated. The changed file is kept until the program ends."),
                    Qt::PlainText);
        box.setDetails({{Texts::get(Texts::Id::Archive), archiveName},
                        {Texts::get(Texts::Id::File), FileNameCodec::displayText(entry.temporaryFile.toNativePath())}});
        box.setOkButton();
        box.exec();
        m_entries[index].stamp = readStamp(entry.temporaryFile);
        return;
    }
    box.setText(tr("Temporary file extracted from archive has been changed. Do you want to update the archive?"),
                Qt::PlainText);
    box.setDetails({{Texts::get(Texts::Id::Archive), archiveName}, {Texts::get(Texts::Id::File), member}});
    box.setYesNoButtons(true);
    const bool yes = box.exec() == QDialog::Accepted;

    if (yes) {
        // Read only after the answer, since the copy may have gone while the box was open; then
        // nothing is started.
        const PathInfo info = FileSystem::getPathInfo(entry.temporaryFile);
        if (!info.isNull()) {
            // The target is the folder that holds the member: a copy of docs/a.txt goes into docs
            // inside the archive.
            auto* task = new TransferItemsTask(TransferItemsTask::Copy, Path(), PathInfos{info}, QString(),
                                               entry.archivedPath.parent(), false);
            // The member being updated already exists there, and the user has just agreed to
            // replace it.
            task->setAlwaysOverwrite(true);
            // Drops the pointers of deleted tasks, so the list does not grow with each write-back.
            m_startedTasks.removeAll(QPointer<QObject>());
            m_startedTasks.append(task);
            TaskManager::startTask(task, MainWindow::instance());
        }
    }
    // No declines only this change: the next one asks again.
    m_entries[index].stamp = readStamp(entry.temporaryFile);
}

}
