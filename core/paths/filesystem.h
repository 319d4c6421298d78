#pragma once

#include "core/paths/errorcode.h"
#include "core/paths/pathinfo.h"

#include <QHashFunctions>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QDateTime;

namespace OB {

// The one place that asks and changes the local file system. Static functions
// only, no state; outcomes come back as values. Every function may be called
// from any thread. Path texts reach the system through FileNameCodec, so a
// name that is not UTF-8 names its own item and no other.
class FileSystem
{
public:
    FileSystem() = delete;

    // Only UnknownDrive and RootDrive arise on Linux; the others exist for
    // their names and for drive records.
    enum DriveType {
        UnknownDrive = 0,
        RootDrive = 1,
        RemovableDrive = 2,
        HardDrive = 3,
        ReadOnlyDrive = 4,
        NetworkDrive = 5,
        RamDrive = 6,
        CloudDrive = 7,
    };

    // Called after every chunk of a copy with the bytes done and in total;
    // returning false cancels the copy.
    using CopyProgress = std::function<bool(qint64 done, qint64 total)>;

    // Whether an item is at a path (links not followed). Only "no such item"
    // and "a part of the path is no folder" say that nothing is there; any
    // other failure (a folder above that may not be searched, an I/O error)
    // leaves it unknown.
    enum class Presence { Absent, Present, Unknown };

    // --- Queries on path texts ---------------------------------------------
    // The first four follow links; the status-based ones describe a link itself.
    static bool isDir(const QString& path);
    static bool isFile(const QString& path);
    static bool isWritable(const QString& path);
    static bool isReadable(const QString& path);
    // With `error`, the system's error number when it is Unknown.
    static Presence presence(const QString& path, int* error = nullptr);
    // Not known to be absent: a broken link exists, and so does an item that
    // cannot be looked at; a path too long to name is no item.
    static bool exists(const QString& path);
    // The longest name, in bytes, that the folder's file system holds; 255
    // when it does not tell.
    static qsizetype nameMax(const QString& folder);
    static QPair<qint64, qint64> pathStats(const QString& path); // (size, mtime); (0, 0) on failure
    static qint64 fileSize(const QString& path);
    // Both texts name one item (device and inode), as hard links, bind mounts
    // and other paths to the same folder do. Links are not followed.
    static bool isSameItem(const QString& a, const QString& b);
    // What tells one item from another: its device and inode (links not
    // followed). Two names of one identity are one item (hard links, bind
    // mounts); the identity is null when the item cannot be looked at.
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;

        bool isNull() const { return inode == 0; }
        friend bool operator==(const Identity& a, const Identity& b)
        {
            return a.device == b.device && a.inode == b.inode;
        }
        friend size_t qHash(const Identity& id, size_t seed = 0) { return qHashMulti(seed, id.device, id.inode); }
    };
    static Identity identity(const QString& path);
    // What tells whether an item is still as it was looked at: its kind,
    // size, identity and its modification and change times to the
    // nanosecond. A save within the same second, a time put back (which still
    // moves the change time) and a replacement all differ.
    struct Stamp
    {
        quint32 type = 0;  // the file type bits of st_mode
        qint64 size = -1;
        qint64 modifiedSeconds = 0;
        qint64 modifiedNanoseconds = 0;
        qint64 changedSeconds = 0;
        qint64 changedNanoseconds = 0;
        Identity identity;

