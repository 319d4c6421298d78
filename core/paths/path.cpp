/*
 * Represents a path as a chain of shared nodes, each holding one name and a reference to its
 * parent. Copying a Path shares the chain, and a derived path adds nodes while reusing the
 * ancestors, so nodes must not change once they are built. Text is parsed into nodes by the
 * constructor and written back by serializeToString(). Archive contents hang below a folder node
 * that takes the place of the archive file's node, and RelativePath carries the names between a
 * base and an item when a path is moved to another base.
 */
#include "core/paths/path.h"

#include "core/paths/nameutils.h"

#include <QStorageInfo>

namespace OB {

namespace {

std::shared_ptr<const Path::PathData> makeNode(const Path& parent, const QString& name, bool isDir,
                                               bool isArchived, bool isUnc, qint32 depth)
{
    // make_shared puts the node and its reference count in one allocation.
    // The node itself is not const, so that its release may take its parent.
    auto node = std::make_shared<Path::PathData>();
    node->parent = parent;
    node->name = name;
    node->isDir = isDir;
    node->isArchived = isArchived;
    node->isUnc = isUnc;
    node->depth = depth;
    return node;
}

// One root node serves all paths parsed from text, so walks up two such chains meet at the same
// address.
const Path& rootPath()
{
    static const Path root(makeNode(Path(), QStringLiteral("/"), true, false, false, 1));
    return root;
}

}

// Releases the chain in a loop. Left to the members' own destructors, each level would nest
// another call, and a very deep path could exhaust the stack.
Path::PathData::~PathData()
{
    // While this node holds the only reference to the next one up, take that
    // one's parent before letting it go: its release then ends at once.
    std::shared_ptr<const PathData> next = std::move(parent.m_node);
    // A count above 1 means another path or node still holds this ancestor, so it and all above it
    // must be left intact.
    while (next && next.use_count() == 1) {
        std::shared_ptr<const PathData> above = std::move(const_cast<PathData&>(*next).parent.m_node);
        next = std::move(above);
    }
}

bool Path::PathData::equals(const PathData* a, const PathData* b)
{
    // The walk ends as soon as both sides reach the same node, so paths with shared ancestors are
    // compared just below the point where they join. Depths are compared in the first step, so
    // chains of different length fail there.
    while (a != b) {
        if (!a || !b)
            return false;
        if (a->depth != b->depth || a->isDir != b->isDir || a->isArchived != b->isArchived
            || a->isNetwork != b->isNetwork || a->name != b->name)
            return false;
        a = a->parent.node();
        b = b->parent.node();
    }
    return true;
}

bool operator==(const Path& a, const Path& b)
{
    return Path::PathData::equals(a.node(), b.node());
}

size_t qHash(const Path& path, size_t seed)
{
    // Mixes the same fields that identity compares; the UNC flag stays out.
    size_t h = seed;
    for (const Path::PathData* n = path.node(); n; n = n->parent.node())
        h = ::qHash(n->name, h) ^ (size_t(n->isDir) << 1 | size_t(n->isArchived) << 2) ^ size_t(n->depth) * 0x9e3779b9u;
    return h;
}

Path::Path(const QString& text)
{
    if (text.isEmpty())
        return;
    // A trailing separator is what makes the last name a folder. '/home/user' gives the root at
    // depth 1, the folder 'home' at 2 and the file 'user' at 3; '/' alone has no names and gives
    // the root itself.
    const bool isDir = text.endsWith(separator());
    // A UNC host and share hang below the root like any other names; only the
    // flag (and the text form) tells them apart.
    const bool isUnc = text.startsWith(uncRoot());
    const QStringList names = text.split(separator(), Qt::SkipEmptyParts);
    Path current = rootPath();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool last = i == names.size() - 1;
        current = Path(makeNode(current, names.at(i), last ? isDir : true, false, isUnc, qint32(i + 2)));
    }
    m_node = current.m_node;
}

Path::Path(const std::shared_ptr<const PathData>& node)
    : m_node(node)
{
}

const QString& Path::uncRoot()
{
    static const QString unc = QStringLiteral("//");
    return unc;
}

bool Path::isAbsolutePath(const QString& text)
{
    if (text.startsWith(uncRoot()))
        return true;
    return !text.isEmpty() && (text.at(0) == separator() || text.at(0) == tilda());
}

