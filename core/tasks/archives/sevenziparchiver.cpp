#include "core/tasks/archives/sevenziparchiver.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/logger.h"
#include "core/paths/passwordmasking.h"
#include "core/paths/temporaryfile.h"
#include "core/paths/textutils.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/archivelistingparser.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/coreobjects.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace OB {

namespace {

constexpr int startTimeoutMs = 30000;
constexpr int killTimeoutMs = 3000;
// How long the driver waits for output before it asks the callback whether to stop.
constexpr int waitSliceMs = 100;

const QByteArray passwordPrompt = QByteArrayLiteral("Enter password");
const QByteArray replacePrompt = QByteArrayLiteral("Would you like to replace the existing file:");
const QByteArray typeMarker = QByteArrayLiteral("Type =");

// Output is read in chunks as it arrives; a marker may be split between two of
// them. The end of the previous chunk is kept and searched with the new one.
class MarkerWindow
{
public:
    void add(const QByteArray& chunk)
    {
        m_keep = m_data.size() > keepSize ? keepSize : m_data.size();
        m_data = m_data.right(m_keep) + chunk;
    }

    // True when the marker ends inside the newest chunk, so each occurrence counts once.
    bool containsNew(const QByteArray& marker) const
    {
        const qsizetype from = qMax<qsizetype>(0, m_keep - marker.size() + 1);
        return m_data.indexOf(marker, from) >= 0;
    }

private:
    static constexpr qsizetype keepSize = 64;  // longer than every marker
    QByteArray m_data;
    qsizetype m_keep = 0;
};

bool hasLineBreak(const QString& line) { return line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')); }

// The toolkit gives the program its arguments and working folder, and the list
// file takes UTF-8 text: bytes of a name that are not UTF-8 would arrive as
// other characters, naming another item. The first such name, or a null text.
QString nameWithRawBytes(const QStringList& texts)
{
    for (const QString& text : texts) {
        if (FileNameCodec::hasRawBytes(text))
            return text;
    }
    return QString();
}

Result rawNameStatus(const QString& name)
{
    return Result(Result::ArchiverFailed,
        QCoreApplication::translate("QObject", "Names that are not valid UTF-8 cannot be passed to the archiver.\n\nName: %1")
            .arg(FileNameCodec::displayText(name)));
}

}

ArchiverCallback::~ArchiverCallback() = default;

bool ArchiverCallback::isAborted() const
{
    return false;
}

void ArchiverCallback::setProgress(int)
{
}

QByteArray ArchiverCallback::getPassword(const Path&)
{
    return QByteArray();
}

bool ArchiverCallback::passwordRefused(const Path&)
{
    return false;
}

bool ArchiverCallback::allowLeavingOtherNames(const Path&, qint64)
{
    return false;
}

void ArchiverCallback::waitingForOtherChange(const Path&, bool)
{
}

SevenZipArchiver::SevenZipArchiver(ArchiverCallback* callback)
    : m_callback(callback)
{
}

void SevenZipArchiver::setExecutable(const QString& program) { m_program = program; }

namespace {

QString& defaultProgramOverride()
{
    static QString program;
    return program;
}

}

QString SevenZipArchiver::defaultArchiverPath()
{
    const QString& override = defaultProgramOverride();
    return override.isEmpty() ? findArchiver(QCoreApplication::applicationDirPath()) : override;
}

void SevenZipArchiver::setDefaultProgram(const QString& program)
{
    defaultProgramOverride() = program;
}

QString SevenZipArchiver::findArchiver(const QString& applicationDir)
{
    const QString beside = applicationDir + QStringLiteral("/7z");
    if (QFileInfo(beside).isExecutable())
        return beside;
    // A binary run from elsewhere (a build folder, a copied executable) still finds the system's archiver.
    for (const QString& name : {QStringLiteral("7zz"), QStringLiteral("7z")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return beside;
}

QString SevenZipArchiver::program() const { return m_program.isEmpty() ? defaultArchiverPath() : m_program; }

bool SevenZipArchiver::isChanging(const Path& archive) const
{
    return m_change && m_change->archiveFile() == archive;
}

Path SevenZipArchiver::fileToRun(const Path& archive) const
{
    return isChanging(archive) ? m_change->workFile() : archive;
}

bool SevenZipArchiver::changeArchive(const Path& archive, bool creates, const std::function<bool()>& run)
{
    if (isChanging(archive))
        return run();
    ArchiveChange change(*this, archive, creates ? ArchiveChange::Kind::Create : ArchiveChange::Kind::Update);
    return change.begin() && run() && change.commit();
}

int SevenZipArchiver::progressFromChunk(const QByteArray& chunk)
{
    qsizetype i = chunk.indexOf('%');
    while (i > 3) {
        const char before = chunk.at(i - 4);
        if (before == '\b' || before == '\n' || before == '\r') {
            bool ok = false;
            const int value = chunk.mid(i - 3, 3).trimmed().toInt(&ok);
            return ok ? value : -1;
        }
        i = chunk.indexOf('%', i + 1);
    }
    return -1;
}

// --- Listing ---

ArchiveItems SevenZipArchiver::loadArchiveItems(const Path& archive)
{
    ArchiveItems items = readArchiveItems(archive);
    while (items.isEmpty() && askAgainAfterWrongPassword(archive))
        items = readArchiveItems(archive);
    return items;
}

ArchiveItems SevenZipArchiver::readArchiveItems(const Path& archive)
{
    m_status = Result(Result::Success);
    m_listingNeededPassword = false;
    QProcess process;
    if (!startProcess(process, QStringLiteral("l"), archive, {QStringLiteral("-slt"), QStringLiteral("-spd")}))
        return ArchiveItems();
    // Parsed as it comes: a long listing is ready soon after the program ends.
    ArchiveListingParser::TechnicalReader reader(ArchiveListingParser::namelessItemName(archive.name()));
    bool ok = true;
    gatherListing(archive, process, true, ok, &reader);
    if (!ok)
        return ArchiveItems();
    ArchiveItems items = reader.takeItems();
    if (!finalizeProcess(archive, process))
        return ArchiveItems();
    // Even an empty archive prints the separator; output without it is
    // nothing this driver understands, never an empty archive.
    if (!reader.hasStarted()) {
        m_status = noItemsListed();
        return ArchiveItems();
    }
    // The plain listing names such records as the archiver itself does when
    // it extracts them; the technical one leaves them nameless.
    if (!reader.namelessIndexes().isEmpty())
        takePlainNames(archive, reader.namelessIndexes(), items);
    return removeUnsafe(items);
}

ArchiveItems SevenZipArchiver::loadArchiveItemsSimple(const Path& archive)
{
    ArchiveItems items;
    if (!runPlainListing(archive, true, items))
        return ArchiveItems();
    // A single-stream file always holds its one stream.
    if (items.isEmpty()) {
        m_status = noItemsListed();
        return ArchiveItems();
    }
    return removeUnsafe(items);
}

bool SevenZipArchiver::runPlainListing(const Path& archive, bool reportDone, ArchiveItems& items)
{
    QProcess process;
    if (!startProcess(process, QStringLiteral("l"), archive, {QStringLiteral("-spd")}))
        return false;
    // This listing answers no prompt: one that comes reads the end of input
    // and fails instead of waiting for ever.
    process.closeWriteChannel();
    bool ok = true;
    const QByteArray output = gatherListing(archive, process, false, ok);
    if (!ok || !finalizeProcess(archive, process, reportDone))
        return false;
    items = ArchiveListingParser::parsePlainListing(output);
    return true;
}

Result SevenZipArchiver::noItemsListed()
{
    return Result(Result::ArchiverFailed,
        QCoreApplication::translate("QObject", "The archiver's listing of this archive names no item."));
}

void SevenZipArchiver::takePlainNames(const Path& archive, const QList<qsizetype>& nameless, ArchiveItems& items)
{
    // The technical listing stands; this run only improves its names.
    const Result status = m_status;
    ArchiveItems plain;
    const bool ok = runPlainListing(archive, false, plain);
    m_status = status;
    if (!ok || plain.size() != items.size())
        return;
    for (const qsizetype i : nameless) {
        if (i < items.size() && !plain.at(i).path.isEmpty())
            items[i].path = plain.at(i).path;
    }
}

// Reads the whole output of a listing; a slow listing is read to its end, never
// cut short. With a reader the output goes to it as it comes and is not returned.
QByteArray SevenZipArchiver::gatherListing(const Path& archive, QProcess& process, bool answerPrompts, bool& ok,
                                           ArchiveListingParser::TechnicalReader* reader)
{
    const QByteArray separator = ArchiveListingParser::technicalSeparator();
    QByteArray buffer;
    qsizetype promptSearchFrom = 0;
    bool recordsStarted = false;
    for (;;) {
        // A listing that takes its time (or an archive that is no file to
        // read) still ends on an abort.
        const WaitOutcome outcome = waitForReadyRead(process);
        if (outcome == WaitOutcome::Aborted) {
            process.kill();
            process.waitForFinished(killTimeoutMs);
            m_status = Result(Result::CanceledByUser);
            ok = false;
            return QByteArray();
        }
        if (outcome == WaitOutcome::Finished)
            break;
        const QByteArray piece = process.readAllStandardOutput();
        if (reader)
            reader->add(piece);
        // Only the text before the records is searched for prompts.
        if (!reader || (answerPrompts && !recordsStarted))
            buffer += piece;
        if (!answerPrompts || recordsStarted)
            continue;
        // The prompt comes before the records; names below the separator are not prompts.
        if (buffer.indexOf(separator) >= 0) {
            recordsStarted = true;
            continue;
        }
        const qsizetype prompt = buffer.indexOf(passwordPrompt, promptSearchFrom);
        if (prompt >= 0) {
            promptSearchFrom = prompt + passwordPrompt.size();
            m_listingNeededPassword = true;
            if (!handlePassword(archive, process)) {
                ok = false;
                return QByteArray();
            }
        }
    }
    return reader ? QByteArray() : buffer;
}

ArchiveItems SevenZipArchiver::removeUnsafe(ArchiveItems items)
{
    QStringList removed;
    if (ArchiveListingParser::removeUnsafeItems(items, &removed) > 0)
        m_status = Result(Result::UnsafeItems, removed.join(QLatin1Char('\n')));
    return items;
}

// --- Changing operations ---

bool SevenZipArchiver::extractItems(const Path& archive, const Paths& items, const Path& targetDir)
{
    m_refusedLinks.clear();
    m_unwritten.clear();
    // Refused before the listing run, so that nothing runs for such a name.
    if (!namesAreText({targetDir.toString()}))
        return false;
    if (!m_prepared || m_prepared->archive != archive || m_prepared->items != items) {
        if (!prepareExtraction(archive, items))
            return false;
    }
    const PreparedExtraction prepared = std::move(*m_prepared);
    m_prepared.reset();
    Run run;
    run.operation = Operation::Extract;
    run.archive = archive;
    const Extraction extraction{prepared.records, targetDir};
    m_extraction = &extraction;
    const bool ok = runWithListFile(run, QStringLiteral("x"), prepared.names, {QStringLiteral("-bsp1")},
        targetDir.toString(), prepared.excluded);
    if (ok) {
        removePlaceholders();
        leaveOutRedirectedLinks();
    }
    m_extraction = nullptr;
    return ok;
}

bool SevenZipArchiver::prepareExtraction(const Path& archive, const Paths& items)
{
    m_prepared.reset();
    const QStringList names = listNames(items, Path::archiveRoot(archive));
    ArchiveItems records;
    // Refused before the listing run, so that nothing runs for such a name.
    if (!namesFitListFile(names) || !namesAreText(names) || !readRecords(archive, records))
        return false;
    // Asking for a folder extracts everything below it, the entries that the
    // listing drops included; those are excluded by name. An archiver that
    // follows a link while it extracts would write the entries below it
    // wherever the link points, and one asked for a folder writes the names
    // that climb out of it below it under a name of its own making. Found in
    // the archive's own records, so that no archiver version is trusted with
    // them.
    const QStringList excluded = ArchiveListingParser::unsafePaths(records);
    if (!learnPassword(archive, names, records))
        return false;
    m_prepared = PreparedExtraction{archive, items, names, excluded, records};
    return true;
}

bool SevenZipArchiver::learnPassword(const Path& archive, const QStringList& names, const ArchiveItems& records)
{
    // Nobody to ask, or a password to answer with: the extraction goes as it
    // always went.
    if (!m_callback || !m_password.isEmpty() || !CoreObjects::archiveManager()->getPassword(archive).isEmpty())
        return true;
    const QSet<QString> named(names.cbegin(), names.cend());
    const auto covered = [&named](const QString& path) {
        if (named.contains(path))
            return true;
        for (qsizetype slash = path.indexOf(Path::separator()); slash >= 0;
             slash = path.indexOf(Path::separator(), slash + 1)) {
            if (named.contains(path.first(slash + 1)))
                return true;
        }
        return false;
    };
    // The smallest with content: an empty entry has nothing to check the
    // password against, and a zip's one-byte check lets a wrong one through
    // now and then.
    const auto order = [](const ArchiveItem& item) { return std::pair(item.size == 0, item.size); };
    const ArchiveItem* smallest = nullptr;
    for (const ArchiveItem& record : records) {
        if (record.encryption == ArchiveItem::Encryption::None || record.path.endsWith(Path::separator())
            || !ArchiveListingParser::isSafePath(record.path) || !covered(record.path))
            continue;
        if (!smallest || order(record) < order(*smallest))
            smallest = &record;
    }
    return !smallest || runTest(archive, {Path::archiveRoot(archive).child(RelativePath(smallest->path))}, false);
}

bool SevenZipArchiver::askAgainAfterWrongPassword(const Path& archive)
{
    // 7-Zip's words for a password that opens neither the data nor the
    // names; the archive's own name, which it quotes, does not count.
    if (m_status.code != Result::ArchiverFailed || m_password.isEmpty() || !m_callback
        || !QString(m_status.detail).remove(archive.toString()).contains(QLatin1String("Wrong password")))
        return false;
    if (!m_callback->passwordRefused(archive))
        return false;
    m_password.clear();
    m_passwordRefused = true;
    return true;
}

bool SevenZipArchiver::readRecords(const Path& archive, ArchiveItems& records)
{
    bool ok = readRecordsOnce(archive, records);
    while (!ok && askAgainAfterWrongPassword(archive))
        ok = readRecordsOnce(archive, records);
    return ok;
}

bool SevenZipArchiver::readRecordsOnce(const Path& archive, ArchiveItems& records)
{
    QProcess process;
    if (!startProcess(process, QStringLiteral("l"), archive, {QStringLiteral("-slt"), QStringLiteral("-spd")}))
        return false;
    ArchiveListingParser::TechnicalReader reader;
    bool ok = true;
    gatherListing(archive, process, true, ok, &reader);
    if (!ok || !finalizeProcess(archive, process, false))
        return false;
    records = reader.takeItems();
    return true;
}

namespace {

// 7-Zip names a link that it does not write as "<why> : <name> : <where it
// leads>"; its other failures end with the name, or name nothing.
constexpr QStringView fieldSeparator = u" : ";

// The item that a line of the archiver's errors names as a link it left out,
// among the names of the extraction; empty for any other line. Names and
// targets may hold " : " themselves, so it is the longest name that fits.
QString refusedLinkName(QStringView line, const QSet<QStringView>& names)
{
    const qsizetype why = line.indexOf(fieldSeparator);
    if (why < 0 || !line.first(why).contains(u"link", Qt::CaseInsensitive))
        return QString();
    const QStringView rest = line.sliced(why + fieldSeparator.size());
    for (qsizetype at = rest.lastIndexOf(fieldSeparator); at > 0; at = rest.lastIndexOf(fieldSeparator, at - 1)) {
        if (names.contains(rest.first(at)))
            return rest.first(at).toString();
    }
    return QString();
}

// What stands where an extraction into `dir` writes `name`: 7-Zip leaves an
// empty file where it refuses a link.
enum class LeftInPlace { Nothing, EmptyFile, Other };

// The item of the extraction that a line of the archiver's errors names as
// one it could not make ("Cannot open output file : errno=36 : File name too
// long : ./name", "Cannot create folder : ..."), before any of its data was
// written; empty for any other line. A folder that only the records' paths
// imply counts as well.
QString unwrittenName(QStringView line, const QSet<QStringView>& names, const QSet<QStringView>& folders,
                      QString& why)
{
    if (!line.startsWith(u"Cannot open output file : ") && !line.startsWith(u"Cannot create folder : "))
        return QString();
    const qsizetype number = line.indexOf(u" : errno=");
    if (number < 0)
        return QString();
    const qsizetype reason = line.indexOf(fieldSeparator, number + fieldSeparator.size());
    if (reason < 0)
        return QString();
    const qsizetype name = line.indexOf(fieldSeparator, reason + fieldSeparator.size());
    if (name < 0)
        return QString();
    QStringView path = line.sliced(name + fieldSeparator.size());
    if (path.startsWith(u"./"))
        path = path.sliced(2);
    while (path.endsWith(Path::separator()))
        path.chop(1);
    if (!names.contains(path) && !folders.contains(path))
        return QString();
    // The system's words, as the program's other failures give them.
    const qsizetype text = reason + fieldSeparator.size();
    why = FileNameCodec::displayText(path.toString()) + QStringLiteral(": ") + line.sliced(text, name - text).toString()
        + QLatin1Char('.');
    return path.toString();
}

LeftInPlace leftInPlace(const Path& dir, const QString& name)
{
    bool reached = false;
    const PathInfo info = ArchiveUtils::extractedItem(dir, RelativePath(name), reached);
    if (info.isNull())
        return LeftInPlace::Nothing;
    return reached && (info.mode & 0xF000) == 0x8000 && info.size == 0 ? LeftInPlace::EmptyFile : LeftInPlace::Other;
}

}

// The archiver refuses links for more than one reason (leading out of their
// folder, leading through another link), so its words are not relied on
// beyond speaking of a link: a line counts when it names an item of this
// extraction where nothing but the empty file left for a refused link stands.
bool SevenZipArchiver::takeRefusedLinks(const QByteArray& errors)
{
    QSet<QStringView> names;
    QSet<QStringView> folders;
    for (const ArchiveItem& record : m_extraction->records) {
        if (!ArchiveListingParser::isSafePath(record.path))
            continue;
        QStringView path(record.path);
        if (path.endsWith(Path::separator())) {
            path.chop(1);
            folders.insert(path);
        } else {
            names.insert(path);
        }
        // The folders above it, which the archiver makes on its way.
        for (qsizetype slash = path.lastIndexOf(Path::separator()); slash > 0;
             slash = path.lastIndexOf(Path::separator(), slash - 1))
            folders.insert(path.first(slash));
    }
    RefusedLinks refused;
    UnwrittenItems unwritten;
    QSet<QString> taken;
    for (const QByteArray& rawLine : errors.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        const QString reason = QString::fromUtf8(line.startsWith("ERROR: ") ? line.sliced(7) : line);
        QString path = refusedLinkName(reason, names);
        const bool link = !path.isEmpty();
        QString why = reason;
        if (!link)
            path = unwrittenName(reason, names, folders, why);
        if (path.isEmpty() || (link && leftInPlace(m_extraction->targetDir, path) == LeftInPlace::Other))
            return false;
        // Shown once, however often the archiver names it.
        if (!taken.contains(path)) {
            taken.insert(path);
            (link ? refused : unwritten).append({path, why});
        }
    }
    if (refused.isEmpty() && unwritten.isEmpty())
        return false;
    m_refusedLinks = refused;
    m_unwritten = unwritten;
    return true;
}

void SevenZipArchiver::removePlaceholders()
{
    for (const RefusedLink& link : std::as_const(m_refusedLinks)) {
        if (leftInPlace(m_extraction->targetDir, link.path) == LeftInPlace::EmptyFile)
            FileSystem::removeFile(m_extraction->targetDir.child(RelativePath(link.path)));
    }
}

void SevenZipArchiver::leaveOutRedirectedLinks()
{
    const Path& dir = m_extraction->targetDir;
    // The archiver's working folder, as it names it.
    const QString base = QFileInfo(dir.toString()).canonicalFilePath() + Path::separator();
    for (const ArchiveItem& record : m_extraction->records) {
        if ((ArchiveUtils::modeFromAttributes(record.attributes) & 0xF000) != 0xA000
            || !ArchiveListingParser::isSafePath(record.path))
            continue;
        bool reached = false;
        const PathInfo info = ArchiveUtils::extractedItem(dir, RelativePath(record.path), reached);
        const QString target = reached && info.isSymLink() ? FileSystem::linkTarget(info) : QString();
        if (base.size() < 2 || !target.startsWith(base) || !FileSystem::removeFile(info.path))
            continue;
        m_refusedLinks.append({record.path,
            QCoreApplication::translate("QObject", "Link to an absolute path was left out : %1 : %2")
                .arg(FileNameCodec::displayText(record.path),
                     FileNameCodec::displayText(target.sliced(base.size() - 1)))});
    }
}

Result SevenZipArchiver::refusedLinksStatus() const
{
    QStringList reasons;
    for (const RefusedLink& link : m_refusedLinks + m_unwritten)
        reasons.append(link.reason);
    return Result(Result::ArchiverFailed, reasons.join(QStringLiteral("\n\n")));
}

bool SevenZipArchiver::testItems(const Path& archive, const Paths& items)
{
    return runTest(archive, items, true);
}

bool SevenZipArchiver::runTest(const Path& archive, const Paths& items, bool reportsProgress)
{
    if (items.isEmpty())
        return true;
    Run run;
    run.operation = Operation::Test;
    run.archive = archive;
    run.reportsProgress = reportsProgress;
    const QStringList names = listNames(items, Path::archiveRoot(archive));
    bool ok = runWithListFile(run, QStringLiteral("t"), names, {});
    while (!ok && askAgainAfterWrongPassword(archive))
        ok = runWithListFile(run, QStringLiteral("t"), names, {});
    return ok;
}

bool SevenZipArchiver::compressItems(
    const Path& archive, const Paths& items, const Path& baseDir, const CompressOptions& options)
{
    if (items.isEmpty())
        return true;

    const QString extension = archive.fileExtension().toLower();
    QStringList arguments;
    if (!options.password.isEmpty()) {
        // Other formats would silently be written without encryption.
        if (extension != u"7z" && extension != u"zip") {
            m_status = Result(Result::ArchiverFailed,
                QCoreApplication::translate("QObject", "Only 7z and zip archives can be protected by a password."));
            return false;
        }
        // The password itself is answered on standard input, never put on the command line.
        arguments << QStringLiteral("-p");
        if (extension == u"7z")
            arguments << (options.encryptHeaders ? QStringLiteral("-mhe=on") : QStringLiteral("-mhe=off"));
        else if (!options.zipEncryptionMethod.isEmpty())
            arguments << QStringLiteral("-mem=") + QString(options.zipEncryptionMethod).remove(QLatin1Char('-'));
    }
    arguments << QStringLiteral("-bsp1") << QStringLiteral("-bb") << QStringLiteral("-snl");
    if (baseDir.isNull())
        arguments << QStringLiteral("-spf2");

    Run run;
    run.operation = Operation::Compress;
    run.archive = archive;
    run.compressPassword = options.password;
    return changeArchive(archive, !FileSystem::exists(archive.toString()), [&] {
        return runWithListFile(run, QStringLiteral("a"), listNames(items, baseDir), arguments,
                               baseDir.isNull() ? QString() : baseDir.toString());
    });
}

bool SevenZipArchiver::moveItems(const Path& archive, const Paths& oldPaths, const Paths& newPaths)
{
    if (oldPaths.isEmpty())
        return true;
    if (!checkArchiveExists(archive))
        return false;

    QStringList names;
    for (int i = 0; i < oldPaths.size(); ++i) {
        names << oldPaths.at(i).relativeArchivePart().toString();
        names << newPaths.value(i).relativeArchivePart().toString();
    }
    Run run;
    run.operation = Operation::Rename;
    run.archive = archive;
    return changeArchive(archive, false, [&] {
        return runWithListFile(run, QStringLiteral("rn"), names, {QStringLiteral("-bsp1"), QStringLiteral("-bb")});
    });
}

bool SevenZipArchiver::deleteItems(const Path& archive, const Paths& items)
{
    if (items.isEmpty())
        return true;
    if (!checkArchiveExists(archive))
        return false;

    Run run;
    run.operation = Operation::Delete;
    run.archive = archive;
    return changeArchive(archive, false, [&] {
        return runWithListFile(run, QStringLiteral("d"), listNames(items, Path::archiveRoot(archive)),
                               {QStringLiteral("-spf"), QStringLiteral("-bsp1"), QStringLiteral("-bb")});
    });
}

bool SevenZipArchiver::runWithListFile(Run& run, const QString& command, const QStringList& names,
    const QStringList& arguments, const QString& workDir, const QStringList& excluded)
{
    if (!namesAreText(names + excluded))
        return false;
    const QString listName = listFileName(names);
    if (listName.isEmpty())
        return false;
    TemporaryFile listFile(listName);
    if (!fillListFile(listFile, names))
        return false;

    // -spd: every listed name is taken literally, never as a wildcard.
    QStringList all = arguments + QStringList{QStringLiteral("-spd")};
    std::unique_ptr<TemporaryFile> excludeFile;
    if (!excluded.isEmpty()) {
        const QString excludeName = listFileName(excluded);
        if (excludeName.isEmpty())
            return false;
        excludeFile = std::make_unique<TemporaryFile>(excludeName);
        if (!fillListFile(*excludeFile, excluded))
            return false;
        all << QStringLiteral("-x@") + excludeFile->fileName();
    }
    all << QLatin1Char('@') + listFile.fileName();

    QProcess process;
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    if (!startProcess(process, command, run.archive, all))
        return false;
    return runOutputLoop(run, process);
}

// --- Running the program ---

bool SevenZipArchiver::startProcess(
    QProcess& process, const QString& command, const Path& archive, const QStringList& extraArguments)
{
    const QString program = this->program();
    QStringList arguments{command, fileToRun(archive).toString()};
    // 7-Zip opens a Debian package as the compressed data member inside it,
    // a stream without a name; told the outer format, it reads the members.
    if (archive.fileExtension().compare(QLatin1String("deb"), Qt::CaseInsensitive) == 0)
        arguments << QStringLiteral("-tar");
    arguments += extraArguments;
    if (!namesAreText(arguments + QStringList{process.workingDirectory()}))
        return false;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadWrite);
    if (process.waitForStarted(startTimeoutMs))
        return true;

    // No password is ever part of the arguments, so they can be logged as they are.
    Logger::warning(QStringLiteral("Archiver failed to start."));
    Logger::warning(QStringLiteral("Error code: %1").arg(int(process.error())));
    Logger::warning(QStringLiteral("Error message: %1").arg(process.errorString()));
    Logger::warning(QStringLiteral("Program: %1").arg(program));
    Logger::warning(QStringLiteral("Arguments: %1").arg(arguments.join(QLatin1Char(' '))));
    m_status = Result(Result::ArchiverFailedToStart);
    return false;
}

QStringList SevenZipArchiver::listNames(const Paths& paths, const Path& base) const
{
    QStringList names;
    names.reserve(paths.size());
    for (const Path& path : paths)
        names << (base.isNull() ? path.asString() : path.relativePath(base).asString());
    return names;
}

bool SevenZipArchiver::namesAreText(const QStringList& texts)
{
    const QString raw = nameWithRawBytes(texts);
    if (raw.isNull())
        return true;
    m_status = rawNameStatus(raw);
    return false;
}

// One line is one name: a name with a line break would turn into two names.
bool SevenZipArchiver::namesFitListFile(const QStringList& names)
{
    for (const QString& name : names) {
        if (hasLineBreak(name)) {
            m_status = Result(Result::ArchiverFailed,
                QCoreApplication::translate(
                    "QObject", "Names that contain a line break cannot be passed to the archiver.\n\nName: %1")
                    .arg(FileNameCodec::displayText(name)));
            return false;
        }
    }
    return true;
}

QString SevenZipArchiver::listFileName(const QStringList& names)
{
    if (!namesFitListFile(names))
        return QString();
    const Path folder = CorePreferences::temporaryDir();
    if (folder.isNull()) {
        m_status = Result(
            Result::ArchiverFailed, QCoreApplication::translate("QObject", "The temporary folder cannot be created."));
        return QString();
    }
    return folder.childFile(FileSystem::generateUniqueName(folder, QStringLiteral("archiver-paths-{}"))).toString();
}

bool SevenZipArchiver::fillListFile(QFile& file, const QStringList& names)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Reported, so that a failure never reads as the success of an earlier run.
        m_status = Result(Result::ArchiverFailed,
            QCoreApplication::translate("QObject", "The list of items for the archiver cannot be written.\n\nFile: %1")
                .arg(file.fileName()));
        return false;
    }
    // The archiver trims blanks from both ends of a line and then takes off
    // one pair of surrounding double quotes; a line in quotes therefore keeps
    // every blank and quote of the name.
    for (const QString& name : names)
        file.write('"' + name.toUtf8() + "\"\n");
    file.close();
    return true;
}

