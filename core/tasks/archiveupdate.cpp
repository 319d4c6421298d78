#include "core/tasks/archiveupdate.h"

#include "core/paths/filesystem.h"
#include "core/paths/logger.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/coreobjects.h"

#include <QRandomGenerator>
#include <QSet>

namespace OB {

namespace {

QString topName(const QString& entryPath)
{
    return entryPath.section(Path::separator(), 0, 0);
}

// Never aborts: what undoes a step, or ends an update whose new entries are
// in place, runs to its end also when the task is being aborted. Progress and
// password questions go where they went before.
class ClosingCallback : public ArchiverCallback
{
public:
    explicit ClosingCallback(SevenZipArchiver& archiver)
        : m_archiver(archiver)
        , m_inner(archiver.callback())
    {
        m_archiver.setCallback(this);
    }
    ~ClosingCallback() override { m_archiver.setCallback(m_inner); }

    void setProgress(int percent) override
    {
        if (m_inner)
            m_inner->setProgress(percent);
    }
    QByteArray getPassword(const Path& archive) override
    {
        return m_inner ? m_inner->getPassword(archive) : QByteArray();
    }
    bool passwordRefused(const Path& archive) override
    {
        return m_inner && m_inner->passwordRefused(archive);
    }

private:
    SevenZipArchiver& m_archiver;
    ArchiverCallback* m_inner;
};

}

ArchiveUpdate::ArchiveUpdate(SevenZipArchiver& archiver, const Path& archiveFile)
    : m_archiver(archiver)
    , m_archiveFile(archiveFile)
    , m_root(Path::archiveRoot(archiveFile))
{
}

bool ArchiveUpdate::begin()
{
    m_existed = FileSystem::exists(m_archiver.fileToRun(m_archiveFile).toString());
    if (m_existed) {
        m_entries = m_archiver.loadArchiveItems(m_archiveFile);
        const Result status = m_archiver.status();
        if (!status.isOk() && !status.isWarning())
            return false;
    }
    QSet<QString> taken;
    for (const ArchiveItem& entry : std::as_const(m_entries))
        taken.insert(topName(entry.path));
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    QString name;
    do {
        name = QStringLiteral(".ombrix-temp-%1").arg(random.bounded(1000000u), 6, 10, QLatin1Char('0'));
    } while (taken.contains(name));
    m_asideDir = m_root.childDir(name);
    return true;
}

bool ArchiveUpdate::encryptLikeArchive(CompressOptions& options)
{
    if (!options.password.isEmpty())
        return true;
    const bool namesEncrypted = m_archiver.listingNeededPassword();
    const ArchiveItem* smallest = nullptr;
    bool aes = false;
    for (const ArchiveItem& entry : std::as_const(m_entries)) {
        if (entry.encryption == ArchiveItem::Encryption::None || entry.path.endsWith(Path::separator()))
            continue;
        aes = aes || entry.encryption == ArchiveItem::Encryption::Aes;
        if (!smallest || entry.size < smallest->size)
            smallest = &entry;
    }
    if (!namesEncrypted && !smallest)
        return true;

    if (m_archiver.password().isEmpty()) {
        // A remembered password opened this very archive file before.
        const QByteArray remembered = CoreObjects::archiveManager()->getPassword(m_archiveFile);
        if (!remembered.isEmpty())
            m_archiver.setPassword(remembered);
        else if (smallest && !m_archiver.testItems(m_archiveFile, {m_root.child(RelativePath(smallest->path))}))
            return false;
    }
    options.password = m_archiver.password();
    const QString extension = m_archiveFile.fileExtension().toLower();
    if (extension == u"7z")
        options.encryptHeaders = namesEncrypted;
    else if (extension == u"zip")
        options.zipEncryptionMethod = aes ? QStringLiteral("AES-256") : QString();
    return true;
}

Path ArchiveUpdate::aside(const Path& path, const QString& part) const
{
    return path.rebased(m_root, m_asideDir.childDir(part));
}

bool ArchiveUpdate::rename(const Paths& from, const Paths& to)
{
    return m_archiver.moveItems(m_archiveFile, from, to);
}

bool ArchiveUpdate::setAside(const Paths& replaced, const QStringList& inTheWay)
{
    m_replaced = replaced;
    Paths from;
    Paths to;
    // The replaced entries come first: the first pair that matches an entry
    // decides where it goes, also for one that lies in an entry in the way.
    for (const Path& entry : replaced) {
        from.append(entry);
        to.append(aside(entry, QStringLiteral("r")));
    }
    QSet<QString> present;
    for (const ArchiveItem& entry : std::as_const(m_entries))
        present.insert(topName(entry.path));
    for (const Path& entry : replaced)
        present.remove(entry.relativeArchivePart().toString());
    for (const QString& name : inTheWay) {
        const Path place = m_root.childDir(name);
        if (m_inTheWay.contains(place))
            continue;
        m_inTheWay.append(place);
        if (present.contains(name)) {
            m_inTheWayKept.append(place);
            from.append(place);
            to.append(aside(place, QStringLiteral("k")));
        }
    }
    if (from.isEmpty())
        return true;
    if (!rename(from, to)) {
        m_inTheWayKept.clear();
        return false;
    }
    m_asideUsed = true;
    return true;
}

// Pairs that move what was stored in the places in the way into the set-aside
// folder and bring back what stood there before.
void ArchiveUpdate::clearTheWay(Paths& from, Paths& to) const
{
    for (const Path& place : m_inTheWay) {
        from.append(place);
        to.append(aside(place, QStringLiteral("n")));
    }
    for (const Path& place : m_inTheWayKept) {
        from.append(aside(place, QStringLiteral("k")));
        to.append(place);
    }
}

bool ArchiveUpdate::putInPlace(const Paths& stored, const Paths& targets)
{
    Paths from = stored;
    Paths to = targets;
    clearTheWay(from, to);
    if (!rename(from, to))
        return false;
    m_asideUsed = m_asideUsed || !m_inTheWay.isEmpty();
    m_inTheWay.clear();
    m_inTheWayKept.clear();
    return true;
}

bool ArchiveUpdate::moveInto(const Paths& sources, const Paths& targets, const Paths& replaced)
{
    m_replaced = replaced;
    Paths from = sources;
    Paths to = targets;
    for (const Path& entry : replaced) {
        from.append(entry);
        to.append(aside(entry, QStringLiteral("r")));
    }
    if (!rename(from, to))
        return false;
    m_asideUsed = !replaced.isEmpty();
    return true;
}

bool ArchiveUpdate::finish(const Paths& alsoDelete)
{
    const ClosingCallback closing(m_archiver);
    Paths items = alsoDelete;
    if (m_asideUsed)
        items.append(m_asideDir);
    if (items.isEmpty() || !m_archiver.deleteItems(m_archiveFile, items))
        return items.isEmpty();
    m_asideUsed = false;
    m_replaced.clear();
    return true;
}

void ArchiveUpdate::rollBack(const Paths& added)
{
    // The change under way is dropped whole: the archive never saw these steps.
    if (m_archiver.isChanging(m_archiveFile)) {
        m_asideUsed = false;
        return;
    }
    const ClosingCallback closing(m_archiver);
    auto warn = [this](const char* what) {
        Logger::warning(QStringLiteral("%1: %2 (%3)")
                            .arg(QLatin1String(what), m_archiveFile.toString(), m_archiver.status().errorMessage()));
    };

    if (!m_existed) {
        // Everything in it is what this update added.
        FileSystem::forceDeleteFile(m_archiveFile.toString());
        return;
    }
    if (!added.isEmpty() && !m_archiver.deleteItems(m_archiveFile, added))
        warn("Added entries stay in the archive");
    Paths from;
    Paths to;
    // Whatever the failed step stored in the places in the way goes with the
    // set-aside folder.
    clearTheWay(from, to);
    if (m_asideUsed) {
        for (const Path& entry : std::as_const(m_replaced)) {
            from.append(aside(entry, QStringLiteral("r")));
            to.append(entry);
        }
    }
    // The set-aside folder is deleted only once nothing of the old entries is in it.
    if (!from.isEmpty()) {
        if (!rename(from, to))
            warn("Entries stay set aside in the archive");
        else if (!m_archiver.deleteItems(m_archiveFile, {m_asideDir}))
            warn("Added entries stay in the archive");
    }
    m_asideUsed = false;
}

}