Path Path::fromString(QString text, bool isDir)
{
    if (text.isEmpty())
        return Path();
    // `isDir` overrides what the text says, by adding or cutting the trailing separator that the
    // constructor looks at. '/' taken as a file becomes empty and gives a null path.
    if (isDir) {
        if (!text.endsWith(separator()))
            text.append(separator());
    } else if (text.endsWith(separator())) {
        text.chop(1);
    }
    return Path(text);
}

Path Path::fromString(const QString& text)
{
    return Path(text);
}

Path Path::root()
{
    return rootPath();
}

Path Path::archiveRoot(const Path& archiveFile)
{
    const PathData* n = archiveFile.node();
    if (!n)
        return Path();
    // Same parent, name and depth as the file, but a folder with the archive flag. child() passes
    // that flag on, so all items built below it count as archived, while the differing flags keep
    // the root unequal to the file.
    return Path(makeNode(n->parent, n->name, true, true, n->isUnc, n->depth));
}

bool Path::isDir() const { return m_node && m_node->isDir; }

bool Path::isFile() const { return m_node && !m_node->isDir; }

QString Path::name() const { return m_node ? m_node->name : QString(); }

Path Path::parent() const { return m_node ? m_node->parent : Path(); }

int Path::depth() const { return m_node ? m_node->depth : 0; }

bool Path::isRoot() const { return m_node && m_node->parent.isNull(); }

// A UNC host answers false although parent() still returns the root node above it.
bool Path::hasParent() const
{
    return m_node && !m_node->parent.isNull() && !isUncHost();
}

bool Path::isArchived() const { return m_node && m_node->isArchived; }

// The topmost archived node: the root of an archive nested in another one has an archived parent
// and does not count.
bool Path::isArchiveRoot() const
{
    return m_node && m_node->isArchived && !m_node->parent.isNull() && !m_node->parent.isArchived();
}

bool Path::isUncPath() const { return m_node && m_node->isUnc; }

// '//host/share' is the root, the host at depth 2 and the share at depth 3.
bool Path::isUncHost() const { return m_node && m_node->isUnc && m_node->depth == 2; }

bool Path::isUncShare() const { return m_node && m_node->isUnc && m_node->depth == 3; }

bool Path::isNetworkPath() const { return m_node && m_node->isNetwork; }

bool Path::isChildOf(const Path& folder) const
{
    if (!m_node || !folder.isDir())
        return false;
    // Starts at the parent, so a folder is not its own child, and accepts a descendant at any
    // depth.
    for (const PathData* n = m_node->parent.node(); n; n = n->parent.node()) {
        if (PathData::equals(n, folder.node()))
            return true;
    }
    return false;
}

QString Path::fileExtension() const
{
    if (!m_node || m_node->isDir)
        return QString();
    const QString& n = m_node->name;
    const qsizetype dot = NameUtils::extensionDot(n);
    return dot < 0 ? QString() : n.mid(dot + 1);
}

QString Path::baseName() const
{
    if (!m_node)
        return QString();
    const QString& n = m_node->name;
    if (m_node->isDir)
        return n;
    const qsizetype dot = NameUtils::extensionDot(n);
    return dot < 0 ? n : n.left(dot);
}

QString Path::serializeToString(QChar sep, bool trailingSeparator) const
{
    if (!m_node)
        return QString();
    // The root's own name is the separator, so it is handled here and the loops below stop before
    // it.
    if (m_node->parent.isNull())
        return QString(sep);

    // Sum the length first, then fill from the end while walking up: one allocation.
    qsizetype length = 0;
    // Each name counts with the separator before it. For '//host/share' that is 5 + 6, plus 1 for
    // the second leading separator of a UNC path: 12.
    for (const PathData* n = m_node.get(); n->parent.node(); n = n->parent.node())
        length += n->name.size() + 1;
    const bool trailing = trailingSeparator && m_node->isDir;
    const bool unc = m_node->isUnc;
    length += (trailing ? 1 : 0) + (unc ? 1 : 0);

    QString text(length, Qt::Uninitialized);
    QChar* out = text.data() + length;
    if (trailing)
        *--out = sep;
    for (const PathData* n = m_node.get(); n->parent.node(); n = n->parent.node()) {
        out -= n->name.size();
        std::copy(n->name.constBegin(), n->name.constEnd(), out);
        *--out = sep;
    }
    if (unc)
        *--out = sep;
    return text;
}

