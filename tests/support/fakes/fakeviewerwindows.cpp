// The viewer windows as recording fakes: they show as empty windows and
// answer what the test set ("FileViewerWindow::openFile" succeeds unless set
// to false).

#include "fakelog.h"

#include "gui/viewers/fileviewerwindow.h"

namespace OB {

namespace {

bool resultOr(const QString& function, bool fallback)
{
    const QVariant result = Test::FakeLog::result(function);
    return result.isValid() ? result.toBool() : fallback;
}

}

FileViewerWindow::FileViewerWindow()
{
    Test::FakeLog::record(QStringLiteral("FileViewerWindow::FileViewerWindow"), {}, this);
}

bool FileViewerWindow::openFile(const Path& file)
{
    Test::FakeLog::record(QStringLiteral("FileViewerWindow::openFile"), {QVariant::fromValue(file)}, this);
    setProperty("obFakeFile", QVariant::fromValue(file));
    return resultOr(QStringLiteral("FileViewerWindow::openFile"), true);
}

Path FileViewerWindow::filePath() const
{
    return property("obFakeFile").value<Path>();
}

void FileViewerWindow::useSearch(const CoreUtils::TextSearchParams& params)
{
    Test::FakeLog::record(QStringLiteral("FileViewerWindow::useSearch"), {params.text}, this);
}

}