        // Nothing could be looked at.
        bool isNull() const { return size < 0; }
        // Equal but for the change time, which also moves when another name
        // of the item comes or goes (a hard link).
        bool isSameContent(const Stamp& other) const
        {
            return type == other.type && size == other.size && modifiedSeconds == other.modifiedSeconds
                && modifiedNanoseconds == other.modifiedNanoseconds && identity == other.identity;
        }
        friend bool operator==(const Stamp& a, const Stamp& b)
        {
            return a.isSameContent(b) && a.changedSeconds == b.changedSeconds
                && a.changedNanoseconds == b.changedNanoseconds;
        }
    };
    // The item's stamp, of the item a link leads to when `followLinks`; null
    // when it cannot be looked at.
    static Stamp stamp(const QString& path, bool followLinks = false);
    static Stamp stamp(const Path& path) { return path.isNull() ? Stamp() : stamp(path.toString()); }
    // The path with every link in it followed, as the system resolves it;
    // empty when some part of it cannot be resolved.
    static QString resolvedPath(const QString& path);
    // The same for a path whose end need not exist yet: resolved up to the
    // nearest part that exists, the rest as it stands.
    static QString resolvedPathSoFar(const QString& path);
    // Whether the item at `item` (not followed) is the one at `from` or, when
    // `from` is a link, meets the way it leads (wayMeets()). A copy of the link
    // put in the place of such an item would lead to itself or to nothing.
    static bool leadsTo(const QString& from, const QString& item);
    // Whether the system, resolving `path` (every link in it and at its end
    // followed), meets the item at `item` (not followed): stops at it, passes
    // it, or, when it is a folder, ends inside it under any of its names
    // (by the resolved parents).
    static bool wayMeets(const QString& path, const QString& item);
    // Whether another volume, or another view of one (a bind mount), is
    // mounted on the folder; links are not followed.
    static bool isMountPoint(const QString& path);
    // The same for the entry `name` of the open folder `dirFd`.
    static bool isMountPointAt(int dirFd, const QByteArray& name);
    // The mount points at or below the folder, by their paths in the
    // system's table of mounts, against the folder's path with every link in
    // it resolved; none for a link.
    static QStringList mountPointsWithin(const QString& folder);
    // Why the folder cannot go as a whole without reaching into another
    // volume: one is mounted on it or, with `inside`, below it; empty when
    // none (and for anything but a folder).
    static QString mountedVolumeReason(const QString& folder, bool inside = true);
    // Whether the item is the folder or lies below it, by identity: the item's
    // path is resolved and each folder on its way up to "/" is compared with
    // the folder (followed when it is a link), so that links, bind mounts and
    // other names of the folder count as the folder.
    static bool isSameOrInside(const QString& item, const QString& folder);
    // The identities under which the folder's content can be met: the
    // folder's own first, then that of every mount that shows the folder or a
    // part of it (a bind mount of a sub-folder, another mount of a volume
    // mounted inside it), which a walk up from an item there never passes.
    // Read from the system's table of mounts.
    static QList<Identity> folderViews(const QString& folder);
    // Whether the item, or a folder on its way up to "/", has the identity of
    // one of the views, mount root or not: a folder that a mount shows
    // elsewhere is inside that view under either name. The item itself is
    // not followed when it is a link; the folders
    // above it are resolved, and for one that does not exist yet its nearest
    // existing folder counts.
    static bool isInsideViews(const QString& item, const QList<Identity>& views);
    static qint64 timestamp(const QString& path);
    static bool isDirEmpty(const QString& path);                // unreadable counts as empty
    // What tells whether the items below a folder are still as they were
    // looked at: a digest of the path (from the folder down) and stamp of
    // every item below it, links not followed and other volumes mounted
    // inside not entered. Any item added, removed, renamed or changed (its
    // change time is enough: an edit in place or through another name of the
    // file) gives another digest; the folder itself under another name gives
    // the same. Empty for anything but a real folder. `unlisted`, when
    // given, takes the first folder of the tree that cannot be listed: what
    // it holds is not known, and its digest cannot tell when it changes.
    static QByteArray treeStamp(const QString& folder, QString* unlisted = nullptr);
    static bool isValidName(const QString& name);
    // The system's words for why a call failed (an errno value), as a
    // sentence to follow a message: "File name too long.".
    static QString errorText(int error);
    static DriveType getDriveType(const QString& rootPath);
    static QString getDriveTypeName(DriveType type);

    // --- Queries on paths --------------------------------------------------
    static qint64 bytesAvailable(const Path& path);             // -1 when no volume is found
    static bool isExecutable(const Path& path);
    static bool isAppBundle(const Path& path);
    // The link's text as stored (relative or absolute); a null string on failure.
    static QString linkTarget(const PathInfo& info);
    // The link's target made absolute; empty when the item is not a link.
    static QString absoluteLinkTarget(const PathInfo& info);
    // A null info and Failed when nothing can be read; never Refused.
    static PathInfo getPathInfo(const Path& path, ErrorCode& code);
    static PathInfo getPathInfo(const Path& path);
    // The info with the item's stamp, both from one look; a null stamp with
    // a null info, and for a UNC host or share.
    static PathInfo getPathInfo(const Path& path, Stamp& stamp);
    static PathInfo getCaseCorrectPathInfo(const Path& parent, const QString& name);
    // For absolute texts (also "//host/share/..."); null for empty or relative ones.
    static PathInfo getPathInfoFromStr(const QString& text);