// `name` becomes one component as it is, without being split at separators. The archive and UNC
// flags come from this path; below a null path the new node has no parent and depth 1.
Path Path::child(const QString& name, bool isDir) const
{
    if (!m_node)
        return Path(makeNode(Path(), name, isDir, false, false, 1));
    return Path(makeNode(*this, name, isDir, m_node->isArchived, m_node->isUnc, m_node->depth + 1));
}

Path Path::child(const RelativePath& rel) const
{
    Path p = *this;
    const QStringList& parts = rel.parts();
    // Parts before the last must be folders to have something below them; the last takes its kind
    // from `rel`. An empty `rel` returns this path unchanged.
    for (qsizetype i = 0; i < parts.size(); ++i)
        p = p.child(parts.at(i), i == parts.size() - 1 ? rel.isDir() : true);
    return p;
}

Path Path::renamed(const QString& name) const
{
    if (!m_node)
        return Path();
    return Path(makeNode(m_node->parent, name, m_node->isDir, m_node->isArchived, m_node->isUnc, m_node->depth));
}

Path Path::archiveRoot() const
{
    if (!isArchived())
        return Path();
    Path p = *this;
    // Climbs to the outermost archive, so for an item in a nested archive the result is the root
    // of the archive on disk.
    while (p.m_node->parent.isArchived())
        p = p.m_node->parent;
    return p;
}

Path Path::archiveFile() const
{
    const Path r = archiveRoot();
    if (r.isNull())
        return Path();
    const PathData* n = r.node();
    // Undoes archiveRoot(archiveFile): the same place in the tree, as a plain file again.
    return Path(makeNode(n->parent, n->name, false, false, n->isUnc, n->depth));
}

RelativePath Path::relativeArchivePart() const
{
    if (!isArchived())
        return RelativePath();
    return relativePath(archiveRoot());
}

RelativePath Path::relativePath(const Path& base) const
{
    QStringList names;
    const PathData* n = m_node.get();
    // Collects names upwards until `base` is met: '/a/b/c.txt' from '/a/' gives 'b/c.txt'. The
    // result is empty both when the path equals `base` and when it is not below it, so a caller
    // that must tell these apart needs another check.
    while (!PathData::equals(n, base.node())) {
        if (!n)
            return RelativePath();
        names.prepend(n->name);
        n = n->parent.node();
    }
    return RelativePath(names, isDir() && !names.isEmpty());
}

Path Path::rebased(const Path& oldBase, const Path& newBase) const
{
    // For a path outside `oldBase` the relative part is empty and the result is `newBase` itself.
    return newBase.child(relativePath(oldBase));
}

QStringList Path::parts() const
{
    QStringList list;
    if (!m_node)
        return list;
    list.reserve(m_node->depth);
    // The root contributes its name as well: '/a/b' gives '/', 'a', 'b'.
    for (const PathData* n = m_node.get(); n; n = n->parent.node())
        list.prepend(n->name);
    return list;
}

Path Path::drive() const
{
    if (!m_node)
        return Path();
    // Asks the system for the mount point that holds the path; an empty answer becomes a null
    // path.
    return fromString(QStorageInfo(toString()).rootPath(), true);
}

RelativePath::RelativePath(const QStringList& parts, bool isDir)
    : m_parts(parts)
    , m_isDir(isDir)
{
}

// Empty parts are skipped, so leading and doubled separators vanish: '/a//b/' gives 'a', 'b' and a
// folder.
RelativePath::RelativePath(const QString& text)
    : m_parts(text.split(Path::separator(), Qt::SkipEmptyParts))
    , m_isDir(text.endsWith(Path::separator()))
{
}

QString RelativePath::toString() const
{
    return m_parts.join(Path::separator());
}

QString RelativePath::toNativePath() const
{
    return m_parts.join(Path::nativeSeparator());
}

QString RelativePath::asString() const
{
    // The trailing separator keeps the folder flag in the text, where the text constructor finds
    // it again.
    return m_isDir ? toString() + Path::separator() : toString();
}

RelativePath RelativePath::child(const RelativePath& other) const
{
    // The kind of the result is that of `other`, whose last part ends the joined path.
    return RelativePath(m_parts + other.m_parts, other.m_isDir);
}

}
