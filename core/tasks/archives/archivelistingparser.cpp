#include "core/tasks/archives/archivelistingparser.h"

#include "core/paths/path.h"

namespace OB {

namespace {

QString decodePath(QByteArrayView bytes)
{
    QString path = QString::fromUtf8(bytes);
    path.replace(QLatin1Char('\\'), Path::separator());
    return path;
}

qint64 readSize(QByteArrayView bytes)
{
    bool ok = false;
    const qint64 size = bytes.trimmed().toLongLong(&ok);
    return ok ? size : 0;
}

void markAsFolder(ArchiveItem& item)
{
    if (!item.path.endsWith(Path::separator()))
        item.path += Path::separator();
}

// One record of the technical listing while its lines are read.
struct PendingRecord
{
    ArchiveItem item;
    bool folderFlag = false;    // "Folder = +" (tar prints no attributes, only this and a mode)
    QByteArray mode;            // "Mode = drwxr-xr-x"

    void finishInto(ArchiveItems& items)
    {
        if (!item.path.isEmpty()) {
            const bool isFolder = folderFlag || item.attributes.contains('D');
            if (item.attributes.isEmpty() && !mode.isEmpty())
                item.attributes = (isFolder ? QByteArrayLiteral("D ") : QByteArrayLiteral(" ")) + mode;
            if (isFolder)
                markAsFolder(item);
            items.append(item);
        }
        *this = PendingRecord();
    }
};

bool takeValue(QByteArrayView line, QByteArrayView key, QByteArrayView& value)
{
    if (!line.startsWith(key))
        return false;
    value = line.sliced(key.size());
    return true;
}

}

ArchiveItems ArchiveListingParser::parseTechnicalListing(const QByteArray& output)
{
    ArchiveItems items;
    const QByteArray separator = technicalSeparator();
    const qsizetype start = output.indexOf(separator);
    if (start < 0)
        return items;

    const QByteArrayView text(output);
    PendingRecord record;
    qsizetype pos = start + separator.size();
    while (pos < text.size()) {
        const qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            break;  // an unfinished last line is not trusted
        const QByteArrayView line = text.sliced(pos, end - pos);
        pos = end + 1;

        QByteArrayView value;
        if (line.isEmpty())
            record.finishInto(items);
        else if (takeValue(line, "Path = ", value))
            record.item.path = decodePath(value);
        else if (takeValue(line, "Attributes = ", value))
            record.item.attributes = value.toByteArray();
        else if (takeValue(line, "Modified = ", value))
            record.item.modified = value.toByteArray();
        else if (takeValue(line, "Size = ", value))
            record.item.size = readSize(value);
        else if (takeValue(line, "Folder = ", value))
            record.folderFlag = value == "+";
        else if (takeValue(line, "Mode = ", value))
            record.mode = value.toByteArray();
    }
    // A record without its closing empty line is dropped: the output was cut short.
    return items;
}

ArchiveItems ArchiveListingParser::parsePlainListing(const QByteArray& output)
{
    enum Phase { Header, Items, Footer };

    ArchiveItems items;
    const QByteArrayView text(output);
    Phase phase = Header;
    qsizetype pos = 0;
    while (phase != Footer && pos < text.size()) {
        const qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            break;
        const QByteArrayView line = text.sliced(pos, end - pos);
        pos = end + 1;

        if (line.startsWith("---------")) {
            phase = phase == Header ? Items : Footer;
            continue;
        }
        if (phase != Items)
            continue;

        // Columns: date and time 0-18, attributes 20-24, size 26-37, compressed 39-50, name from 53.
        ArchiveItem item;
        item.modified = line.first(qMin<qsizetype>(19, line.size())).toByteArray();
        if (line.size() > 20)
            item.attributes = line.sliced(20, qMin<qsizetype>(5, line.size() - 20)).toByteArray();
        if (line.size() > 26)
            item.size = readSize(line.sliced(26, qMin<qsizetype>(12, line.size() - 26)));
        if (line.size() > 53)
            item.path = decodePath(line.sliced(53));
        if (item.path.isEmpty())
            continue;
        if (item.attributes.startsWith('D'))
            markAsFolder(item);
        items.append(item);
    }
    return items;
}

bool ArchiveListingParser::isSafePath(const QString& path)
{
    QStringView rest(path);
    if (rest.endsWith(Path::separator()))
        rest.chop(1);
    if (rest.isEmpty())
        return false;
    for (const QStringView part : rest.split(Path::separator())) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;   // also catches a leading '/'
    }
    return true;
}

int ArchiveListingParser::removeUnsafeItems(ArchiveItems& items)
{
    return int(items.removeIf([](const ArchiveItem& item) { return !isSafePath(item.path); }));
}

}