    // --- Listing -----------------------------------------------------------
    // The folder's entries, unsorted, without "." and "..". Links are not
    // followed for the mode; folders and links to folders have size 0.
    // Refused when access is denied, Failed for any other failure (also a
    // folder that does not exist); errno then tells why.
    static PathInfos getChildPathInfos(const Path& dir, ErrorCode* code = nullptr, int reserve = 0);
    // The same, with the stamp of each entry (as stamp() gives it, null for
    // one that could not be looked at) at its place in `stamps`, taken by the
    // same look: a walk that keeps the stamps saves a call per item.
    static PathInfos getChildPathInfos(const Path& dir, QList<Stamp>& stamps, ErrorCode* code = nullptr);
    // The same entries and paths with only their kind: size, time and
    // permissions are 0. Where the folder tells the kind of an entry, no
    // status call is made for it; a walk that only needs to know what to
    // enter (deleting a tree) saves one call per item.
    static PathInfos getChildPathKinds(const Path& dir, ErrorCode* code = nullptr, int reserve = 0);
    // The folder's own info first, then its entries. Refused when the folder
    // cannot be read, Failed when it does not exist; a listing that fails after
    // the folder's own info was read leaves that info alone in the list.
    static PathInfos loadUnsortedDirContents(const Path& dir, ErrorCode& code, int reserve = 0);

    // --- Copying and moving ------------------------------------------------
    // The folder that copies go into, opened by the first copy and kept for
    // the next ones: each copy reaches its target's name through the open
    // folder, with no walk along the folder's path and no second look at how
    // the folder keeps partial files. A caller that copies many files keeps
    // one and hands it to each copy; a copy into another folder opens that
    // one in its place. It holds the folder open (a volume cannot be
    // unmounted meanwhile): close it when the copying ends.
    class TargetFolder
    {
    public:
        TargetFolder() = default;
        TargetFolder(TargetFolder&& other) noexcept;
        TargetFolder& operator=(TargetFolder&& other) noexcept;
        TargetFolder(const TargetFolder&) = delete;
        TargetFolder& operator=(const TargetFolder&) = delete;
        ~TargetFolder();

        // Opens the folder at `path`. With `parent` open on the folder that
        // holds it, through that one and never through a link: the folder
        // found there now, whatever the path names later. Otherwise by its
        // path, links followed, as a folder the user chose. False (errno
        // telling why) when it is no folder or cannot be reached.
        bool open(const Path& path, const TargetFolder* parent = nullptr);
        void close();
        bool isOpen() const { return m_fd >= 0; }
        const Path& path() const { return m_path; }
        // Whether the path still names the folder it held when opened (links
        // not followed): false once it was moved away, or another item (a
        // link to elsewhere) took its name.
        bool isAtPath() const;
        // Where the system finds the folder now; empty when it does not
        // tell or the folder is gone.
        QString currentPath() const;

