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

void viewText(const Path& file, const TextSearchParams& search)
{
    FileViewerWindow* viewer = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* candidate = qobject_cast<FileViewerWindow*>(widget);
        if (candidate && candidate->filePath() == file) {
            viewer = candidate;
            break;
        }
    }
    if (viewer) {
        WidgetUtils::activateWindow(viewer);
    } else {
        viewer = new FileViewerWindow();
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->show();
        QCoreApplication::processEvents();
        if (!viewer->openFile(file)) {
            viewer->deleteLater();
            return;
        }
    }
    if (!search.text.isEmpty()) {
        QCoreApplication::processEvents();
        viewer->useSearch(search);
    }
}

// A window of the file in text mode, the one open already when there is one.
QWidget* editText(const Path& file)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* viewer = qobject_cast<FileViewerWindow*>(widget);
        if (viewer && viewer->filePath() == file && viewer->isTextMode()) {
            WidgetUtils::activateWindow(viewer);
            return viewer;
        }
    }
    auto* viewer = new FileViewerWindow();
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    QCoreApplication::processEvents();
    if (!viewer->openFile(file, true)) {
        viewer->deleteLater();
        return nullptr;
    }
    return viewer;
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
