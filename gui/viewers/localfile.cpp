/*
 * Opens a file under its encoded name: reading goes through the image utilities' opener, writing
 * through a descriptor made here and then handed to QFile.
 */
#include "gui/viewers/localfile.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"
#include "gui/foundation/imageutils.h"

#include <fcntl.h>

namespace OB {

bool LocalFile::open(OpenMode mode)
{
    // A file opened from a descriptor forgets its name; keep it for the next open.
    if (!fileName().isEmpty())
        m_name = fileName();
    const OpenMode access = mode & ReadWrite;
    // Text and other flags are masked out, so only the access bits choose the branch.
    if (access == ReadOnly) {
        if (!ImageUtils::openForReading(Path::fromString(m_name, false), *this))
            return false;
        setTextModeEnabled(mode.testFlag(Text));
        return true;
    }
    if (access != WriteOnly)
        return false;
    const int fd =
        ::open(FileNameCodec::encode(m_name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (QFile::open(fd, mode, AutoCloseHandle))
        return true;
    // QFile does not own a descriptor it failed to open, so it is closed here.
    FileHandle closer(fd);
    return false;
}

}
