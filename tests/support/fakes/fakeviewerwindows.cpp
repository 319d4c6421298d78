// The viewer windows as recording fakes: they show as empty windows and
// answer what the test set ("ImageViewerWindow::openImage" succeeds unless
// set to false).

#include "fakelog.h"

#include "gui/viewers/imageviewerwindow.h"
#include "gui/viewers/pdfviewerwindow.h"

namespace OB {

namespace {

// Checks validity first, since toBool() on a missing result would give false: with a fallback of
// true, an unset result gives true and a set false stays false.
bool resultOr(const QString& function, bool fallback)
{
    const QVariant result = Test::FakeLog::result(function);
    return result.isValid() ? result.toBool() : fallback;
}

}

ImageViewerWindow::ImageViewerWindow()
{
    // The window records itself as the widget, so a test can reach it through FakeCall::widget,
    // which turns null once the window is deleted.
    Test::FakeLog::record(QStringLiteral("ImageViewerWindow::ImageViewerWindow"), {}, this);
}

bool ImageViewerWindow::openImage(const Path& image)
{
    Test::FakeLog::record(QStringLiteral("ImageViewerWindow::openImage"), {QVariant::fromValue(image)}, this);
    return resultOr(QStringLiteral("ImageViewerWindow::openImage"), true);
}

void ImageViewerWindow::setImageList(const Paths& images)
{
    // The images are kept only in the record, not in the window.
    Test::FakeLog::record(QStringLiteral("ImageViewerWindow::setImageList"), {QVariant::fromValue(images)}, this);
}

PdfViewerWindow::PdfViewerWindow()
{
    Test::FakeLog::record(QStringLiteral("PdfViewerWindow::PdfViewerWindow"), {}, this);
}

void PdfViewerWindow::openFile(const Path& file)
{
    // Returns nothing, so no result is looked up.
    Test::FakeLog::record(QStringLiteral("PdfViewerWindow::openFile"), {QVariant::fromValue(file)}, this);
}

}
