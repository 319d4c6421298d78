#pragma once

#include "core/paths/coreutils.h"
#include "core/paths/path.h"

#include <QMainWindow>

namespace OB {

// A top-level window that shows a file as text or bytes.
class FileViewerWindow : public QMainWindow
{
    Q_OBJECT

public:
    FileViewerWindow();

    // False, after the window's own message, when the file cannot be shown.
    bool openFile(const Path& file);
    Path filePath() const;
    // Fills the find bar with the parameters and searches.
    void useSearch(const CoreUtils::TextSearchParams& params);
};

}
