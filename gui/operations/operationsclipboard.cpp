// Cut, copy and paste of items, drops onto a folder, and paths as text.

#include "gui/operations/operations.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/services/archivepaths.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/foundation/mainarchivercallback.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/operations/copypathdialog.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QtEndian>

namespace OB {

namespace {

// Other programs read the cut or copy intent from this value.
const QString dropEffectFormat = QStringLiteral("Preferred DropEffect");
// Written by cutCopyItemsToClipboard() and compared by pasteItemsFromClipboard(). Only this exact
// value makes a paste a move; every other value is treated as a copy.
constexpr qint32 dropEffectMove = 2;
constexpr qint32 dropEffectCopy = 5;

// A file name need not be valid UTF-8. Its bad bytes turn into replacement characters in
// toLocalFile(), and the result would no longer name the file. In that case the raw bytes are
// taken from the percent-encoded path and decoded by the program's own codec, which keeps "%FF"
// apart from "%FE".
QString localFileOfUrl(const QUrl& url)
{
    const QString file = url.toLocalFile();
    if (!file.contains(QChar::ReplacementCharacter))
        return file;
    return FileNameCodec::decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

// "file:///a/docs/.." names no item called "..", and which folder it means
// depends on the links on the way: such a path is refused, not guessed.
bool goesThroughDots(const QString& path)
{
    // Compares whole parts only, so "/a/..b" and "/a/b..c" pass, while "/a/./b" and "/a/.." are
    // refused.
    for (const QStringView part : QStringView(path).tokenize(QLatin1Char('/'))) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return true;
    }
    return false;
}

// Gives 0 when the value is absent or shorter than four bytes, so data from a program that states
// no intent is pasted as a copy. The size check also keeps the read inside the array.
qint32 readDropEffect(const QMimeData* data)
{
    const QByteArray value = data->data(dropEffectFormat);
    if (value.size() < 4)
        return 0;
    return qFromLittleEndian<qint32>(value.constData());
}

void warnOmbrix(QWidget* parent, const QString& text)
{
    WidgetUtils::warning(parent, QStringLiteral("Ombrix"), text, QMessageBox::Ok, QMessageBox::NoButton);
}

// Closing the question counts as Cancel, so neither a copy nor a move starts without a click on
// its button or Enter.
enum class DropAnswer { Cancel, Copy, Move };

// Copy or Move, the proposed one first and default.
DropAnswer askDrop(const PathInfos& items, const Path& target, bool move, QWidget* parent)
{
    MessageBox box(MessageBox::Question, parent);
    box.setWindowModality(Qt::WindowModal);
    const QString targetName = FileNameCodec::displayText(target.name());
    if (items.size() == 1) {
        box.setWindowTitle(Operations::tr("Drop item"));
        box.setText(Operations::tr("Do you want to drop \"%1\" to \"%2\"?")
                        .arg(FileNameCodec::displayText(items.first().path.name()), targetName),
                    Qt::PlainText);
    } else {
        box.setWindowTitle(Operations::tr("Drop items"));
        // The number goes in through %n, so translations can pick the right plural form; the
        // target name is filled in afterwards.
        box.setText(Operations::tr("Do you want to drop %n item(s) to \"%1\"?", nullptr, int(items.size()))
                        .arg(targetName),
                    Qt::PlainText);
    }

    DropAnswer answer = DropAnswer::Cancel;
    // The order of this list is the order of the buttons, and the first entry becomes the default.
    // A proposed move gives Move, Copy; a proposed copy gives Copy, Move.
    const QList<std::pair<Texts::Id, DropAnswer>> choices =
        move ? QList<std::pair<Texts::Id, DropAnswer>>{{Texts::Id::Move, DropAnswer::Move},
                                                        {Texts::Id::Copy, DropAnswer::Copy}}
             : QList<std::pair<Texts::Id, DropAnswer>>{{Texts::Id::Copy, DropAnswer::Copy},
                                                        {Texts::Id::Move, DropAnswer::Move}};
    auto* equalizer = new WidthEqualizer(&box);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    PushButton* proposed = nullptr;
    for (const auto& [id, given] : choices) {
        auto* button = new PushButton(Texts::get(id), &box);
        button->setWidthEqualizer(equalizer);
        row->addWidget(button);
        // The answer must be set before accept() ends exec(). The copy "given = given" is needed
        // since a structured binding cannot be captured by its plain name in C++17.
        QtUt::connect(button, &PushButton::clicked, &box, [&answer, &box, given = given] {
            answer = given;
            box.accept();
        });
        if (!proposed)
            proposed = button;
    }
    auto* cancel = new PushButton(Texts::get(Texts::Id::Cancel), &box);
    cancel->setWidthEqualizer(equalizer);
    row->addWidget(cancel);
    QtUt::connect(cancel, &PushButton::clicked, &box, &MessageBox::reject);
    box.setButtons(row);
    proposed->setDefault(true);
    proposed->setFocus();
    WindowSizePersistor::watchWidth(&box, 0.3, QStringLiteral("DropItemsDialog"));
    if (box.exec() != QDialog::Accepted)
        return DropAnswer::Cancel;
    return answer;
}

}

// Puts the items on the clipboard as file URLs, next to a value that tells a cut from a copy.
// Nothing is moved or deleted here, even for a cut: that happens when the items are pasted.
void Operations::cutCopyItemsToClipboard(Paths paths, bool cut, QWidget* /*parent*/)
{
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const Path& path : std::as_const(paths))
        urls.append(FileNameCodec::fileUrl(path.toString()));
    auto* data = new QMimeData;
    data->setUrls(urls);
    // Four bytes in little-endian order on every machine, as readDropEffect() expects: a cut is
    // stored as 02 00 00 00.
    QByteArray effect(4, '\0');
    qToLittleEndian<qint32>(cut ? dropEffectMove : dropEffectCopy, effect.data());
    data->setData(dropEffectFormat, effect);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void Operations::pasteItemsFromClipboard(const Path& targetDir, QWidget* parent)
{
    if (targetDir.isNull())
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return;
    // No question is asked for a paste, as cut or copy has already settled it. The paste flag lets
    // items pasted into their own folder be cloned.
    dropOrPasteItems(data, targetDir, readDropEffect(data) == dropEffectMove, false, true, parent);
}

// The common path of drops and pastes: URLs become items, the user may change copy to move or
// back, and then one task starts. Every early return gives Ignore, and each happens before a task
// exists, so Ignore always means that nothing was started.
Qt::DropAction Operations::dropOrPasteItems(const QMimeData* mimeData, const Path& targetDir, bool move, bool ask,
                                            bool paste, QWidget* parent)
{
    // A drop can come from another program whose window is still in front; the questions and
    // warnings below belong to this one.
    if (parent)
        WidgetUtils::activateWindow(parent->window());
    if (!mimeData || !mimeData->hasUrls() || targetDir.isNull())
        return Qt::IgnoreAction;
    // The clipboard may change while a question is open: the URLs are taken now.
    const PathInfos items = urlsToPathInfos(mimeData->urls(), parent);
    if (items.isEmpty())
        return Qt::IgnoreAction;
    if (ask && Preferences::askBeforeDrop.value()) {
        switch (askDrop(items, targetDir, move, parent)) {
        case DropAnswer::Cancel:
            // The source must not delete its originals for a move that never happened.
            return Qt::IgnoreAction;
        case DropAnswer::Copy:
            move = false;
            break;
        case DropAnswer::Move:
            move = true;
            break;
        }
    }
    // doCopyMoveItems() makes the same check but reports nothing back. Without this one, a
    // read-only archive would be answered with Copy although no task was started.
    if (targetDir.isArchived() && !checkWritableArchivedDir(targetDir, parent))
        return Qt::IgnoreAction;
    // The empty name means the items are not renamed. The paste flag is passed as "clone if same",
    // so only a paste, not a drop, asks for duplicates when source and target folder are the same.
    doCopyMoveItems(items, QString(), targetDir, move ? TransferItemsTask::Move : TransferItemsTask::Copy, paste,
                    true, parent);
    return Qt::CopyAction;
}

// For example, a source that offers only Move is told Ignore when Copy was done, so it has no
// reason to delete the originals that the task still has to read.
void Operations::acceptDrop(QDropEvent* event, Qt::DropAction done)
{
    // The event would keep the source's own proposal (a move) for an action
    // the source did not offer.
    event->setDropAction((event->possibleActions() & done) ? done : Qt::IgnoreAction);
    event->accept();
}

// On false the event is left as it was, neither accepted nor given an action; the caller decides
// what becomes of it.
bool Operations::dropItems(QDropEvent* event, const Path& targetDir, bool move, QWidget* parent)
{
    const Qt::DropAction done = dropOrPasteItems(event->mimeData(), targetDir, move, true, false, parent);
    if (done == Qt::IgnoreAction)
        return false;
    acceptDrop(event, done);
    return true;
}

// Three outcomes: local URLs are collected in their order, non-local ones are skipped with a
// single warning at the end, and one path with dot parts empties the whole result at once.
QStringList Operations::urlsToStrings(const QList<QUrl>& urls, QWidget* parent)
{
    QStringList strings;
    bool foreign = false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            foreign = true;
            continue;
        }
        const QString path = localFileOfUrl(url);
        // Refused before anything is planned: one item of several may be the
        // parent of all the others.
        if (goesThroughDots(path)) {
            warnOmbrix(parent, tr("The path \"%1\" goes through \".\" or \"..\", so it does not say which item it "
                                  "is. Nothing has been dropped or pasted.")
                                   .arg(FileNameCodec::displayText(path)));
            return {};
        }
        strings.append(path);
    }
    if (foreign)
        warnOmbrix(parent, tr("Pasting of non-local items is not supported. These items will be ignored."));
    return strings;
}

