#include "core/paths/coreutils.h"

#include "core/paths/filenamecodec.h"
#include "core/services/corepreferences.h"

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
    while ((rc = lookup(id, &entry, buffer.data(), buffer.size(), &result)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (rc != 0 || result == nullptr)
        return QString::number(id);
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

void CoreUtils::commonOwnerAndGroup(const PathInfos& infos, QString& owner, QString& group)
{
    bool first = true;
    for (const PathInfo& info : infos) {
        struct stat st;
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

QString CoreUtils::commonAttributes(const PathInfos& infos)
{
    if (infos.isEmpty())
        return QString();
    const QString first = CorePreferences::formatAttributesLong(infos.first());
    for (const PathInfo& info : infos) {
        if (CorePreferences::formatAttributesLong(info) != first)
            return QString();
    }
    return first;
}

}
