/*
 * Turns the stored mode of a PathInfo into permission text, and finds the owner, group or text
 * that a whole list shares. Permissions come from the PathInfo as given, whereas owners are read
 * from disk with lstat and looked up by id. Both comparisons take the first item as reference and
 * stop at a mismatch.
 */
#include "core/paths/attributeutils.h"

#include "core/paths/filenamecodec.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

namespace OB {

namespace {

// The name of a user or group id through the reentrant lookups (this runs on
// worker threads); an id without an entry shows as its number.
template <class Entry, class Id, class Lookup>
QString idName(Id id, Lookup lookup, int bufferSizeName, char* Entry::*nameField)
{
    const long hint = ::sysconf(bufferSizeName);
    std::vector<char> buffer(hint > 0 ? size_t(hint) : size_t(16384));
    Entry entry;
    Entry* result = nullptr;
    int rc;
    // ERANGE means the entry did not fit, so the buffer doubles, say 1024 to 2048, until it does.
    while ((rc = lookup(id, &entry, buffer.data(), buffer.size(), &result)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // An id without an entry is no error: rc is 0 and only the null result tells.
    if (rc != 0 || result == nullptr)
        return QString::number(id);
    // The name points into buffer, so it is copied before that goes.
    return QString::fromUtf8(result->*nameField);
}

QString userName(uid_t uid)
{
    return idName<struct passwd>(uid, ::getpwuid_r, _SC_GETPW_R_SIZE_MAX, &passwd::pw_name);
}

QString groupName(gid_t gid)
{
    return idName<struct group>(gid, ::getgrgid_r, _SC_GETGR_R_SIZE_MAX, &group::gr_name);
}

}

QString AttributeUtils::attributesText(const PathInfo& info)
{
    // In output order: mode 0750 on a folder gives drwxr-x---.
    static const struct {
        quint16 bit;
        char letter;
    } bits[] = {{0400, 'r'}, {0200, 'w'}, {0100, 'x'}, {040, 'r'}, {020, 'w'},
                {010, 'x'},  {04, 'r'},   {02, 'w'},   {01, 'x'}};
    QString text;
    text.reserve(10);
    text += info.path.isDir() ? QLatin1Char('d') : QLatin1Char('-');
    for (const auto& b : bits)
        text += (info.mode & b.bit) ? QLatin1Char(b.letter) : QLatin1Char('-');
    return text;
}

void AttributeUtils::commonOwnerAndGroup(const PathInfos& infos, QString& owner, QString& group)
{
    // An empty list leaves owner and group as the caller passed them.
    bool first = true;
    for (const PathInfo& info : infos) {
        struct stat st;
        // For a symbolic link, lstat gives the link's own owner, not its target's.
        if (::lstat(FileNameCodec::encode(info.path.toString()).constData(), &st) != 0) {
            owner.clear();
            group.clear();
            return;
        }
        const QString user = userName(st.st_uid);
        const QString grp = groupName(st.st_gid);
        if (first) {
            owner = user;
            group = grp;
            first = false;
        } else if (user != owner || grp != group) {
            owner.clear();
            group.clear();
            return;
        }
    }
}

QString AttributeUtils::commonAttributes(const PathInfos& infos)
{
    if (infos.isEmpty())
        return QString();
    const QString first = attributesText(infos.first());
    for (const PathInfo& info : infos) {
        if (attributesText(info) != first)
            return QString();
    }
    return first;
}

}
