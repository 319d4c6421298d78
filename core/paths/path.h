#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

namespace OB {

class RelativePath;

// An immutable location: a local file or folder, an archive file, the root
// folder of an archive, or an item inside an archive. A path is one shared
// pointer to the last node of a chain of immutable nodes, so copying it is one
// atomic increment and derived paths share all their ancestors.
class Path
{
public:
    struct PathData;

    Path() = default;
    explicit Path(const QString& text);
    explicit Path(const std::shared_ptr<const PathData>& node);

    static QChar separator() { return QLatin1Char('/'); }
    static QChar nativeSeparator() { return QLatin1Char('/'); }
    static const QString& uncRoot();
    static QChar tilda() { return QLatin1Char('~'); }
    static bool isAbsolutePath(const QString& text);

    static Path fromString(QString text, bool isDir);
    static Path fromString(const QString& text);
    static Path root();
    static Path archiveRoot(const Path& archiveFile);

    bool isNull() const { return !m_node; }
    bool isDir() const;
    bool isFile() const;
    QString name() const;
    Path parent() const;
    int depth() const;
    bool isRoot() const;
    bool isDrive() const { return isRoot(); }
    bool hasParent() const;
    bool isArchived() const;
    bool isArchiveRoot() const;
    bool isUncPath() const;
    bool isUncHost() const;
    bool isUncShare() const;
    bool isNetworkPath() const;
    bool isChildOf(const Path& folder) const;

    QString fileExtension() const;
    QString baseName() const;

    QString serializeToString(QChar separator, bool trailingSeparator) const;
    QString toString() const { return serializeToString(separator(), false); }
    QString asString() const { return serializeToString(separator(), true); }
    QString toNativePath() const { return serializeToString(nativeSeparator(), false); }
    QString toFormattedPath() const { return serializeToString(nativeSeparator(), true); }

    Path child(const QString& name, bool isDir) const;
    Path childDir(const QString& name) const { return child(name, true); }
    Path childFile(const QString& name) const { return child(name, false); }
    Path child(const RelativePath& rel) const;
    Path renamed(const QString& name) const;
    Path archiveRoot() const;
    Path archiveFile() const;
    RelativePath relativeArchivePart() const;
    RelativePath relativePath(const Path& base) const;
    Path rebased(const Path& oldBase, const Path& newBase) const;
    QStringList parts() const;
    Path drive() const;

    const PathData* node() const { return m_node.get(); }

    friend bool operator==(const Path& a, const Path& b);
    friend bool operator!=(const Path& a, const Path& b) { return !(a == b); }

private:
    std::shared_ptr<const PathData> m_node;
};

struct Path::PathData
{
    // Lets go of the chain above one node after another, never by recursion,
    // so that a path of any depth is released on a small stack.
    ~PathData();

    Path parent;
    QString name;
    bool isDir = false;
    bool isArchived = false;
    bool isUnc = false;
    bool isNetwork = false;
    qint32 depth = 0;

    // Node-by-node identity: names, the folder, archive and network flags and
    // the depth; the UNC flag does not count.
    static bool equals(const PathData* a, const PathData* b);
};

size_t qHash(const Path& path, size_t seed = 0);

class Paths : public QList<Path>
{
public:
    using QList<Path>::QList;
    Paths() = default;
    Paths(const QList<Path>& other) : QList<Path>(other) {}
    Paths(QList<Path>&& other) : QList<Path>(std::move(other)) {}
};

// Names below some base, outermost first, and whether the last one is a folder.
class RelativePath
{
public:
    RelativePath() = default;
    RelativePath(const QStringList& parts, bool isDir);
    explicit RelativePath(const QString& text);

    bool isNull() const { return m_parts.isEmpty(); }
    bool isDir() const { return m_isDir; }
    bool isFile() const { return !m_parts.isEmpty() && !m_isDir; }
    const QStringList& parts() const { return m_parts; }
    QString toString() const;
    QString toNativePath() const;
    QString asString() const;
    RelativePath child(const RelativePath& other) const;

    friend bool operator==(const RelativePath& a, const RelativePath& b)
    {
        return a.m_isDir == b.m_isDir && a.m_parts == b.m_parts;
    }
    friend bool operator!=(const RelativePath& a, const RelativePath& b) { return !(a == b); }

private:
    QStringList m_parts;
    bool m_isDir = false;
};

}

// A shared pointer, or a list and a flag: safe to move with memcpy, which
// keeps growing lists of paths cheap.
Q_DECLARE_TYPEINFO(OB::Path, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(OB::RelativePath, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(OB::Path)
Q_DECLARE_METATYPE(OB::Paths)
Q_DECLARE_METATYPE(OB::RelativePath)