    private:
        friend class FileSystem;
        Path m_path;
        int m_fd = -1;
        // The folder's file system makes no unnamed files.
        bool m_unnamedRefused = false;
        // The system names an unnamed file only through /proc.
        bool m_namedThroughProc = false;
        // The LeftoverJournal's pattern of temporary names for the folder;
        // empty until a copy needs one.
        QString m_pattern;
        // The longest name the folder's file system holds, in bytes; 0
        // when it does not tell.
        long m_nameMax = 0;
    };
    // Copies a regular file (links followed) with progress and cancel. The
    // times (to the nanosecond) and mode go with the data. Outcomes: Success,
    // Canceled, Refused (the target cannot be created or replaced), TargetExists (overwrite was
    // off, or an item came to the target's name while copying), Failed
    // (anything else, also a source that is not a regular file).
    // Only a complete copy stands under the target's name: a new file is
    // written as an unnamed file of the target's folder that is given the
    // name at the end, which never replaces an item that came meanwhile.
    // With `folder`, the copy goes into the folder it holds when that was
    // opened for the target's folder path; else that one is opened there.
    // Where the file system has no unnamed files, and for a file that
    // replaces one, the data goes to a temporary file in the target's folder,
    // under a name of the LeftoverJournal's file pattern, that takes the name
    // at the end (never over an item that came meanwhile, unless
    // `overwrite`). A failed or canceled copy leaves no new file behind and
    // the old target untouched. The source is read to its end, whatever size
    // its status tells (pseudo files), and its holes stay holes. After Refused
    // or Failed, errno tells why.
    // The target's name is looked at before any data is copied, unless
    // `seenFree` (not with `overwrite`): the caller found it free a moment
    // ago, as a plan of many files does, and an item there since is found
    // only when the whole copy is to take the name.
    // With `overwrite` and the stamp an answer `covered`, the old item is
    // replaced only while it still has that stamp once the data is in: it is
    // looked at just before the copy takes its name, and where the file
    // system can swap two names, once more when it is set aside by the swap,
    // where no path leads to it any more (by its content: the swap moves its
    // change time). Else it keeps its name, the copy goes, and the outcome
    // is TargetExists.
    static ErrorCode copyFile(const Path& source, const Path& target, bool overwrite,
                              const CopyProgress& progress, TargetFolder* folder = nullptr, bool seenFree = false,
                              const Stamp* covered = nullptr);
    // The item's info, looked at through the folder when it holds the item's
    // folder (also where the item's path is too long to name), else by its
    // path; null when it cannot be looked at, errno telling why.
    static PathInfo getPathInfo(const TargetFolder& folder, const Path& item);
    // Recreates the link's text at the target with the link's own times. An
    // existing target makes the call fail, unless `overwrite` is set and it is
    // no folder: the link is then made beside it and renamed over it, so the
    // old item stays whole until the new link takes its place. A new link
    // goes into `folder` when it is open on the target's folder.
    static ErrorCode copySymLink(const PathInfo& source, const Path& target, bool overwrite,
                                 const TargetFolder* folder = nullptr);
    // A rename; never replaces an existing target.
    static bool moveItem(const Path& source, const Path& target);
    // A rename in one step over whatever file is at the target (same volume);
    // false, with errno telling why, when the system refuses it.
    static bool replaceItem(const Path& source, const Path& target);
    // Moves the source into place, making the target's folder when missing.
    // An item already at the target is replaced when `overwrite` is set: the
    // two swap names in one step where the file system can, so that the name
    // never stands empty; elsewhere the old item is set aside first and put
    // back when the move fails. It is deleted only once the source took its
    // place. While it is set aside, the leftover journal holds both items, so
    // that the start after an abrupt end removes it once its replacement is in
    // place and names it where it is still the only copy. A folder with
    // another volume mounted on it or inside it is never replaced (EBUSY).
    // True when the source has the target's name.
    static bool forceMoveItem(const Path& source, const Path& target, bool overwrite = true);
    // What an answer to replace an item covered: the item's stamp and, for a
    // folder, the stamp of its tree (treeStamp()), as they were when it was
    // given. A null one covers whatever is there.
    struct Covered
    {
        Stamp stamp;
        QByteArray tree;

        bool isNull() const { return stamp.isNull(); }
    };
    // How a replacement ended.
    struct Replacement
    {
        enum class Outcome {
            // The source has the target's name; the old item, if any, is gone.
            Done,
            // Nothing changed; `error` tells why.
            Failed,
            // The old item, once set aside, was not what the answer covered:
            // it has its name back, and the source its own.
            Changed,
            // A folder of the old item (`item`, under the target's name)
            // cannot be listed: what it holds is not known to be what the
            // answer covered. Put back as for Changed.
            Unlisted,
            // The source has the target's name and the old item is left at
            // `aside`: it changed, and its name could not be given back; or
            // its deletion left `item` (`error` telling why).
            Kept,
        };
        Outcome outcome = Outcome::Failed;
        int error = 0;
        QString item;
        Path aside;
    };
    // forceMoveItem() with `overwrite`, for an item that an answer covered:
    // what the answer did not see is never deleted. The old item is looked at
    // once it is set aside, where no path leads to it any more (a save into
    // the folder lands in the new one): it goes only while its content stamp
    // (its change time moves with the rename) and, for a folder, its tree are
    // as covered.
    static Replacement moveReplacing(const Path& source, const Path& target, const Covered& covered);

    // --- The trash -----------------------------------------------------------
    // Moves the item (a folder as one item, links not followed) into the
    // desktop's trash: the home trash in the XDG data home for items on its
    // volume, else the trash at the top of the item's volume. What is missing
    // of the trash is made, private to the user; every name it writes is
    // absolute, never below the working folder. The item's ".trashinfo" names
    // its original path, percent-encoded. On failure nothing is left behind,
    // neither the info file nor a folder made for it, the item stays where it
    // was and `why` says what went wrong. A folder that another volume is
    // mounted on, or inside, is refused: that volume is no item to throw away.
    static bool moveToTrash(const Path& item, QString* why);