bool SevenZipArchiver::runOutputLoop(Run& run, QProcess& process)
{
    MarkerWindow window;
    bool progressStarted = run.operation != Operation::Extract;
    for (;;) {
        const WaitOutcome outcome = waitForReadyRead(process);
        if (outcome == WaitOutcome::Finished)
            return finalizeProcess(run.archive, process, run.reportsProgress);
        if (outcome == WaitOutcome::Aborted) {
            if (!handleAbort(process))
                return false;
            continue;
        }

        const QByteArray chunk = process.readAllStandardOutput();
        window.add(chunk);

        // Extraction prints the archive's properties first; its progress starts after them.
        if (!progressStarted)
            progressStarted = window.containsNew(typeMarker);
        else if (run.reportsProgress)
            handleProgress(chunk);

        if (!handleAbort(process))
            return false;
        if (run.operation == Operation::Extract && window.containsNew(replacePrompt))
            process.write("Y\n");
        if (window.containsNew(passwordPrompt) && !handlePassword(run.archive, process, run.compressPassword))
            return false;
    }
}

SevenZipArchiver::WaitOutcome SevenZipArchiver::waitForReadyRead(QProcess& process) const
{
    // Waited in slices, so an abort takes effect while the program is silent too.
    for (;;) {
        if (process.bytesAvailable() > 0 || process.waitForReadyRead(waitSliceMs))
            return WaitOutcome::Output;
        if (process.state() == QProcess::NotRunning)
            return process.bytesAvailable() > 0 ? WaitOutcome::Output : WaitOutcome::Finished;
        if (m_callback && m_callback->isAborted())
            return WaitOutcome::Aborted;
    }
}

