#pragma once

#include "core/paths/path.h"

#include <QMainWindow>

namespace OB {

// A top-level window that shows a PDF document.
class PdfViewerWindow : public QMainWindow
{
    Q_OBJECT

public:
    PdfViewerWindow();

    void openFile(const Path& file);
};

}
