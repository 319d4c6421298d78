#pragma once

#include "core/paths/path.h"

#include <QBasicTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

namespace OB {

// Watches files extracted from archives for editing and offers to write a
// changed one back into its archive.
class ArchiveUpdater : public QObject
{
    Q_OBJECT

public:
    explicit ArchiveUpdater(QObject* parent);

    void registerFile(const Path& archivedPath, const Path& temporaryFile);
    // One look at every file registered before it began; a check that is
    // already running makes this a no-op.
    void checkFiles();
    // The last look before the temporary folder goes away at the end of the
    // run; returns once the copies it started have been written back.
    void checkBeforeExit();
    // Archived path and temporary file of each registration, oldest first.
    QList<std::pair<Path, Path>> registeredFiles() const;

    // What tells a change: a save within the same second, or one that
    // replaces the file, still differs here.
    struct Stamp
    {
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        qint64 size = -1;
        quint64 inode = 0;

        bool isNull() const { return size < 0; }
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    // The file's own stamp (links not followed); null when it cannot be read.
    static Stamp readStamp(const Path& file);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Entry
    {
        Path archivedPath;
        Path temporaryFile;
        Stamp stamp;
    };

    void checkEntry(qsizetype index);

    QList<Entry> m_entries;
    QList<QPointer<QObject>> m_startedTasks;
    QBasicTimer m_timer;
    bool m_checking = false;
};

}
