#pragma once

#include "core/paths/path.h"

#include <QMainWindow>

namespace OB {

// A top-level window that shows images one at a time.
class ImageViewerWindow : public QMainWindow
{
    Q_OBJECT

public:
    ImageViewerWindow();

    // The image becomes the only entry of the list; whether it loaded.
    bool openImage(const Path& image);
    // The images to page through; the current one is added when missing.
    void setImageList(const Paths& images);
};

}