    // --- Deleting ----------------------------------------------------------
    // True when the item is gone afterwards, also when it was never there;
    // false when that cannot be told. On failure `error` takes the system's
    // error number of the try, for the reason to tell.
    static bool removeFile(const Path& path, int* error = nullptr);
    static bool removeDir(const Path& path, int* error = nullptr);  // an empty folder
    static bool forceDeleteFile(const QString& path);
    static bool forceDeleteDir(const QString& path);            // with all content
    // A file or link (also one to a folder) is removed, a folder with all its
    // content; true when nothing was there. Links inside are removed, never
    // followed. A folder that another volume is mounted on is left whole, and
    // the folders above it stay (false).
    static bool forceDeletePath(const QString& path);
    // The same; when it fails, `notRemoved` takes the first item that stays
    // and `error` the system's reason (EBUSY for a volume mounted there).
    static bool forceDeletePath(const QString& path, QString* notRemoved, int* error);

    // --- Folders, unique names, times -----------------------------------------
    // True when the folder exists afterwards; missing parents are made.
    static bool makeDir(const QString& path);
    // The same, but what it makes, missing parents included, is private to
    // the user from its making (0700, as the XDG rules want the user's
    // folders); a folder that was there (links followed) is left as it is.
    // errno tells why it failed.
    static bool makePrivateDir(const QString& path);

    // What the copy of a folder takes over from its source: the permission
    // bits and the access and modification times (nanoseconds since the
    // epoch), read before its content is copied, which may change them; the
    // owner and group decide on the set-id bits.
    struct DirAttributes
    {
        int mode = -1;
        quint32 owner = 0;
        quint32 group = 0;
        qint64 accessed = 0;
        qint64 modified = 0;

        bool isNull() const { return mode < 0; }
    };
    // The folder's (links followed); null when it cannot be read.
    static DirAttributes dirAttributes(const Path& dir);
    // Makes a new folder (missing parents as makeDir does) that is never more
    // open than the source's permission bits allow: the owner may fill it,
    // group and others get no more than the source gives them (less the
    // umask). Success, TargetExists when something is there already (it is
    // left alone), Refused when the folder above may not be written, Failed
    // otherwise.
    static ErrorCode makeDirForCopy(const Path& path, const DirAttributes& source);
    // The same inside `parent`, open on the path's folder, and the folder
    // made opened through it into `made`: what is copied into that goes into
    // the folder made, never through a link that takes its name meanwhile.
    // No missing parents are made.
    static ErrorCode makeDirForCopy(const Path& path, const DirAttributes& source, const TargetFolder& parent,
                                    TargetFolder* made);
    // Gives a copied folder, once its content is in, the source's times and
    // permission bits; the set-user-id and set-group-id bits only when the copy
    // has the source's owner and group. The folder is never reached through a
    // link.
    static bool setDirAttributes(const Path& dir, const DirAttributes& source);
    // The same for the open folder, wherever it is now.
    static bool setDirAttributes(const TargetFolder& dir, const DirAttributes& source);
    // Makes a new empty file. Anything already there under the name, a
    // dangling symbolic link included, gives TargetExists and is neither
    // opened, followed nor truncated; Refused when the folder is not writable.
    static ErrorCode createNewFile(const Path& path);
    // Gives a file new content so that it is at every moment whole, the old or
    // the new: the content goes to a new file beside it, which takes the old
    // file's mode, owner, group and access lists and is then renamed over it.
    // A link is written through to the file it leads to, and stays a link. A
    // file with several hard links, or one whose owner or access lists the new
    // file cannot take, is rewritten in place instead, after the room for the
    // content was taken, so that it stays one file. A missing file is made
    // (0666 less the umask). Outcomes: Success; Refused when the file may not
    // be written (its own mode counts, not only its folder's), when no room is
    // left, or when a folder or anything else that is no regular file is there
    // (it is left alone); Failed for the rest, a dangling link included.
    // errno then tells why, where the system said.
    static ErrorCode replaceFileContent(const Path& file, const QByteArray& content);
    // A free name in `parent` from a pattern in which "{}" stands for a random
    // six-digit number ("{}" is appended when missing). The name is taken by
    // creating an empty file under it exclusively, so no other caller, thread or
    // process gets it; the caller opens (and later removes) that file. When the
    // file cannot be created for another reason than the name being taken, the
    // free name is returned without a file.
    static QString generateUniqueName(const Path& parent, QString pattern);
    // Makes the parent when missing and a new folder in it with a free name from
    // the pattern, with the permission bits `mode` less the umask; the null path
    // when that fails, errno telling why.
    static Path makeUniqueDir(const Path& parent, const QString& pattern, int mode = 0777);
    // Makes the folder (its parent must exist), never one that is there
    // already, with the permission bits `mode` less the umask: for a name
    // recorded before the folder is made. Success, TargetExists, Refused when
    // the parent may not be written, Failed otherwise (errno tells why).
    static ErrorCode makeNewDir(const Path& path, int mode);
    // Renames the item in its folder to a free name from the pattern, never
    // over another item; the new path, or the null path when that fails.
    static Path renameToUniqueName(const Path& item, const QString& pattern);
    // Sets the access and modification time (links followed), whole seconds.
    static bool setLastModified(const Path& path, const QDateTime& time);

