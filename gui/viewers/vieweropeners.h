#pragma once

namespace OB {

// Hands the viewer windows to the operations facade, which opens files
// through them: the text viewer (one window per file, found again when the
// file is already shown), the PDF viewer (a new window each time) and the
// image viewer (one window for all images).
class ViewerOpeners
{
public:
    static void install();
};

}
