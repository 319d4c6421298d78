#pragma once

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

namespace OB {

// The MIME type of a file as the toolkit's database tells it, read through
// the file-name codec: the toolkit's own look at a file opens it by a name
// whose bytes that are not UTF-8 are replaced, which is another file (a twin
// "doc" U+FFFD ".pdf" beside "doc\xff.pdf") or none.
class FileType
{
public:
    FileType() = delete;

    // As QMimeDatabase::mimeTypeForFile: a folder, device, FIFO or socket
    // by its kind, else by its name, its first bytes or both, as `mode`
    // says. Only regular files are read, and never waited for. It may read
    // the disk: not for the GUI thread with a slow one.
    static QMimeType of(const QString& path, QMimeDatabase::MatchMode mode = QMimeDatabase::MatchDefault);
};

}
