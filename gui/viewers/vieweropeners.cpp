/*
 * Four functions put a path on screen in a viewer window, and install() hands them to
 * Operations::setViewers in the order text, PDF, image, edit. Text and edit share fileWindow(),
 * which looks through the top-level windows for one to reuse before making its own. New windows
 * carry WA_DeleteOnClose, so closing one frees it and no pointer is kept here.
 */
#include "gui/viewers/vieweropeners.h"

#include "core/paths/textsearchparams.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"
#include "gui/viewers/fileviewerwindow.h"
#include "gui/viewers/imageviewerwindow.h"
#include "gui/viewers/pdfviewerwindow.h"

#include <QApplication>
#include <QCoreApplication>

namespace OB {

namespace {

void viewPdf(const Path& file)
{
    auto* viewer = new PdfViewerWindow();
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    viewer->openFile(file);
}

// The window of the file, the one open already when there is one (in text
// mode when `asText`); null when the file cannot be shown.
FileViewerWindow* fileWindow(const Path& file, bool asText)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* viewer = qobject_cast<FileViewerWindow*>(widget);
        // With asText, a window that has the file open but is not in text mode is passed over, and
        // a new one is made.
        if (viewer && viewer->filePath() == file && (!asText || viewer->isTextMode())) {
            WidgetUtils::activateWindow(viewer);
            return viewer;
        }
    }
    auto* viewer = new FileViewerWindow();
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    // Handles the pending show and paint events, so the window can appear before the file is
    // loaded.
    QCoreApplication::processEvents();
    if (!viewer->openFile(file, asText)) {
        // The window is already shown, so its deletion is left to the event loop.
        viewer->deleteLater();
        return nullptr;
    }
    return viewer;
}

void viewText(const Path& file, const TextSearchParams& search)
{
    FileViewerWindow* viewer = fileWindow(file, false);
    if (viewer && !search.text.isEmpty()) {
        QCoreApplication::processEvents();
        viewer->useSearch(search);
    }
}

QWidget* editText(const Path& file)
{
    return fileWindow(file, true);
}

void viewImage(const Path& image, const Paths& images)
{
    ImageViewerWindow* viewer = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        viewer = qobject_cast<ImageViewerWindow*>(widget);
        if (viewer)
            break;
    }
    if (viewer) {
        WidgetUtils::activateWindow(viewer);
    } else {
        viewer = new ImageViewerWindow();
        viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    viewer->show();
    QCoreApplication::processEvents();
    // The list is set only once the image itself has opened.
    if (viewer->openImage(image))
        viewer->setImageList(images);
    else
        viewer->deleteLater();
}

}

void ViewerOpeners::install()
{
    Operations::setViewers({viewText, viewPdf, viewImage, editText});
}

}