// Turns paths into items with their current details, either from the file system or from the
// listing of the one archive they all lie in. An empty list means stop, and the user has been told
// why wherever there was something to tell.
PathInfos Operations::stringsToPathInfos(const QStringList& strings, QWidget* parent)
{
    PathInfos infos;
    // Also ends the flow quietly after urlsToStrings() refused a path, so no second message
    // follows its warning.
    if (strings.isEmpty())
        return infos;
    bool mixed = false;
    // A null archive with "mixed" unset means that all items are plain files. A task has a single
    // source, so a mixture is refused as a whole instead of being split.
    const Path archive = ArchivePaths::getCommonArchiveFile(strings, mixed);
    if (mixed) {
        warnOmbrix(parent, tr("This operation cannot be done for items from multiple archives or for a combination "
                              "of archived and non-archived items. Operation has been canceled."));
        return infos;
    }
    CachedArchive listing;
    if (!archive.isNull()) {
        MainArchiverCallback callback(parent, QString());
        // Loaded once for all the strings, so the archive is not read again for each item. The
        // callback is tied to the asking window, for questions that come up during loading.
        listing = CoreObjects::archiveManager()->getOrLoadArchive(archive, &callback);
        // A failed listing or a refused password has been answered already.
        if (!listing.isValid())
            return infos;
    }
    infos.reserve(strings.size());
    bool vanished = false;
    for (const QString& string : strings) {
        const PathInfo info =
            archive.isNull() ? FileSystem::getPathInfoFromStr(string) : listing.getPathInfoFromStr(string);
        // Missing items are only noted here and reported together after the loop: ten vanished
        // files give one warning, and the remaining items are still used.
        if (info.isNull())
            vanished = true;
        else
            infos.append(info);
    }
    if (vanished)
        warnOmbrix(parent, tr("Some items from the clipboard do not exist any more. These items will be ignored."));
    return infos;
}

PathInfos Operations::urlsToPathInfos(const QList<QUrl>& urls, QWidget* parent)
{
    return stringsToPathInfos(urlsToStrings(urls, parent), parent);
}

// The path passes through validText() first, because a file name may hold bytes that have no valid
// text form, and other programs read the clipboard as text.
void Operations::copyPathToClipboard(const Path& path)
{
    QGuiApplication::clipboard()->setText(FileNameCodec::validText(path.toFormattedPath()), QClipboard::Clipboard);
}

// Only opens the dialog and returns; the dialog deletes itself when it is closed, so no one has to
// keep the pointer.
void Operations::openCopyPathsDialog(const Path& baseDir, const Paths& paths, QWidget* parent)
{
    auto* dialog = new CopyPathDialog(baseDir, paths, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

}
