/*
 * Turns two kinds of listing text into records and filters records by path. TechnicalReader takes
 * output in pieces: add() cuts it into lines, readLine() gathers values, and an empty line makes
 * finishRecord() append the record and reset the state for the next. The columnar listing is cut
 * at fixed positions in a single call instead. Both mark folders with a trailing separator, which
 * the path checks allow for. Those checks work on a complete list, because a link record may stand
 * after the records below it.
 */
#include "core/tasks/archives/archivelistingparser.h"

#include "core/paths/nameutils.h"
#include "core/paths/path.h"
#include "core/tasks/archives/archiveutils.h"

#include <QSet>

#include <utility>

namespace OB {

namespace {

QString decodePath(QByteArrayView bytes)
{
    QString path = QString::fromUtf8(bytes);
    // Backslashes become separators, so that later code has one character to split paths at.
    path.replace(QLatin1Char('\\'), Path::separator());
    return path;
}

qint64 readSize(QByteArrayView bytes)
{
    bool ok = false;
    // The columnar listing pads its sizes with blanks, hence the trimming. A blank or unreadable
    // size counts as 0.
    const qint64 size = bytes.trimmed().toLongLong(&ok);
    return ok ? size : 0;
}

void markAsFolder(ArchiveItem& item)
{
    if (!item.path.endsWith(Path::separator()))
        item.path += Path::separator();
}

bool takeValue(QByteArrayView line, QByteArrayView key, QByteArrayView& value)
{
    // On a mismatch `value` keeps its old content, so calls can be chained. On a match it is a
    // view into the line and lives no longer than that.
    if (!line.startsWith(key))
        return false;
    value = line.sliced(key.size());
    return true;
}

}

ArchiveListingParser::TechnicalReader::TechnicalReader(const QString& namelessName)
    : m_namelessName(namelessName)
{
}

void ArchiveListingParser::TechnicalReader::add(QByteArrayView piece)
{
    if (!m_started) {
        // The separator may be cut between two pieces.
        const QByteArray separator = technicalSeparator();
        // Only a separator that ends in the new piece can still be unfound, so the search starts
        // 11 bytes before the old end: with 100 bytes pending, at 89. A 12-byte separator starting
        // at 88 would have been complete before.
        const qsizetype from = qMax<qsizetype>(0, m_pending.size() - separator.size() + 1);
        m_pending.append(piece);
        const qsizetype at = m_pending.indexOf(separator, from);
        if (at < 0)
            return;
        m_started = true;
        m_pending.remove(0, at + separator.size());
        // The piece is already part of m_pending; leaving it set would read its text twice.
        piece = QByteArrayView();
    }

    // The lines of the new piece are read where they stand; only an unfinished
    // one is kept for the next piece.
    QByteArray joined;
    QByteArrayView text = piece;
    if (!m_pending.isEmpty()) {
        m_pending.append(piece);
        // The swap empties m_pending and keeps the bytes alive in `joined`, which `text` views
        // until the end of the call.
        joined.swap(m_pending);
        text = joined;
    }
    qsizetype pos = 0;
    for (;;) {
        const qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            break;
        readLine(text.sliced(pos, end - pos));
        pos = end + 1;
    }
    // Copied, because the caller's piece need not outlive this call. When the text ended with a
    // newline, this leaves m_pending empty.
    m_pending = text.sliced(pos).toByteArray();
}

ArchiveItems ArchiveListingParser::TechnicalReader::takeItems()
{
    // Only the list is emptied: m_given goes on counting, so positions in m_namelessIndexes span
    // all batches taken.
    return std::exchange(m_items, ArchiveItems());
}

void ArchiveListingParser::TechnicalReader::readLine(QByteArrayView line)
{
    QByteArrayView value;
    if (line.isEmpty()) {
        finishRecord();
        return;
    }
    // Only "key = value" lines make a record; a closing "Warnings: 1" does not.
    if (line.contains(" = "))
        m_inRecord = true;
    // The keys include the " = ", so that a longer key with the same beginning does not match.
    if (takeValue(line, "Path = ", value))
        m_item.path = decodePath(value);
    else if (takeValue(line, "Attributes = ", value))
        m_item.attributes = value.toByteArray();
    else if (takeValue(line, "Modified = ", value))
        m_item.modified = value.toByteArray();
    else if (takeValue(line, "Size = ", value))
        m_item.size = readSize(value);
    else if (takeValue(line, "Folder = ", value))
        m_folderFlag = value == "+";
    else if (takeValue(line, "Mode = ", value))
        m_mode = value.toByteArray();
    else if (takeValue(line, "Encrypted = ", value))
        m_encrypted = value == "+";
    else if (takeValue(line, "Method = ", value))
        m_aes = value.contains("AES");
}

void ArchiveListingParser::TechnicalReader::finishRecord()
{
    // Several empty lines in a row do no harm: without a "key = value" line no name is given, and
    // without a path nothing is appended.
    if (m_inRecord) {
        // Single-stream files and the streams inside other formats store no
        // name; dropping their record would show a full archive as empty.
        if (m_item.path.isEmpty() && !m_namelessName.isEmpty()) {
            m_item.path = m_namelessName;
            // m_given is still the position this record is about to take, as it is raised only
            // after the append.
            m_namelessIndexes.append(m_given);
        }
    }
    if (!m_item.path.isEmpty()) {
        const bool isFolder = m_folderFlag || m_item.attributes.contains('D');
        // Builds the form that modeFromAttributes() reads, a blank followed by ten characters: "D
        // drwxr-xr-x" for a folder, " -rw-r--r--" for a file.
        if (m_item.attributes.isEmpty() && !m_mode.isEmpty())
            m_item.attributes = (isFolder ? QByteArrayLiteral("D ") : QByteArrayLiteral(" ")) + m_mode;
        if (isFolder)
            markAsFolder(m_item);
        // Decided only at the end of the record, so the order of the "Encrypted" and "Method"
        // lines does not matter.
        if (m_encrypted)
            m_item.encryption = m_aes ? ArchiveItem::Encryption::Aes : ArchiveItem::Encryption::Other;
        m_items.append(std::move(m_item));
        ++m_given;
    }
    // Flags and mode must be cleared too, or a folder's "+" would turn the next file into a
    // folder.
    m_item = ArchiveItem();
    m_inRecord = false;
    m_folderFlag = false;
    m_mode.clear();
    m_encrypted = false;
    m_aes = false;
}

ArchiveItems ArchiveListingParser::parseTechnicalListing(const QByteArray& output, const QString& namelessName)
{
    TechnicalReader reader(namelessName);
    reader.add(output);
    return reader.takeItems();
}

QString ArchiveListingParser::namelessItemName(const QString& archiveName)
{
    // With the dot found before the last extension, "notes.txt.gz" gives "notes.txt" and "src.TGZ"
    // gives "src.tar". A name without an extension gets a '~', so "notes" becomes "notes~".
    const qsizetype dot = NameUtils::extensionDot(archiveName);
    if (dot < 0)
        return archiveName + QLatin1Char('~');
    static const QStringList tarForms{QStringLiteral("tgz"), QStringLiteral("tpz"), QStringLiteral("apk"),
        QStringLiteral("taz"), QStringLiteral("tbz"), QStringLiteral("tbz2"), QStringLiteral("txz"),
        QStringLiteral("tzst")};
    const QString stem = archiveName.left(dot);
    return tarForms.contains(archiveName.mid(dot + 1).toLower()) ? stem + QStringLiteral(".tar") : stem;
}

ArchiveItems ArchiveListingParser::parsePlainListing(const QByteArray& output)
{
    enum Phase { Header, Items, Footer };

    ArchiveItems items;
    const QByteArrayView text(output);
    Phase phase = Header;
    qsizetype pos = 0;
    // A last line without a newline is dropped, as in the technical reader.
    while (phase != Footer && pos < text.size()) {
        const qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            break;
        const QByteArrayView line = text.sliced(pos, end - pos);
        pos = end + 1;

        // The first dashed rule opens the records and the second ends them, which keeps the totals
        // below it out of the list.
        if (line.startsWith("---------")) {
            phase = phase == Header ? Items : Footer;
            continue;
        }
        if (phase != Items)
            continue;

        // Columns: date and time 0-18, attributes 20-24, size 26-37, compressed 39-50, name from 53.
        ArchiveItem item;
        // The cuts are limited to the line's length, so a short line gives short or empty fields;
        // one that ends before the name column is skipped.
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
    // One trailing separator is a folder mark, not a component. "docs/" passes, while "docs//"
    // still leaves an empty part and fails.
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

QStringList ArchiveListingParser::pathsBelowLinks(const ArchiveItems& items)
{
    // Links are collected in a pass of their own, since a record may precede the link it lies
    // below. The views stay valid because `items` is not changed here.
    QSet<QStringView> links;
    for (const ArchiveItem& item : items) {
        // 0xF000 masks the file type in a Unix mode and 0xA000 is a symbolic link. The folder mark
        // is cut off to match the ancestor texts compared below.
        if ((ArchiveUtils::modeFromAttributes(item.attributes) & 0xF000) == 0xA000)
            links.insert(QStringView(item.path).chopped(item.path.endsWith(Path::separator()) ? 1 : 0));
    }
    QStringList below;
    if (links.isEmpty())
        return below;
    for (const ArchiveItem& item : items) {
        if (!isSafePath(item.path))
            continue;
        const QStringView path(item.path);
        // Tries the ancestors from the top: for "a/b/c" first "a", then "a/b". A separator at the
        // very end is not tried, so a link's own record is not counted as lying below itself.
        for (qsizetype slash = path.indexOf(Path::separator()); slash > 0 && slash < path.size() - 1;
             slash = path.indexOf(Path::separator(), slash + 1)) {
            if (links.contains(path.first(slash))) {
                below.append(item.path);
                break;
            }
        }
    }
    return below;
}

QStringList ArchiveListingParser::unsafePaths(const ArchiveItems& items)
{
    const QStringList belowLinks = pathsBelowLinks(items);
    // A set, so that a long list is not searched again for each record.
    const QSet<QString> below(belowLinks.cbegin(), belowLinks.cend());
    QStringList unsafe;
    for (const ArchiveItem& item : items) {
        if (!isSafePath(item.path) || below.contains(item.path))
            unsafe.append(item.path);
    }
    return unsafe;
}

int ArchiveListingParser::removeUnsafeItems(ArchiveItems& items, QStringList* removed)
{
    const QStringList unsafe = unsafePaths(items);
    if (unsafe.isEmpty())
        return 0;
    // Appended to what the caller's list already holds; with nothing to drop the list is left
    // untouched.
    if (removed)
        removed->append(unsafe);
    const QSet<QString> dropped(unsafe.cbegin(), unsafe.cend());
    // Matched by path, so duplicates go together, and the returned number counts records, not
    // distinct paths.
    return int(items.removeIf([&dropped](const ArchiveItem& item) { return dropped.contains(item.path); }));
}

}