void SevenZipArchiver::handleProgress(const QByteArray& chunk)
{
    const int percent = progressFromChunk(chunk);
    if (percent >= 0 && m_callback)
        m_callback->setProgress(percent);
}

bool SevenZipArchiver::handlePassword(const Path& archive, QProcess& process, const QByteArray& compressPassword)
{
    QByteArray masked = compressPassword;
    if (masked.isEmpty()) {
        // A remembered password that was just called wrong is not given again.
        if (m_password.isEmpty() && !m_passwordRefused)
            m_password = CoreObjects::archiveManager()->getPassword(archive);
        if (m_password.isEmpty() && m_callback) {
            m_passwordRefused = false;
            m_password = m_callback->getPassword(archive);
            if (m_password.isEmpty()) {
                m_status = Result(Result::CanceledByUser);
                process.write("\n");
                waitForEnd(process);
                return false;
            }
        }
        masked = m_password;
    }
    if (masked.isEmpty()) {
        // Nobody to ask: the archiver's own error decides the outcome.
        process.write("\n");
        return true;
    }
    QByteArray answer = PasswordMasking::deobfuscatePassword(masked);
    answer += '\n';
    process.write(answer);
    answer.fill('\0');
    return true;
}

bool SevenZipArchiver::handleAbort(QProcess& process)
{
    if (!m_callback || !m_callback->isAborted())
        return true;
    if (!abortProcess(process))
        return true;
    m_status = Result(Result::CanceledByUser);
    return false;
}