    // --- Links and permissions ------------------------------------------------
    // Points the link at a new target, stored as given. The new link is made
    // under a free name beside it and renamed over the old one, so that the
    // link is at every moment either the old or the new one; on failure the
    // temporary link is removed and the old one stays as it was.
    static bool replaceSymLink(const Path& link, const QString& target);
    // A new symbolic link holding the target text as given; never replaces an item.
    static bool makeSymLink(const Path& link, const QString& target);
    // Another name for the file (links not followed); never replaces an item.
    // False, with errno telling why, also where the file system has no hard links.
    static bool makeHardLink(const Path& file, const Path& link);
    // The number of names of the item (links not followed); 0 when it cannot be looked at.
    static qint64 hardLinkCount(const QString& path);
    // Readies `file`, a new version of `original` made on its volume, to take
    // its place: it gets the original's mode, owner, group and kept extended
    // attributes (access lists and the user's own), owner and group as far as
    // the system allows. A group it cannot take leaves the group no rights, and
    // another owner or group no set-id bits, so that the new file is never more
    // open than the original was. Then it is written to the disk, so that a
    // crash after its rename cannot leave the name on an empty file. A null
    // original only writes it to the disk. False when that or the mode fails;
    // a volume that refuses every mode (it keeps none) fails it only where the
    // file it made is more open than the original.
    static bool prepareReplacement(const Path& file, const Path& original);
    // The twelve permission bits of st_mode (links followed); -1 on failure.
    static int permissionBits(const Path& path);
    // Sets the nine read, write and execute bits (links followed); the
    // set-user-id, set-group-id and sticky bits stay as they are.
    static bool setPermissionBits(const Path& path, int bits);

    // --- For tests: collisions of unique names on demand ----------------------------
    // `draw` gives the numbers in place of the random ones; `beforeTaking` is
    // called with each name found free just before it is taken, where another
    // thread or program may take it first. Set them while no name is made;
    // empty functions restore the normal course.
    using NumberDraw = std::function<quint32()>;
    using BeforeTaking = std::function<void(const Path& candidate)>;
    static void setUniqueNameHooks(NumberDraw draw, BeforeTaking beforeTaking);

    // --- For tests: the partial file of a copy -------------------------------
    // With `refuseUnnamed` copies take the course of a file system without
    // unnamed files; `made` is called with the target once a copy's partial
    // file exists, before its data goes in. Set them while no file is copied;
    // false and an empty function restore the normal course.
    using PartialMade = std::function<void(const Path& target)>;
    static void setPartialFileHooks(bool refuseUnnamed, PartialMade made);

    // --- For tests: the steps of a replacement -------------------------------
    enum class ReplaceStep {
        // The old item has left the target's name, which the new one holds
        // already (a swap) or not yet.
        BetweenRenames,
        // The old item is set aside and about to be deleted.
        Deleting,
    };
    using ReplaceHook = std::function<void(ReplaceStep step, const Path& oldItem)>;
    // `swap` false makes forceMoveItem, moveReplacing and the copy of a file
    // over a covered one take the way of file systems that cannot swap two
    // names; `hook` is called at each step (a copy's old file has only the
    // first). Set them while no item is replaced; true and an empty function
    // restore the normal course.
    static void setReplaceHooks(bool swap, ReplaceHook hook);

    // --- For tests: the walk of a tree's stamp --------------------------------
    // Called with the folder of treeStamp() and each folder below it, before
    // that one is listed. Set it while no tree is stamped; an empty function
    // restores the normal course.
    using TreeStampStep = std::function<void(const Path& top, const Path& dir)>;
    static void setTreeStampHook(TreeStampStep step);
};

}
