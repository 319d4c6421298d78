#include "gui/tools/replacetextjob.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "gui/tools/replacetexttask.h"
#include "gui/viewers/textfileformat.h"

#include <QStringEncoder>

#include <sys/stat.h>

namespace OB {

namespace {

ReplaceTextJob::BeforeWritingHook& beforeWritingHook()
{
    static ReplaceTextJob::BeforeWritingHook hook;
    return hook;
}

// The whole file, or a null array when it cannot be read to its end.
QByteArray readWhole(const Path& file)
{
    struct stat status;
    const FileHandle handle = FileHandle::openRegularFile(FileNameCodec::encode(file.toString()), &status);
    if (!handle.isValid())
        return QByteArray();
    QByteArray content(qsizetype(status.st_size), Qt::Uninitialized);
    const qint64 count = handle.read(content.data(), content.size());
    if (count != content.size())
        return QByteArray();
    char extra;
    // Grown since it was looked at: the content read is not the whole file.
    if (handle.read(&extra, 1) != 0)
        return QByteArray();
    return content.isNull() ? QByteArray("") : content;
}

}

ReplaceTextJob::ReplaceTextJob(ReplaceTextTask* task, const PathInfo& file)
    : AbstractJob(task)
    , m_task(task)
    , m_file(file)
{
    setWeight(qMax<qint64>(file.size, 1));
}

void ReplaceTextJob::execute()
{
    m_task->setCurrentItem(m_file.path);
    // Taken before the read, of what the read goes through to: a change
    // from then on, by another program, is not written over.
    const FileSystem::Stamp read = FileSystem::stamp(m_file.path.toString(), true);
    const QByteArray content = readWhole(m_file.path);
    if (content.isNull()) {
        m_task->addFailure(m_file.path, ReplaceTextTask::tr("The file cannot be read."));
        return;
    }
    bool found = false;
    QString reason;
    const QByteArray result = replaced(content, m_task->before(), m_task->after(), found, reason);
    if (!reason.isEmpty()) {
        m_task->addFailure(m_file.path, reason);
        return;
    }
    if (!found)
        return;
    if (beforeWritingHook())
        beforeWritingHook()(m_file.path);
    if (read.isNull() || !(FileSystem::stamp(m_file.path.toString(), true) == read)) {
        m_task->addFailure(m_file.path, ReplaceTextTask::tr("The file has changed since it was read."));
        return;
    }
    switch (FileSystem::replaceFileContent(m_file.path, result)) {
    case ErrorCode::Success:
        return;
    case ErrorCode::Refused:
        m_task->addFailure(m_file.path, ReplaceTextTask::tr("The file may not be written, or no room is left."));
        return;
    default:
        m_task->addFailure(m_file.path, ReplaceTextTask::tr("The file cannot be written."));
        return;
    }
}

void ReplaceTextJob::setBeforeWritingHook(BeforeWritingHook hook)
{
    beforeWritingHook() = std::move(hook);
}

QByteArray ReplaceTextJob::replaced(const QByteArray& content, const QString& before, const QString& after,
                                    bool& found, QString& reason)
{
    found = false;
    // As the viewer reads it: text written in UTF-8 into a file of UTF-16
    // without a mark would shift every character after it.
    const TextFileFormat::Detection detected = TextFileFormat::detect(content);
    if (!detected.sure) {
        reason = ReplaceTextTask::tr("The file may be UTF-16 or UTF-32 text without a byte-order mark, but its "
                                     "bytes do not tell for sure.");
        return QByteArray();
    }
    const QStringConverter::Encoding encoding = detected.encoding;
    // The whole file at once, so that a character cut at its end is an
    // error and not held back for more input; the mark is read as a
    // character, so that it is written back where it was. Only a text that
    // gives every byte back keeps the bytes not replaced.
    std::optional<QString> text = TextFileFormat::decodeExactly(content, encoding);
    if (!text) {
        reason = ReplaceTextTask::tr("The file is no text in the encoding it names.");
        return QByteArray();
    }
    // UTF-16 the bytes did not tell, of a script or with characters that
    // were not expected: as 8-bit text, its NULs would be kept and the new
    // bytes put between its pairs.
    if (encoding == QStringConverter::Utf8 && text->contains(QChar(0))) {
        reason = ReplaceTextTask::tr("The file holds NUL characters, which text does not: it may be UTF-16 "
                                     "without a byte-order mark.");
        return QByteArray();
    }
    QString& decoded = *text;
    if (before.isEmpty() || !decoded.contains(before, Qt::CaseSensitive))
        return content;
    found = true;
    decoded.replace(before, after, Qt::CaseSensitive);
    QStringEncoder encoder(encoding);
    const QByteArray encoded = encoder.encode(decoded);
    if (encoder.hasError()) {
        found = false;
        reason = ReplaceTextTask::tr("The new text cannot be written in the file's encoding.");
        return QByteArray();
    }
    return encoded;
}

}