bool SevenZipArchiver::abortProcess(QProcess& process)
{
    process.kill();
    process.waitForFinished(killTimeoutMs);
    // A program that ended before it could be stopped has done its work (or
    // failed on its own): its outcome stands, and what it wrote stays. What
    // a stopped one wrote is in the work folder of its change, which the
    // change removes: it deleted nothing of the user's, and nothing of the
    // user's is deleted here.
    return !(process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit);
}

void SevenZipArchiver::waitForEnd(QProcess& process) const
{
    process.closeWriteChannel();
    process.waitForFinished(-1);
}

// 7-Zip answers a change to a missing archive by creating an empty one and
// reporting success.
bool SevenZipArchiver::checkArchiveExists(const Path& archive)
{
    if (FileSystem::isFile(fileToRun(archive).toString()))
        return true;
    m_status = Result(Result::PathDoesNotExist, archive.toFormattedPath());
    return false;
}

bool SevenZipArchiver::finalizeProcess(const Path& archive, QProcess& process, bool reportDone)
{
    if (m_callback && reportDone)
        m_callback->setProgress(100);
    process.waitForFinished(-1);
    if (process.exitStatus() == QProcess::CrashExit) {
        m_status = Result(Result::ArchiverFailed, QCoreApplication::translate("QObject", "Process crashed."));
        return false;
    }
    QByteArray error;
    bool succeeded = process.exitCode() == 0;
    if (!succeeded) {
        error = process.readAllStandardError().trimmed();
        succeeded = m_extraction && takeRefusedLinks(error);
    }
    if (succeeded) {
        // Stored again with the archive's new size and time, so a changed archive keeps its password.
        if (!m_password.isEmpty())
            CoreObjects::archiveManager()->setPassword(archive, m_password);
        m_status = Result(Result::Success);
        return true;
    }
    // The archiver names the file it ran on; the user knows the archive.
    if (isChanging(archive)) {
        error.replace(FileNameCodec::encode(m_change->workFile().toString()),
                      FileNameCodec::encode(archive.toString()));
    }
    const QByteArray separator = TextUtils::systemLineSeparator();
    error.replace(separator, separator + separator);
    m_status = Result(Result::ArchiverFailed, QString::fromUtf8(error));
    return false;
}

}
