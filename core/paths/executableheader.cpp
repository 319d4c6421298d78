#include "core/paths/executableheader.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"

namespace OB {

QByteArray ExecutableHeader::read(const Path& file)
{
    if (file.isNull())
        return QByteArray();
    const FileHandle handle = FileHandle::openRegularFile(FileNameCodec::encode(file.toString()));
    if (!handle.isValid())
        return QByteArray();
    QByteArray head(size, Qt::Uninitialized);
    const qint64 count = handle.read(head.data(), size);
    if (count < 0)
        return QByteArray();
    head.truncate(count);
    return head;
}

bool ExecutableHeader::isElfProgram(const QByteArray& head)
{
    // e_type, two bytes at 16 in the file's byte order (e_ident[5]): 2 is
    // ET_EXEC, 3 ET_DYN.
    if (head.size() < 18 || !head.startsWith("\x7f" "ELF"))
        return false;
    const bool littleEndian = head.at(5) == 1;
    const int type = littleEndian ? (uchar(head.at(16)) | uchar(head.at(17)) << 8)
                                  : (uchar(head.at(17)) | uchar(head.at(16)) << 8);
    return type == 2 || type == 3;
}

bool ExecutableHeader::hasInterpreterLine(const QByteArray& head)
{
    return head.startsWith("#!");
}

QByteArray ExecutableHeader::interpreter(const QByteArray& head)
{
    if (!hasInterpreterLine(head))
        return QByteArray();
    qsizetype end = head.indexOf('\n');
    if (end < 0)
        end = head.size();
    // Words as the system splits the line: at blanks and tabs only, so that
    // a carriage return stays part of the name (and names no shell).
    QByteArrayList words;
    for (const QByteArray& word : head.mid(2, end - 2).split(' ')) {
        for (const QByteArray& part : word.split('\t')) {
            if (!part.isEmpty())
                words.append(part);
        }
    }
    const auto name = [](const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); };
    if (words.isEmpty())
        return QByteArray();
    if (name(words.first()) != "env")
        return name(words.first());
    // "env -S bash -e", "env LC_ALL=C sh": the first word that is neither an
    // option nor a setting is the command.
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QByteArray& word = words.at(i);
        if (!word.startsWith('-') && !word.contains('='))
            return name(word);
    }
    return QByteArray();
}

}
