#include "projectcases.h"

#include "core/paths/filesystem.h"
#include "core/paths/namesorting.h"
#include "core/paths/textmatching.h"
#include "core/services/bookmarks.h"
#include "core/services/driveswatcher.h"
#include "core/services/history.h"
#include "core/services/predefinedfilters.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/transferitemstask.h"
#include "gui/app/application.h"
#include "gui/app/mainactions.h"
#include "gui/app/mainwindow.h"
#include "gui/app/workspace.h"
#include "gui/dirlist/dirlistdata.h"
#include "gui/dirlist/dirlistdataworker.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/dirlist/listbodywidget.h"
#include "gui/dirlist/listmodel.h"
#include "gui/dirlist/listview.h"
#include "gui/dirlist/selectioninfowidget.h"
#include "gui/foundation/action.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/thumbnailprovider.h"
#include "gui/foundation/toolbar.h"
#include "gui/operations/copypathdialog.h"
#include "gui/operations/extractitemsdialog.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathcompleter.h"
#include "gui/operations/pathcompletermodel.h"
#include "gui/operations/pathlineedit.h"
#include "gui/operations/renameitemdialog.h"
#include "gui/operations/renamepreviewmodel.h"
#include "gui/panel/dirbuttonbox.h"
#include "gui/panel/dirlistcontextmenuhandler.h"
#include "gui/panel/dirlistoperations.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/panel/filtermodel.h"
#include "gui/panel/finddirdialog.h"
#include "gui/panel/finddirworker.h"
#include "gui/panel/placestoolbar.h"
#include "gui/panel/tabbutton.h"
#include "gui/tasks/archiveupdater.h"
#include "gui/tasks/iteminfowidget.h"
#include "gui/tasks/taskmanager.h"
#include "gui/tools/duplicatesmodel.h"

#include "benchdata.h"
#include "benchrunner.h"
#include "casechecks.h"
#include "guirunner.h"
#include "worktimer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OB::Bench {

namespace {

// A loaded machine stalls any thread; a long wait is a missed target, not a broken case.
void reportGuiWait(qint64 waitNs, qint64 limitNs)
{
    if (waitNs > limitNs)
        std::fprintf(stderr, "MISSED: the GUI thread waited %.1f ms (limit %lld ms)\n", waitNs / 1e6,
                     static_cast<long long>(limitNs / 1000000));
}

// The same copy of a tree handed to the task monitor, as the user starts it:
// a controller, a worker thread, a progress dialog fed by every report. The
// time is from the start to the end of the task; the GUI thread must not wait
// longer than a user notices meanwhile.
qint64 copyTreeThroughMonitor(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    const QString source = options.value(QStringLiteral("source"));
    const QString targetDir = options.value(QStringLiteral("target"));
    const PathInfo item = FileSystem::getPathInfo(Path(source));
    if (item.isNull())
        return fail("no source", source);
    QWidget window;
    QWidget taskArea(&window);
    new QHBoxLayout(&taskArea);
    TaskManager manager(&taskArea, nullptr);
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            TaskManager::startTask(new TransferItemsTask(TransferItemsTask::Copy, Path(), PathInfos{item}, QString(),
                                                         dirPathOf(targetDir), false),
                                   &window);
            return TaskManager::taskCount() == 1;
        },
        [] { return TaskManager::taskCount() == 0; }, 600000);
    if (!run.ok)
        return fail("the task did not end");
    reportGuiWait(run.largestStallNs, longestGuiWaitNs);
    return run.elapsedNs;
}

qint64 cleanUpStaleTempDirs(const ProjectCases::Options& options)
{
    // The common folder is found in the system's temporary folder.
    qputenv("TMPDIR", QFile::encodeName(options.value(QStringLiteral("tmp"))));
    WorkTimer timer;
    Application::cleanupStaleTempDirs();
    return timer.nsecsElapsed();
}

// A target folder typed into a task dialog that lies inside a big zip, the
// archive cache empty as after a start. The figure is the GUI thread's
// longest stall until the folder is known.
qint64 targetInArchive(const ProjectCases::Options& options)
{
    const QString folder = options.value(QStringLiteral("file")) + QStringLiteral("/inner");
    Path target;
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            target = Operations::ensureTargetDirExists(folder, nullptr);
            return true;
        },
        [&] { return !target.isNull(); }, 600000);
    if (!run.ok || !target.isArchived())
        return fail("the folder inside the archive was not found", folder);
    std::fprintf(stderr, "the folder inside the archive known after %.1f ms; longest GUI wait %.1f ms\n",
                 run.elapsedNs / 1e6, run.largestStallNs / 1e6);
    answer(QStringLiteral("done"));
    return run.largestStallNs;
}

// One poll of an unchanged folder as a listing makes it: the request with the
// last listing leaves the GUI thread for the worker on the service thread,
// which lists the folder again and answers that nothing changed. The time is
// the round trip; the GUI thread must not wait longer than a user notices.
qint64 pollUnchangedFolder(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    const Path dir = dirPathOf(options.value(QStringLiteral("dir")));
    ErrorCode code = ErrorCode::Success;
    const PathInfos last = FileSystem::loadUnsortedDirContents(dir, code, 0);
    if (code != ErrorCode::Success)
        return fail("cannot list the folder", dir.toString());

    auto* worker = new DirListDataWorker();
    worker->moveToThread(CoreObjects::serviceThread());
    QObject requester;
    QString answer;
    QObject::connect(worker, &DirListDataWorker::contentsUnchanged, &requester,
                     [&answer](int) { answer = QStringLiteral("unchanged"); });
    QObject::connect(worker, &DirListDataWorker::dirContentsChanged, &requester,
                     [&answer] { answer = QStringLiteral("changed"); });
    auto poll = [&] {
        answer.clear();
        return GuiRunner::run(
            [&] {
                return QMetaObject::invokeMethod(worker, [=] { worker->checkDir(1, dir, last); },
                                                 Qt::QueuedConnection);
            },
            [&answer] { return !answer.isEmpty(); }, 600000);
    };
    // The first poll also meets the start-up of the service thread and its
    // first drive poll; a listing polls every second, so the next one counts.
    poll();
    const GuiRunner::Run run = poll();
    worker->deleteLater();
    if (!run.ok)
        return fail("no answer");
    if (answer != QLatin1String("unchanged"))
        return fail("the unchanged folder was reported as changed");
    reportGuiWait(run.largestStallNs, longestGuiWaitNs);
    return run.elapsedNs;
}

// --- Item information ---

// The information of a big tree's folder is shown, its content rows grow while
// the count runs, and the user closes it before the count is done. The time is
// that of destroying the widget; meanwhile the GUI thread must not wait longer
// than a user notices.
qint64 closeCountingInfo(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    // Shown values of the rows before the close: the count is well under way.
    constexpr int shownCounts = 5;
    const PathInfo info = dirOption(options);
    if (info.isNull())
        return -1;

    std::unique_ptr<ItemInfoWidget> widget;
    QStringList shown;
    int counts = 0;
    const auto rowsGrew = [&] {
        QStringList texts;
        for (const QLabel* label : widget->findChildren<QLabel*>())
            texts << label->text();
        if (texts != shown && !shown.isEmpty())
            ++counts;
        shown = texts;
        return counts >= shownCounts || !widget->isCounting();
    };
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            widget = std::make_unique<ItemInfoWidget>(info, true, false, true, nullptr);
            widget->show();
            return widget->isCounting();
        },
        rowsGrew, 600000);
    if (!run.ok)
        return fail("the count did not start");
    // A small tree is counted before the rows were shown often enough.
    if (!widget->isCounting())
        std::fprintf(stderr, "the count ended before the close: the time says nothing\n");

    WorkTimer timer;
    widget.reset();
    const qint64 elapsed = timer.nsecsElapsed();
    std::fprintf(stderr, "closed after %d shown counts: %.3f ms; longest GUI wait while counting %.1f ms\n", counts,
                 elapsed / 1e6, run.largestStallNs / 1e6);
    reportGuiWait(run.largestStallNs, longestGuiWaitNs);
    return elapsed;
}

// --- Operation dialogs ---

// A user types a rename expression for every file of the folder, one
// character per turn of the event loop, while the preview follows. The time
// is the longest wait of the GUI thread for one keystroke.
qint64 renamePreviewKeystroke(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    const PathInfo info = dirOption(options);
    if (info.isNull())
        return -1;
    const Paths paths = FileSystem::getChildPathInfos(info.path).toPaths();
    if (paths.size() < 2)
        return fail("too few files", info.path.toString());

    RenameItemDialog dialog(paths, false, nullptr);
    dialog.show();
    auto* box = dialog.findChild<ItemNameComboBox*>();
    auto* model = dialog.findChild<RenamePreviewModel*>();
    if (!box || !model)
        return fail("the dialog has no preview");
    box->setEditText(QString());
    const QString typed = QStringLiteral("[N]-[C:4].[E]");
    qint64 longest = 0;
    for (const QChar c : typed) {
        const GuiRunner::Run run = GuiRunner::run(
            [&] {
                box->lineEdit()->insert(QString(c));
                return true;
            },
            [] { return true; }, 600000);
        if (!run.ok)
            return fail("the keystroke did not end");
        longest = std::max(longest, run.largestStallNs);
    }
    if (model->newNames().size() != paths.size())
        return fail("the preview does not show every new name");
    std::fprintf(stderr, "%lld items, longest keystroke %.1f ms\n", static_cast<long long>(paths.size()),
                 longest / 1e6);
    if (paths.size() >= 10000)
        reportGuiWait(longest, longestGuiWaitNs);
    return longest;
}

// The extract dialog is shown and reads the summary of a big archive on the
// GUI thread. The time is the longest wait of the GUI thread meanwhile.
qint64 extractDialogListing(const ProjectCases::Options& options)
{
    const Path archive(options.value(QStringLiteral("file")));
    std::unique_ptr<ExtractItemsDialog> dialog;
    const auto summarized = [&] {
        for (const LineLabel* label : dialog->findChildren<LineLabel*>()) {
            if (label->text() == QLatin1String("..."))
                return false;
        }
        return true;
    };
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            dialog = std::make_unique<ExtractItemsDialog>(archive, archive.parent(), nullptr);
            dialog->show();
            return true;
        },
        summarized, 600000);
    if (!run.ok)
        return fail("the summary did not show");
    std::fprintf(stderr, "summary shown after %.1f ms; longest GUI wait while the archive was listed %.1f ms\n",
                 run.elapsedNs / 1e6, run.largestStallNs / 1e6);
    answer(QStringLiteral("done"));
    return run.largestStallNs;
}

// --- System icons ---

// The size of an item icon in device pixels at a common font.
constexpr int iconSize = 32;

// The icon theme of the case, chosen before the first lookup.
bool useIconTheme(const ProjectCases::Options& options)
{
    const QString theme = options.value(QStringLiteral("theme"));
    if (theme.isEmpty())
        return false;
    QIcon::setThemeName(theme);
    return true;
}

// The GUI thread asks the desktop for icons (the mutex every time) while the
// pool threads load icons of the files of a folder. The time is the longest
// single ask of the GUI thread: its wait for the mutex and its own lookup.
// With "threads" of 0 the same asks run alone.
qint64 iconMutexWait(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 20 * 1000 * 1000;
    if (!useIconTheme(options))
        return fail("no icon theme");
    const int threads = options.value(QStringLiteral("threads")).toInt();
    const int asks = options.value(QStringLiteral("asks")).toInt();
    const Path dir = dirPathOf(options.value(QStringLiteral("dir")));
    PathInfos files;
    for (const QString& extension : BenchData::knownExtensions()) {
        const Path path = dir.childFile(QStringLiteral("item.") + extension);
        QFile file(path.toString());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail("cannot make a file", path.toString());
        files << PathInfo(path, 0, 0, 0);
    }

    // The GUI thread's own first lookup of the icon is not a wait.
    if (IconProvider::getSystemIcon(QAbstractFileIconProvider::File, iconSize, 1.0).isNull())
        return fail("the icon theme gives no file icon");

    QThreadPool pool;
    pool.setMaxThreadCount(qMax(1, threads));
    std::atomic<bool> stop{false};
    std::atomic<int> running{0};
    std::atomic<qint64> loaded{0};
    for (int t = 0; t < threads; ++t) {
        pool.start([&, t] {
            ++running;
            for (qsizetype i = t; !stop; ++i) {
                IconProvider::loadSystemIcon(files.at(i % files.size()), iconSize, 1.0);
                ++loaded;
            }
        });
    }
    while (running < threads)
        QThread::yieldCurrentThread();

    qint64 longest = 0;
    qsizetype drawn = 0;
    for (int i = 0; i < asks; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QPixmap pixmap = IconProvider::getSystemIcon(QAbstractFileIconProvider::File, iconSize, 1.0);
        longest = std::max(longest, timer.nsecsElapsed());
        drawn += pixmap.isNull() ? 0 : 1;
        QCoreApplication::processEvents();
    }
    stop = true;
    pool.waitForDone();
    if (drawn != asks)
        return fail("asks without an icon", QString::number(asks - drawn));
    if (threads > 0 && loaded < threads)
        return fail("the pool threads loaded nothing");
    std::fprintf(stderr, "%d threads loaded %lld icons; the GUI thread's longest ask of %d took %.3f ms\n", threads,
                 qint64(loaded), asks, longest / 1e6);
    // Reported like a missed ratio, not as a broken case: the wait depends on
    // the scheduler as much as on the lock.
    reportGuiWait(longest, longestGuiWaitNs);
    return longest;
}

// --- Thumbnail cache ---

// A viewport of thumbnails painted again and again: each paint asks the
// provider for every visible item with the picture the item shows, as the
// list models do. The cache holds "entries" thumbnails, the viewport's the
// most recent of them.
qint64 paintCachedThumbnails(const ProjectCases::Options& options)
{
    constexpr int visible = 10;
    const QSize size(96, 96);
    const int entries = options.value(QStringLiteral("entries")).toInt();
    const int paints = options.value(QStringLiteral("paints")).toInt();
    if (entries < visible || paints <= 0)
        return fail("bad number of entries or paints");
    ThumbnailProvider& provider = *ThumbnailProvider::instance();
    // Full, but not yet at the limit, where it would be squeezed.
    ThumbnailProvider::setCacheLimit(entries + 1);
    QPixmap picture(size);
    picture.fill(Qt::gray);
    PathInfos infos;
    for (int i = 0; i < entries; ++i) {
        const PathInfo info(Path::fromString(QStringLiteral("/pictures/photo%1.jpg").arg(i), false), 4000000, 1700000000,
                            0x81A4);
        ThumbnailProvider::getThumbnailAsync(info, size, 1.0, picture, true);
        infos << info;
    }
    if (provider.entries().size() != entries)
        return fail("the cache does not hold every entry");
    const PathInfos viewport = infos.mid(entries - visible);

    WorkTimer timer;
    qint64 answered = 0;
    for (int paint = 0; paint < paints; ++paint) {
        for (const PathInfo& info : viewport)
            answered += ThumbnailProvider::getThumbnailAsync(info, size, 1.0, picture, true).isNull() ? 0 : 1;
    }
    const qint64 elapsed = timer.nsecsElapsed();
    if (answered != qint64(paints) * visible)
        return fail("paints without a thumbnail");
    return elapsed;
}

// A screen of thumbnails of big photos: each paint asks the provider for
// every visible item as the views do (a load only on a free pool thread), and
// every answer paints again. The time is until every thumbnail is there;
// meanwhile the process must not grow far above its idle size and the GUI
// thread must keep turning. With "mode" of "bare" the same pictures are read
// one after the other at the size, without the provider.
qint64 fillThumbnailScreen(const ProjectCases::Options& options)
{
    constexpr qint64 growthLimitKib = 300 * 1024;
    constexpr qint64 longestGuiWaitNs = 50 * 1000 * 1000;
    const QSize size(128, 128);
    PathInfos photos = FileSystem::getChildPathInfos(dirPathOf(options.value(QStringLiteral("dir"))));
    NameSorting::sortByName(photos, true);
    if (QString::number(photos.size()) != options.value(QStringLiteral("photos")))
        return fail("the folder does not hold the photos");

    if (options.value(QStringLiteral("mode")) == QLatin1String("bare")) {
        QElapsedTimer timer;
        timer.start();
        for (const PathInfo& info : std::as_const(photos)) {
            QImageReader reader(info.path.toString());
            reader.setScaledSize(reader.size().scaled(size, Qt::KeepAspectRatio));
            if (reader.read().isNull())
                return fail("cannot read a photo", reader.errorString());
        }
        return timer.nsecsElapsed();
    }

    ThumbnailProvider& provider = *ThumbnailProvider::instance();
    QList<QPixmap> shown(photos.size());
    auto complete = [&] {
        return std::all_of(shown.cbegin(), shown.cend(), [&](const QPixmap& pixmap) {
            return pixmap.width() >= size.width() || pixmap.height() >= size.height();
        });
    };
    auto paint = [&] {
        for (qsizetype i = 0; i < photos.size(); ++i)
            shown[i] = ThumbnailProvider::getThumbnailAsync(photos.at(i), size, 1.0, shown.at(i), true);
    };
    // Answers come one by one; a view paints once for those at hand.
    bool paintPending = false;
    const auto schedulePaint = [&] {
        if (paintPending)
            return;
        paintPending = true;
        QTimer::singleShot(0, &provider, [&] {
            paintPending = false;
            paint();
        });
    };
    QObject::connect(&provider, &ThumbnailProvider::thumbnailReady, &provider, schedulePaint);
    QObject::connect(&provider, &ThumbnailProvider::askAgain, &provider, schedulePaint);

    const qint64 idleKib = BenchRunner::ownResidentKib();
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            paint();
            return true;
        },
        complete, 600000);
    const qint64 growthKib = BenchRunner::ownPeakKib() - idleKib;
    if (!run.ok)
        return fail("not every thumbnail arrived");
    std::fprintf(stderr,
                 "%lld photos: %.1f ms, peak %lld MiB above the idle %lld MiB, longest GUI wait %.1f ms "
                 "(%.1f ms of it running)\n",
                 qint64(photos.size()), run.elapsedNs / 1e6, growthKib / 1024, idleKib / 1024,
                 run.largestStallNs / 1e6, run.largestStallCpuNs / 1e6);
    // Reported like a missed ratio, not as a broken case.
    if (growthKib > growthLimitKib)
        std::fprintf(stderr, "MISSED: the process grew by %lld MiB (limit 300 MB)\n", growthKib / 1024);
    reportGuiWait(run.largestStallNs, longestGuiWaitNs);
    return run.elapsedNs;
}

// Handles events until `done` or the time is up, waiting for them rather
// than spinning (a tick each millisecond asks `done` again), so that the
// program's own threads keep the processor.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 600000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(1);
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

// The program's main window, shown and active, with its own workspace; the
// folders are not polled. open() shows a folder in its left panel and makes
// that panel the active one, as a click into it does.
class ProgramWindow
{
public:
    ProgramWindow()
    {
        Preferences::refreshPeriod.setValue(0);
        m_window.resize(1400, 900);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
    }

    bool open(const Path& dir)
    {
        DirListPanel* panel = m_window.leftPanel();
        if (!panel || !panel->listView()->goToDir(dir))
            return false;
        panel->listView()->setFocus(Qt::MouseFocusReason);
        return waitFor([&] { return m_window.activePanel() == panel; }, 20000) && m_window.currentDir() == dir;
    }

    MainWindow& window() { return m_window; }
    DirListPanel& panel() { return *m_window.leftPanel(); }

private:
    MainWindow m_window;
};

// --- Path completion ---

// Counts how often one folder is opened for reading, as the kernel reports it.
class FolderOpenCounter
{
public:
    explicit FolderOpenCounter(const QString& dir)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderOpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderOpenCounter(const FolderOpenCounter&) = delete;
    FolderOpenCounter& operator=(const FolderOpenCounter&) = delete;

    bool isValid() const { return m_fd >= 0; }

    // The openings of the folder itself since the last call.
    int take()
    {
        int opened = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return opened;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) && event->len == 0)
                    ++opened;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
};

// Fills the bookmarks and every history list the completion reads with
// `count` items each, under the folder, some of them matching the term.
void addBookmarksAndHistory(const Path& dir, int count)
{
    static const char* const words[] = {"Photos", "projects", "Reports", "music", "Phone backup", "archive"};
    Paths used;
    Paths files;
    for (int i = 0; i < count; ++i) {
        const QString word = QString::fromLatin1(words[i % 6]);
        const Path folder = dir.childDir(QStringLiteral("%1 %2").arg(word).arg(i));
        CoreObjects::bookmarks()->addBookmark(Bookmark{QStringLiteral("%1 %2").arg(word).arg(i), folder, {}});
        used << dir.childDir(QStringLiteral("used %1 %2").arg(word).arg(i));
        files << folder.childFile(QStringLiteral("%1.txt").arg(i));
    }
    CoreObjects::history()->addPaths(used, History::DirsUsed);
    for (const History::Type type :
         {History::ProgramsRun, History::FilesOpened, History::FilesEdited, History::FilesViewed})
        CoreObjects::history()->addPaths(files, type);
}

// One keystroke in a path edit, from the key to the popup's rows. With "mode"
// of "path" the path of the folder "dir" is typed ("<dir>/P", then "h"); with
// "term" a name ("p", then "h") while "dir" is the active folder; with
// "archive" the path of that folder inside the archive "file" made of it; with
// "bare" the folder is only listed. "bookmarks" adds that many bookmarks and
// as many items to each history list the completion reads. The kernel counts
// how often the second keystroke opened the folder. Both keys wait for their
// rows, which come from a listing off the GUI thread; the GUI thread's
// longest wait meanwhile is judged, and is the figure of "archive".
qint64 completionKeystroke(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    const QString mode = options.value(QStringLiteral("mode"));
    const bool archived = mode == QLatin1String("archive");
    const Path dir = archived ? Path::archiveRoot(Path(options.value(QStringLiteral("file"))))
                                    .childDir(QFileInfo(options.value(QStringLiteral("dir"))).fileName())
                              : dirPathOf(options.value(QStringLiteral("dir")));
    FolderOpenCounter opened(archived ? options.value(QStringLiteral("file")) : options.value(QStringLiteral("dir")));
    if (!opened.isValid())
        return fail("cannot watch the folder");

    if (mode == QLatin1String("bare")) {
        // As the keystroke, after a first one that met what a process does once.
        FileSystem::getChildPathInfos(dir);
        opened.take();
        WorkTimer timer;
        const PathInfos infos = FileSystem::getChildPathInfos(dir);
        const qint64 elapsed = timer.nsecsElapsed();
        const int listings = opened.take();
        if (infos.isEmpty())
            return fail("cannot list the folder");
        // The count proves the probe: a listing is one opening.
        if (listings != 1)
            return fail("the folder's openings are not counted", QString::number(listings));
        return elapsed;
    }
    if (mode != QLatin1String("path") && mode != QLatin1String("term") && !archived)
        return fail("unknown mode", mode);

    addBookmarksAndHistory(dir, options.value(QStringLiteral("bookmarks")).toInt());
    // The active panel shows the folder, whose names a term completes.
    ProgramWindow window;
    if (!archived && !window.open(dir))
        return fail("the main window cannot show the folder");
    PathLineEdit edit(nullptr);
    edit.resize(600, edit.sizeHint().height());
    edit.show();
    edit.setText(mode == QLatin1String("term") ? QString() : dir.asString());
    PathCompleterModel* model = edit.completer()->model();
    QStringList rows;
    auto type = [&](Qt::Key key, const QString& text) {
        return GuiRunner::run(
            [&] {
                rows.clear();
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
                QApplication::sendEvent(&edit, &press);
                return true;
            },
            [&] {
                if (model->isWaitingForListing() || model->rowCount() == 0)
                    return false;
                for (int row = 0; row < model->rowCount(); ++row)
                    rows << model->path(row).name();
                return true;
            },
            600000);
    };
    // The first key also meets the first showing of the popup and the first listing.
    const GuiRunner::Run first = type(Qt::Key_P, mode == QLatin1String("term") ? QStringLiteral("p") : QStringLiteral("P"));
    if (!first.ok)
        return fail("the first keystroke offered nothing");
    opened.take();
    const GuiRunner::Run second = type(Qt::Key_H, QStringLiteral("h"));
    const int listings = opened.take();
    if (!second.ok || !edit.completer()->popup()->isVisible())
        return fail("the keystroke offered nothing");
    // Every row offered for a typed path holds the typed letters.
    if (mode != QLatin1String("term")
        && std::any_of(rows.cbegin(), rows.cend(), [](const QString& name) { return !name.contains(QLatin1String("Ph"), Qt::CaseInsensitive); }))
        return fail("a row does not match the typed text");
    const qint64 longest = std::max(first.largestStallNs, second.largestStallNs);
    std::fprintf(stderr,
                 "%s completion: %lld rows; first key %.1f ms, second %.1f ms to the rows; the folder listed %d "
                 "time(s) by the second; longest GUI wait %.1f ms\n",
                 qPrintable(mode), static_cast<long long>(rows.size()), first.elapsedNs / 1e6, second.elapsedNs / 1e6,
                 listings, longest / 1e6);
    if (listings > 1)
        std::fprintf(stderr, "MISSED: one keystroke listed the folder %d times (limit once)\n", listings);
    reportGuiWait(longest, longestGuiWaitNs);
    return archived ? longest : second.elapsedNs;
}

// --- Directory list model ---

// A panel's model and what it stands on: the core objects, the icons and the
// GUI preferences, loaded as at start-up. The listing is not polled.
class PanelModel
{
public:
    PanelModel()
    {
        Preferences::refreshPeriod.setValue(0);
        m_model = std::make_unique<DirListModel>(nullptr);
    }

    // Shows the folder sorted by name.
    bool open(const QString& dir)
    {
        if (!m_model->setCurrentDir(dirPathOf(dir)).isOk())
            return false;
        m_model->setSorting(0, Qt::AscendingOrder);
        return m_model->itemCount() > 1;
    }

    DirListModel& model() { return *m_model; }

private:
    std::unique_ptr<DirListModel> m_model;
};

// Runs a case on a panel showing the folder of the option "dir".
template <typename Case>
qint64 onPanel(const ProjectCases::Options& options, Case runCase)
{
    PanelModel panel;
    if (!panel.open(options.value(QStringLiteral("dir"))))
        return fail("cannot list the folder");
    return runCase(panel.model());
}

// A panel opens the folder of the option "dir": from the request to the end
// of the first paint of the whole panel. With "mode" of "data", the listing
// data's own load of the folder alone: the floor of any opening.
qint64 openPanel(const ProjectCases::Options& options)
{
    Preferences::refreshPeriod.setValue(0);
    const Path dir = dirPathOf(options.value(QStringLiteral("dir")));
    if (options.value(QStringLiteral("mode")) == QLatin1String("data")) {
        DirListData data(nullptr);
        WorkTimer timer;
        const Result result = data.load(dir);
        const qint64 elapsed = timer.nsecsElapsed();
        return result.isOk() && data.rowCount() > 1 ? elapsed : fail("cannot list the folder");
    }
    DirListPanel panel(nullptr, nullptr);
    panel.resize(900, 700);
    panel.show();
    QImage canvas(panel.size(), QImage::Format_ARGB32_Premultiplied);
    WorkTimer timer;
    const bool opened = panel.listView()->goToDir(dir);
    panel.render(&canvas);
    const qint64 elapsed = timer.nsecsElapsed();
    if (!opened || panel.listModel()->itemCount() <= 1)
        return fail("cannot open the folder");
    std::fprintf(stderr, "%d rows to the first paint: %.1f ms\n", panel.listModel()->itemCount(), elapsed / 1e6);
    return elapsed;
}

// The keystrokes of a quick filter: each adds one letter to the text.
const QStringList& keystrokes()
{
    static const QStringList texts{QStringLiteral("p"), QStringLiteral("ph"), QStringLiteral("pho"),
                                   QStringLiteral("phot"), QStringLiteral("photo"), QStringLiteral("phot"),
                                   QStringLiteral("pho"), QStringLiteral("ph"), QStringLiteral("p"), QString()};
    return texts;
}

// A user types a quick filter into a panel showing a big folder, one letter
// per turn of the event loop. The time is the longest wait of the GUI thread
// for one keystroke. With "mode" of "bare", the same expressions run over the
// bare names: the floor of any filtering.
qint64 quickFilterKeystroke(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    return onPanel(options, [&](DirListModel& model) -> qint64 {
        const int rows = model.itemCount();
        const bool bare = options.value(QStringLiteral("mode")) == QLatin1String("bare");
        QStringList names;
        for (int row = 0; row < rows; ++row)
            names << model.item(row).pathInfo.path.name();
        QList<int> shown;

        qint64 longest = 0;
        for (const QString& text : keystrokes()) {
            const GuiRunner::Run run = GuiRunner::run(
                [&] {
                    if (!bare) {
                        model.setQuickFilter(text);
                        return true;
                    }
                    shown.clear();
                    const QRegularExpression expression = TextMatching::quickFilterRegExp(text);
                    for (int row = 0; row < names.size(); ++row) {
                        if (text.isEmpty() || expression.match(names.at(row)).hasMatch())
                            shown.append(row);
                    }
                    return true;
                },
                [] { return true; }, 600000);
            if (!run.ok)
                return fail("the keystroke did not end");
            longest = std::max(longest, run.largestStallNs);
        }
        if (!bare && model.itemCount() != rows)
            return fail("the cleared quick filter does not show every row");
        std::fprintf(stderr, "%s: %d rows, longest keystroke %.1f ms\n", bare ? "bare names" : "model", rows,
                     longest / 1e6);
        if (!bare && longest > longestGuiWaitNs)
            std::fprintf(stderr, "MISSED: a keystroke made the GUI thread wait %.1f ms (limit 100 ms)\n", longest / 1e6);
        return longest;
    });
}

// The filter dialog counts the candidates of a big folder against the
// default predefined filters, whose MIME tests may read every file. The time
// is until the candidates are in; the GUI thread's longest wait meanwhile is
// reported. With "mode" of "bare", the same count on the GUI thread alone.
qint64 countFilterCandidates(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    return onPanel(options, [&](DirListModel& model) -> qint64 {
        CoreObjects::predefinedFilters()->reset();
        if (options.value(QStringLiteral("mode")) == QLatin1String("bare")) {
            PathInfos infos;
            for (const DirListItem& item : model.allItems())
                infos.append(item.pathInfo);
            const std::atomic_bool stop = false;
            WorkTimer timer;
            const QList<FilterModelItem> candidates =
                FilterModel::makeCandidates(infos, CoreObjects::predefinedFilters()->filters(), stop);
            const qint64 elapsed = timer.nsecsElapsed();
            return candidates.isEmpty() ? fail("no candidates") : elapsed;
        }
        FilterModel filters(&model, nullptr);
        bool loaded = false;
        QObject::connect(&filters, &FilterModel::loaded, [&] { loaded = true; });
        const GuiRunner::Run run = GuiRunner::run(
            [&] {
                filters.load();
                return true;
            },
            [&] { return loaded; }, 600000);
        if (!run.ok || filters.candidates().isEmpty())
            return fail("the candidates did not come");
        std::fprintf(stderr, "filter candidates: %d rows, longest GUI wait %.1f ms\n", model.itemCount(),
                     run.largestStallNs / 1e6);
        if (run.largestStallNs > longestGuiWaitNs)
            std::fprintf(stderr, "MISSED: counting made the GUI thread wait %.1f ms (limit 100 ms)\n",
                         run.largestStallNs / 1e6);
        return run.elapsedNs;
    });
}

// The sizes of all subfolders of a big folder arrive one by one from the
// folder-size collector while the panel shows it sorted by size. The time is
// until every size is shown; the passes over all rows (each one filter and
// sort) are counted and the GUI thread's longest wait is judged. With "mode"
// of "once", a single pass over the same rows; with "stall", the figure is
// the longest wait.
qint64 folderSizesArrive(const ProjectCases::Options& options)
{
    constexpr int mostPasses = 10;
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    return onPanel(options, [&](DirListModel& model) -> qint64 {
        model.setSorting(1, Qt::DescendingOrder);
        int passes = 0;
        QObject::connect(&model, &DirListModel::rowsChanged, [&passes] { ++passes; });

        if (options.value(QStringLiteral("mode")) == QLatin1String("once")) {
            const GuiRunner::Run run = GuiRunner::run(
                [&] {
                    model.setQuickFilter(QString());
                    return true;
                },
                [] { return true; }, 600000);
            return run.ok && passes == 1 ? run.elapsedNs : fail("no single pass");
        }

        int folders = 0;
        for (const DirListItem& item : model.data().items())
            folders += item.pathInfo.path.isDir() && item.pathInfo.path != model.currentDir() ? 1 : 0;
        if (folders == 0)
            return fail("the folder has no subfolders");
        // Shown once a pass over all rows ran after the last size came.
        bool allShown = false;
        QObject::connect(&model, &DirListModel::dirContentChanged, [&] {
            const QList<DirListItem>& items = model.data().items();
            allShown = std::all_of(items.cbegin(), items.cend(), [](const DirListItem& item) {
                return !item.pathInfo.path.isDir() || item.contentInfo.status == DirContentInfo::Complete;
            });
        });
        const GuiRunner::Run run = GuiRunner::run(
            [&] {
                model.collectDirInfo(0);
                return true;
            },
            [&allShown] { return allShown; }, 600000);
        if (!run.ok)
            return fail("not every size arrived");
        // Each subfolder holds one file of its own: the biggest come first.
        for (int row = model.firstSelectableRow(); row + 1 < model.itemCount(); ++row) {
            const DirListItem& item = model.item(row);
            const DirListItem& next = model.item(row + 1);
            if (item.pathInfo.path.isDir() && next.pathInfo.path.isDir()
                && item.contentInfo.totalSize < next.contentInfo.totalSize)
                return fail("the rows are not sorted by the sizes that came");
        }
        std::fprintf(stderr, "%d folder sizes in %d rows: %d passes over all rows, longest GUI wait %.1f ms\n", folders,
                     model.itemCount(), passes, run.largestStallNs / 1e6);
        if (passes > mostPasses)
            std::fprintf(stderr, "MISSED: %d passes (limit %d)\n", passes, mostPasses);
        reportGuiWait(run.largestStallNs, longestGuiWaitNs);
        return options.value(QStringLiteral("mode")) == QLatin1String("stall") ? run.largestStallNs : run.elapsedNs;
    });
}

// Select all, then invert, on a big folder. The time is the longer of the
// two. With "mode" of "bare", the marks are set on the listing's items
// directly: the floor of either.
qint64 selectAllAndInvert(const ProjectCases::Options& options)
{
    constexpr qint64 longestNs = 20 * 1000 * 1000;
    return onPanel(options, [&](DirListModel& model) -> qint64 {
        const bool bare = options.value(QStringLiteral("mode")) == QLatin1String("bare");
        const int selectable = model.itemCount() - model.firstSelectableRow();

        QElapsedTimer timer;
        timer.start();
        if (bare) {
            for (int row = model.firstSelectableRow(); row < model.itemCount(); ++row)
                model.item(row).setSelected(true);
        } else {
            model.selectAll();
        }
        const qint64 selectNs = timer.nsecsElapsed();
        if (!bare && (model.selectedItemCount() != selectable || !model.hasAllSelected()))
            return fail("not every row was selected");

        timer.restart();
        if (bare) {
            for (int row = model.firstSelectableRow(); row < model.itemCount(); ++row)
                model.item(row).setSelected(!model.item(row).isSelected());
        } else {
            model.invertSelection();
        }
        const qint64 invertNs = timer.nsecsElapsed();
        if (!bare && model.hasSelection())
            return fail("the inverted selection is not empty");

        const qint64 longest = std::max(selectNs, invertNs);
        std::fprintf(stderr, "%s: %d rows, select all %.2f ms, invert %.2f ms\n", bare ? "bare marks" : "model",
                     selectable, selectNs / 1e6, invertNs / 1e6);
        if (!bare && longest > longestNs)
            std::fprintf(stderr, "MISSED: %.1f ms (limit 20 ms each)\n", longest / 1e6);
        return longest;
    });
}

// Insert held on a folder: "changes" rows marked one after the other, each
// followed by the status line's update. The time is of all changes; against
// a folder of 1,000 rows it tells whether one change grows with the folder.
qint64 markRowByRow(const ProjectCases::Options& options)
{
    return onPanel(options, [&](DirListModel& model) -> qint64 {
        const int changes = options.value(QStringLiteral("changes")).toInt();
        const int first = model.firstSelectableRow();
        if (model.itemCount() - first < changes)
            return fail("fewer rows than changes");
        SelectionInfoWidget status(nullptr);
        status.setModel(&model);
        int updates = 0;
        QObject::connect(&model, &SelectableListModel::selectionChanged, [&] { ++updates; });

        QElapsedTimer timer;
        timer.start();
        for (int row = first; row < first + changes; ++row)
            model.toggleItemSelection(row, row);
        const qint64 elapsedNs = timer.nsecsElapsed();
        if (model.selectedItemCount() != changes || updates != changes || status.text().isEmpty())
            return fail("the marks or the status line are wrong");
        std::fprintf(stderr, "%d rows: %.2f us per selection change\n", model.itemCount() - first,
                     elapsedNs / 1e3 / changes);
        return elapsedNs;
    });
}

// Insert held in a panel whose main actions follow it: "changes" rows marked
// one after the other, each followed by the actions' enabled states. Against
// a folder of 1,000 rows it tells whether one change grows with the folder.
qint64 markRowWithActions(const ProjectCases::Options& options)
{
    ProgramWindow window;
    MainActions* actions = window.window().mainActions();
    if (!window.open(dirPathOf(options.value(QStringLiteral("dir")))))
        return fail("cannot open the folder");
    DirListModel& model = *window.panel().listModel();
    const int changes = options.value(QStringLiteral("changes")).toInt();
    const int first = model.firstSelectableRow();
    if (model.itemCount() - first < changes)
        return fail("fewer rows than changes");
    // The first mark enables Cut: from there on each change is the same work.
    model.toggleItemSelection(first, first);
    if (!actions->m_cutAction->isEnabled())
        return fail("the actions do not follow the selection");

    QElapsedTimer timer;
    timer.start();
    for (int row = first + 1; row <= first + changes; ++row)
        model.toggleItemSelection(row, row);
    const qint64 elapsedNs = timer.nsecsElapsed();
    if (model.selectedItemCount() != changes + 1 || actions->m_extractFromArchiveAction->isEnabled())
        return fail("the marks or the actions are wrong");
    std::fprintf(stderr, "%d rows: %.2f us per selection change with the actions\n", model.itemCount() - first,
                 elapsedNs / 1e3 / changes);
    return elapsedNs;
}

// A list's viewport painted again and again, as the list body paints it: the
// row's icon and texts. Each row has an exact icon of its own, as the icon
// loader delivers them. With "selected" of "all" every row is selected, so
// every icon is tinted; with "none", none is.
qint64 paintSelectedRows(const ProjectCases::Options& options)
{
    constexpr int visibleRows = 40;
    return onPanel(options, [&](DirListModel& model) -> qint64 {
        const int paints = options.value(QStringLiteral("paints")).toInt();
        const int rows = std::min(visibleRows, model.itemCount());
        const double dpr = 1.0;
        const int edge = int(Preferences::itemIconSize() * dpr);
        const int line = Preferences::baseLineHeight();
        for (int row = 0; row < rows; ++row) {
            QImage picture(edge, edge, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor::fromHsv(row * 9 % 360, 200, 220));
            painter.drawEllipse(QRectF(1, 1, edge - 2, edge - 2));
            painter.end();
            model.item(row).icon = QPixmap::fromImage(picture);
        }
        if (options.value(QStringLiteral("selected")) == QLatin1String("all"))
            model.selectAll();

        QImage canvas(800, rows * line, QImage::Format_ARGB32_Premultiplied);
        auto paint = [&] {
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            for (int row = 0; row < rows; ++row) {
                const RowData data = model.rowData(row);
                const QPixmap icon = model.icon(row, false, dpr);
                const int y = row * line;
                painter.drawPixmap(2, y + (line - edge) / 2, icon);
                painter.setPen(data.textColor.isValid() ? data.textColor : QColor(Qt::black));
                int x = edge + 6;
                for (const QString& text : data.texts) {
                    painter.drawText(QRect(x, y, 250, line), Qt::AlignVCenter, text);
                    x += 250;
                }
            }
        };
        paint();  // the first paint of a row makes what later paints reuse

        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < paints; ++i)
            paint();
        return timer.nsecsElapsed();
    });
}

// Find folder over a tree of folders, as the program runs it: the worker on
// a thread of its own, its reports queued to the GUI thread. The time is until
// its end; the reports per second go to standard error.
qint64 findFolders(const ProjectCases::Options& options)
{
    constexpr double mostReportsPerSecond = 15.0;
    const Path top = dirPathOf(options.value(QStringLiteral("dir")));
    const int expected = options.value(QStringLiteral("hits")).toInt();
    FindDirWorker worker(options.value(QStringLiteral("term")));
    worker.setRoots({}, {top});
    QThread thread;
    worker.moveToThread(&thread);
    QObject receiver;
    int reports = 0;
    int hits = 0;
    QEventLoop loop;
    QObject::connect(&worker, &FindDirWorker::progress, &receiver, [&](const Path&, const PathInfos& found) {
        ++reports;
        hits += int(found.size());
    });
    QObject::connect(&worker, &FindDirWorker::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(&thread, &QThread::started, &worker, &FindDirWorker::start);
    WorkTimer timer;
    thread.start();
    loop.exec();
    const qint64 elapsed = timer.nsecsElapsed();
    thread.quit();
    thread.wait();
    if (hits != expected)
        return fail("wrong number of folders found", QString::number(hits));
    const double perSecond = reports / (elapsed / 1e9);
    std::fprintf(stderr, "%d reports, %.1f per second, %d folders found\n", reports, perSecond, hits);
    // Short walks end with their one forced report; only a rate over a second says anything.
    if (elapsed > 1000 * 1000 * 1000 && perSecond > mostReportsPerSecond)
        std::fprintf(stderr, "MISSED: %.1f reports per second (limit %.0f)\n", perSecond, mostReportsPerSecond);
    return elapsed;
}

// The find-folder dialog is closed during a walk over a slow disk (each
// listing 50 ms); the time is from closing until the dialog and its thread
// are gone. With "mode" of "one", a single slow listing.
qint64 stopFindingFolders(const ProjectCases::Options& options)
{
    constexpr qint64 longestStopNs = 200 * 1000 * 1000;
    constexpr unsigned long listingMs = 50;
    if (options.value(QStringLiteral("mode")) == QLatin1String("one")) {
        WorkTimer timer;
        QThread::msleep(listingMs);
        (void)FileSystem::getChildPathInfos(dirPathOf(options.value(QStringLiteral("dir"))));
        return timer.nsecsElapsed();
    }
    auto* dialog = new FindDirDialog(QStringLiteral("folder"), nullptr);
    dialog->setRoots({}, {dirPathOf(options.value(QStringLiteral("dir")))});
    std::atomic<int> listed{0};
    dialog->setListingHook([&listed](const Path&) {
        ++listed;
        QThread::msleep(listingMs);
    });
    dialog->show();
    dialog->doStartSearch();
    // Well into the walk, at any point of a listing, with its reports shown.
    while (listed < 5)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QThread::msleep(17);
    WorkTimer timer;
    dialog->reject();
    delete dialog;
    const qint64 elapsed = timer.nsecsElapsed();
    std::fprintf(stderr, "closed after %d slow listings in %.1f ms\n", listed.load(), elapsed / 1e6);
    if (elapsed > longestStopNs)
        std::fprintf(stderr, "MISSED: the dialog took %.1f ms to close (limit 200 ms)\n", elapsed / 1e6);
    return elapsed;
}

// The folder buttons of a panel rebuilt for a folder 30 levels deep, as on
// every change of folder; the longest rebuild counts. With "mode" of "bare",
// as many plain buttons with the same names.
qint64 rebuildDirButtons(const ProjectCases::Options& options)
{
    constexpr qint64 longestRebuildNs = 5 * 1000 * 1000;
    const Path deep = dirPathOf(options.value(QStringLiteral("dir")));
    const bool bare = options.value(QStringLiteral("mode")) == QLatin1String("bare");
    const int rebuilds = options.value(QStringLiteral("rebuilds")).toInt();
    QWidget window;
    DirButtonBox box(&window);
    window.show();
    qint64 longest = 0;
    qint64 total = 0;
    for (int i = 0; i < rebuilds; ++i) {
        WorkTimer timer;
        if (bare) {
            qDeleteAll(window.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly));
            for (Path folder = deep; !folder.isNull(); folder = folder.parent())
                (new QPushButton(folder.name(), &window))->show();
        } else {
            box.setPath(deep);
        }
        const qint64 elapsed = timer.nsecsElapsed();
        total += elapsed;
        longest = std::max(longest, elapsed);
        QApplication::processEvents();
    }
    if (!bare && box.buttons().size() != deep.depth())
        return fail("wrong number of buttons", QString::number(box.buttons().size()));
    std::fprintf(stderr, "%s: %d buttons, longest rebuild %.2f ms\n", bare ? "bare" : "folder buttons", deep.depth(),
                 longest / 1e6);
    if (!bare && longest > longestRebuildNs)
        std::fprintf(stderr, "MISSED: a rebuild took %.2f ms (limit 5 ms)\n", longest / 1e6);
    return total;
}

// The places bar rebuilt with "bookmarks" bookmarks and "drives" drives,
// "rebuilds" times; the longest rebuild counts. A poll of the same drives
// afterwards must rebuild nothing. With "mode" of "bare", as many plain tool
// buttons made and deleted.
qint64 rebuildPlaces(const ProjectCases::Options& options)
{
    constexpr qint64 longestRebuildNs = 10 * 1000 * 1000;
    const bool bare = options.value(QStringLiteral("mode")) == QLatin1String("bare");
    const int bookmarkCount = options.value(QStringLiteral("bookmarks")).toInt();
    const int driveCount = options.value(QStringLiteral("drives")).toInt();
    const int rebuilds = options.value(QStringLiteral("rebuilds")).toInt();

    DrivesWatcher* watcher = CoreObjects::drivesWatcher();
    DriveInfos drives;
    for (int i = 0; i < driveCount; ++i) {
        DriveInfo drive;
        drive.path = Path::fromString(QStringLiteral("/media/drive%1").arg(i), true);
        drive.name = QStringLiteral("Drive %1").arg(i);
        drive.valid = true;
        drive.ready = true;
        drive.bytesTotal = 1000;
        drives << drive;
    }
    watcher->setActive(false);
    watcher->onDrivesRetrieved(drives);
    watcher->setActive(false);
    while (CoreObjects::bookmarks()->count() > 0)
        CoreObjects::bookmarks()->remove(CoreObjects::bookmarks()->items().first().path);
    for (int i = 0; i < bookmarkCount; ++i) {
        CoreObjects::bookmarks()->addBookmark(
            Bookmark{QStringLiteral("Bookmark %1").arg(i), Path::fromString(QStringLiteral("/srv/place %1").arg(i), true), {}});
    }

    // Both sides fill a row of the same shape in a shown window: no margins,
    // spacing 1, every button with stretch 1, the old buttons hidden, taken
    // out of the row and deleted later.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    PlacesToolBar* bar = bare ? nullptr : new PlacesToolBar(nullptr, &window);
    QWidget* row = bar;
    if (bare) {
        row = new QWidget(&window);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(1);
    }
    layout->addWidget(row);
    window.resize(1200, 40);
    window.show();
    QApplication::processEvents();
    QList<QToolButton*> plain;
    qint64 longest = 0;
    qint64 total = 0;
    for (int i = 0; i < rebuilds; ++i) {
        WorkTimer timer;
        if (bare) {
            for (QToolButton* button : std::as_const(plain)) {
                row->layout()->removeWidget(button);
                button->hide();
                button->deleteLater();
            }
            plain.clear();
            for (int b = 0; b < bookmarkCount + driveCount; ++b) {
                auto* button = new QToolButton(nullptr);
                button->setText(QStringLiteral("Place %1").arg(b));
                static_cast<QBoxLayout*>(row->layout())->addWidget(button, 1);
                button->show();
                plain.append(button);
            }
            row->adjustSize();
        } else {
            bar->updateButtons();
        }
        // What the event loop does next belongs to the rebuild: the old
        // buttons deleted (a loop started by processEvents() never deletes
        // them), the new ones laid out and painted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        const qint64 elapsed = timer.nsecsElapsed();
        total += elapsed;
        longest = std::max(longest, elapsed);
    }
    if (row->findChildren<QToolButton*>().size() != bookmarkCount + driveCount)
        return fail("old buttons left behind", QString::number(row->findChildren<QToolButton*>().size()));
    if (!bare) {
        if (bar->buttons().size() != bookmarkCount + driveCount)
            return fail("wrong number of buttons", QString::number(bar->buttons().size()));
        const QList<PlacesToolButton*> before = bar->buttons();
        watcher->onDrivesRetrieved(drives);
        watcher->setActive(false);
        if (bar->buttons() != before)
            return fail("a poll without changes rebuilt the bar");
    }
    std::fprintf(stderr, "%s: %d buttons, longest rebuild %.2f ms\n", bare ? "bare" : "places",
                 bookmarkCount + driveCount, longest / 1e6);
    if (!bare && longest > longestRebuildNs)
        std::fprintf(stderr, "MISSED: a rebuild took %.2f ms (limit 10 ms)\n", longest / 1e6);
    return total;
}

// The folder tabs' state after a change of the active panel and after a
// change of its folder, with the option "tabs" tabs, "rounds" times each; the
// longest update counts. With "mode" of "bare", as many plain buttons get the
// same tool tips and default marks.
qint64 updateTabButtons(const ProjectCases::Options& options)
{
    constexpr qint64 longestUpdateNs = 16 * 1000 * 1000;
    const Path first = dirPathOf(options.value(QStringLiteral("dir")));
    const Path second = first.parent();
    const int tabs = options.value(QStringLiteral("tabs")).toInt();
    const int rounds = options.value(QStringLiteral("rounds")).toInt();
    const bool bare = options.value(QStringLiteral("mode")) == QLatin1String("bare");
    // Tabs of folders that need not exist, the two folders of the panels among them.
    QList<Path> folders;
    for (int i = 0; i < tabs - 2; ++i)
        folders.append(second.childDir(QStringLiteral("tab %1").arg(i)));
    folders.append(first);
    folders.append(second);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tabBar = new ToolBar(&window);
    layout->addWidget(tabBar);
    qint64 longest = 0;
    qint64 total = 0;
    auto timed = [&](const std::function<void()>& work) {
        WorkTimer timer;
        work();
        const qint64 elapsed = timer.nsecsElapsed();
        total += elapsed;
        longest = std::max(longest, elapsed);
    };

    if (bare) {
        QList<QPushButton*> buttons;
        for (const Path& folder : std::as_const(folders))
            buttons.append(new QPushButton(folder.name(), tabBar));
        window.show();
        for (int round = 0; round < 2 * rounds; ++round) {
            const Path active = folders.at(tabs - 2 + round % 2);
            timed([&] {
                for (int i = 0; i < buttons.size(); ++i) {
                    const bool on = folders.at(i) == active;
                    const QString tip = folders.at(i).toFormattedPath();
                    buttons.at(i)->setToolTip(on ? QStringLiteral("Active tab\n") + tip : tip);
                    buttons.at(i)->setDefault(on);
                }
            });
            QApplication::processEvents();
        }
    } else {
        auto* workspace = new Workspace(nullptr, tabBar, &window);
        layout->addWidget(workspace);
        for (int i = 0; i < folders.size(); ++i)
            workspace->insertTabButton(i, folders.at(i));
        window.resize(1200, 700);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        workspace->leftPanel()->setCurrentDir(first);
        workspace->rightPanel()->setCurrentDir(second);
        const TabButton* firstButton = workspace->tabButtons().constFirst();
        DirListPanel* panels[] = {workspace->leftPanel(), workspace->rightPanel()};
        for (int round = 0; round < rounds; ++round) {
            // The focus goes to the other panel, whose folder has another tab.
            panels[round % 2]->listView()->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            if (workspace->activePanel() != panels[round % 2])
                return fail("the focus does not make a panel active");
            timed([&] { workspace->updateTabButtons(); });
            // The active panel's folder changes to the other folder and back.
            DirListPanel* active = workspace->activePanel();
            const Path other = active->currentDir() == first ? second : first;
            active->setCurrentDir(other);
            timed([&] { workspace->updateTabButtons(); });
            if (workspace->tabButtons().at(workspace->activeTabIndex())->path() != other)
                return fail("the active tab does not follow the folder");
            active->setCurrentDir(other == first ? second : first);
            QApplication::processEvents();
        }
        if (workspace->tabButtons().size() != tabs || workspace->tabButtons().constFirst() != firstButton)
            return fail("the tab buttons were made again");
    }
    std::fprintf(stderr, "%s: %d tabs, longest update %.2f ms\n", bare ? "bare" : "tab buttons", tabs, longest / 1e6);
    if (!bare && longest > longestUpdateNs)
        std::fprintf(stderr, "MISSED: an update of the tabs took %.2f ms (limit 16 ms)\n", longest / 1e6);
    return total;
}

// A panel's context menu built on the folder of the option "dir" with every
// row selected, "rounds" times; the longest counts. With "mode" of "bare", a
// menu of as many plain actions.
qint64 openPanelMenu(const ProjectCases::Options& options)
{
    constexpr qint64 longestMenuNs = 50 * 1000 * 1000;
    Preferences::refreshPeriod.setValue(0);
    const bool bare = options.value(QStringLiteral("mode")) == QLatin1String("bare");
    const int rounds = options.value(QStringLiteral("rounds")).toInt();
    MainWindow mainWindow;
    MainActions* actions = mainWindow.mainActions();
    DirListPanel panel(actions, nullptr);
    if (!panel.listView()->goToDir(dirPathOf(options.value(QStringLiteral("dir")))))
        return fail("cannot open the folder");
    panel.listModel()->selectAll();
    DirListContextMenuHandler handler(panel.listView(), actions);
    qint64 longest = 0;
    qint64 total = 0;
    int entries = 0;
    for (int i = 0; i < rounds; ++i) {
        WorkTimer timer;
        if (bare) {
            QMenu menu;
            for (int a = 0; a < 24; ++a)
                menu.addAction(QStringLiteral("Entry %1").arg(a));
            entries = int(menu.actions().size());
        } else {
            entries = int(handler.createMenu()->actions().size());
        }
        const qint64 elapsed = timer.nsecsElapsed();
        total += elapsed;
        longest = std::max(longest, elapsed);
    }
    std::fprintf(stderr, "%s: %d rows selected, %d entries, longest menu %.2f ms\n", bare ? "bare" : "panel menu",
                 panel.listModel()->selectedItemCount(), entries, longest / 1e6);
    if (!bare && longest > longestMenuNs)
        std::fprintf(stderr, "MISSED: a menu took %.2f ms (limit 50 ms)\n", longest / 1e6);
    return total;
}

// A list of N synthetic rows with an icon and a thumbnail each, counting
// what the view asks: the view's own cost, without a folder behind it.
class CountingListModel : public ListModel
{
public:
    explicit CountingListModel(int rows)
        : ListModel(nullptr)
        , m_rows(rows)
        , m_icon(solid(Preferences::itemIconSize(), QColor(70, 130, 180)))
        , m_thumbnail(solid(Preferences::thumbnailHeight(), QColor(200, 120, 60)))
    {
        m_sortColumn = 0;
    }

    int itemCount() const override { return m_rows; }
    int columnCount() const override { return 4; }
    QString columnName(int column) const override { return QStringLiteral("Column %1").arg(column); }
    RowData rowData(int row) const override
    {
        ++asks;
        RowData data;
        data.texts << QStringLiteral("photo-%1.jpg").arg(row) << QStringLiteral("%1 KiB").arg(row % 997)
                   << QStringLiteral("2026-12-15 10:%1").arg(row % 60, 2, 10, QLatin1Char('0'))
                   << QStringLiteral("-rw-r--r--");
        data.alternatedBackground = Preferences::hasAlternatedBackground(row);
        data.time = QDateTime::currentDateTime().addDays(-(row % 400));
        data.thermometerColumn = 2;
        return data;
    }
    QPixmap icon(int, bool, double) const override
    {
        ++asks;
        return m_icon;
    }
    QPixmap thumbnail(int, bool, double) const override
    {
        ++asks;
        return m_thumbnail;
    }
    int columnWidthPolicy(int column) const override { return column == 0 ? 1 : 0; }

    mutable qint64 asks = 0;

private:
    static QPixmap solid(int edge, const QColor& color)
    {
        QPixmap pixmap(edge, edge);
        pixmap.fill(color);
        return pixmap;
    }

    int m_rows;
    QPixmap m_icon;
    QPixmap m_thumbnail;
};

// A shown list view of the size of a panel over a CountingListModel.
class ListViewStage
{
public:
    explicit ListViewStage(int rows)
    {
        m_model = std::make_unique<CountingListModel>(rows);
        m_view = std::make_unique<ListView>(true, true, nullptr);
        m_view->setModel(m_model.get());
        m_view->resize(900, 700);
        m_view->show();
        m_view->setFocus();
        m_view->setCurrentIndex(0);
    }

    ListView& view() { return *m_view; }
    CountingListModel& model() { return *m_model; }

    // One full paint of the view into an image, as the window system asks it.
    void paint()
    {
        m_canvas.fill(Qt::white);
        m_view->render(&m_canvas);
    }

    // What one paint may ask: the fully visible rows plus one, times the
    // items of a row, for each of the row's data and its pixmap.
    qint64 allowedAsks() const
    {
        return qint64(m_view->body()->fullyVisibleRowCount() + 1) * m_view->itemsPerRow() * 2;
    }

private:
    std::unique_ptr<CountingListModel> m_model;
    std::unique_ptr<ListView> m_view;
    QImage m_canvas{900, 700, QImage::Format_ARGB32_Premultiplied};
};

// Full paints of a list view, half in list mode and half in thumbnail mode,
// scrolled to the middle. The cost must not depend on the number of rows.
qint64 paintListView(const ProjectCases::Options& options)
{
    ListViewStage stage(options.value(QStringLiteral("rows")).toInt());
    const int paints = options.value(QStringLiteral("paints")).toInt();
    qint64 elapsed = 0;
    for (ViewMode mode : {ViewMode::List, ViewMode::Thumbnails}) {
        stage.view().setViewMode(mode);
        QScrollBar* bar = stage.view().verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        stage.paint();  // the first paint of a mode makes what later paints reuse
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < paints / 2; ++i)
            stage.paint();
        elapsed += timer.nsecsElapsed();
    }
    return elapsed;
}

// What one paint asks of the model in each mode: rows' data, icons and
// thumbnails only for the visible rows plus one. The time is of the paints.
qint64 listViewAsks(const ProjectCases::Options& options)
{
    const int rows = options.value(QStringLiteral("rows")).toInt();
    ListViewStage stage(rows);
    QElapsedTimer timer;
    timer.start();
    bool missed = false;
    for (ViewMode mode : {ViewMode::List, ViewMode::Thumbnails}) {
        stage.view().setViewMode(mode);
        stage.model().asks = 0;
        stage.paint();
        const qint64 asks = stage.model().asks;
        std::fprintf(stderr, "%s, %d rows: %lld asks per paint (allowed %lld)\n",
                     mode == ViewMode::List ? "list" : "thumbnails", rows, static_cast<long long>(asks),
                     static_cast<long long>(stage.allowedAsks()));
        missed = missed || asks > stage.allowedAsks();
    }
    const qint64 elapsed = timer.nsecsElapsed();
    if (missed)
        std::fprintf(stderr, "MISSED: a paint asked for more than the visible rows plus one\n");
    return elapsed;
}

// Page Down held on a list: key repeats one per turn of the event loop, each
// followed by the paint it causes, until the end. The time is the longest
// wait of the GUI thread.
qint64 holdPageDown(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 30 * 1000 * 1000;
    const int rows = options.value(QStringLiteral("rows")).toInt();
    ListViewStage stage(rows);
    ListView& view = stage.view();
    std::function<void()> press = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&view, &key);
        if (view.currentIndex() < rows - 1)
            QTimer::singleShot(0, &view, press);
    };
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            press();
            return true;
        },
        [&] { return view.currentIndex() == rows - 1; }, 600000);
    if (!run.ok)
        return fail("Page Down did not reach the end");
    std::fprintf(stderr, "%d rows: longest GUI wait %.1f ms\n", rows, run.largestStallNs / 1e6);
    if (run.largestStallNs > longestGuiWaitNs)
        std::fprintf(stderr, "MISSED: Page Down made the GUI thread wait %.1f ms (limit 30 ms)\n",
                     run.largestStallNs / 1e6);
    return run.largestStallNs;
}

// Pasted URLs of plain files turned into items, against one stat per file
// (mode "stat"): the strings come from a listing made before the clock starts.
qint64 pasteInfos(const ProjectCases::Options& options)
{
    const QString dir = options.value(QStringLiteral("dir"));
    QStringList strings;
    for (const QString& name : QDir(dir).entryList(QDir::Files, QDir::Name))
        strings.append(dir + QLatin1Char('/') + name);
    if (strings.isEmpty())
        return fail("no files to paste", dir);
    const bool bare = options.value(QStringLiteral("mode")) == QLatin1String("stat");
    qsizetype found = 0;
    WorkTimer timer;
    if (bare) {
        struct stat st;
        for (const QString& string : std::as_const(strings))
            found += ::stat(QFile::encodeName(string).constData(), &st) == 0 ? 1 : 0;
    } else {
        found = Operations::stringsToPathInfos(strings, nullptr).size();
    }
    const qint64 elapsed = timer.nsecsElapsed();
    if (found != strings.size())
        return fail("not every file was found", QString::number(found));
    return elapsed;
}

// The copy-path preview rebuilt for each choice of separator and enclosing,
// with N items: it stops after a hundred, so N does not count.
qint64 copyPathPreview(const ProjectCases::Options& options)
{
    const int count = options.value(QStringLiteral("items")).toInt();
    Paths items;
    items.reserve(count);
    const Path base = Path::fromString(QStringLiteral("/srv/share/projects"), true);
    for (int i = 0; i < count; ++i)
        items.append(base.childFile(QStringLiteral("report %1.txt").arg(i)));
    CopyPathDialog dialog(base, items, nullptr);
    WorkTimer timer;
    for (int separator = 0; separator < dialog.itemSeparatorCombo()->count(); ++separator) {
        dialog.itemSeparatorCombo()->setCurrentIndex(separator);
        for (int enclosing = 0; enclosing < dialog.itemEnclosingCombo()->count(); ++enclosing)
            dialog.itemEnclosingCombo()->setCurrentIndex(enclosing);
    }
    const qint64 elapsed = timer.nsecsElapsed();
    if (count > 100 && !dialog.getText(true).endsWith(QLatin1String("...")))
        return fail("the preview did not stop after a hundred items");
    return elapsed;
}

// --- Archive member write-back ---

// The files of a folder, the first `count` of them.
Paths firstFiles(const Path& dir, int count)
{
    Paths files;
    for (const PathInfo& info : FileSystem::getChildPathInfos(dir)) {
        if (info.path.isFile())
            files.append(info.path);
    }
    std::sort(files.begin(), files.end(), [](const Path& a, const Path& b) { return a.name() < b.name(); });
    return files.mid(0, count);
}

// One check of the write-back over unchanged files; the bare side reads the
// status of the same files, which is all a check needs.
qint64 checkWrittenBackFiles(const ProjectCases::Options& options)
{
    const Paths files = firstFiles(dirPathOf(options.value(QStringLiteral("dir"))),
                                   options.value(QStringLiteral("files")).toInt());
    if (files.size() != options.value(QStringLiteral("files")).toInt())
        return fail("too few files in the folder");
    if (options.value(QStringLiteral("bare")) == QLatin1String("1")) {
        WorkTimer timer;
        qint64 seen = 0;
        for (const Path& file : files)
            seen += ArchiveUpdater::readStamp(file).isNull() ? 0 : 1;
        const qint64 elapsed = timer.nsecsElapsed();
        return seen == files.size() ? elapsed : fail("a file could not be read");
    }
    ArchiveUpdater updater(nullptr);
    const Path archive = Path::archiveRoot(Path(QStringLiteral("/nowhere/bench.zip")));
    for (const Path& file : files)
        updater.registerFile(archive.childFile(file.name()), file);
    WorkTimer timer;
    updater.checkFiles();
    return timer.nsecsElapsed();
}

// Opening a 10 MB member of a zip: the figure is the GUI thread's longest
// stall until the member's copy is there.
qint64 extractMemberToOpen(const ProjectCases::Options& options)
{
    const Path member = Path::archiveRoot(Path(options.value(QStringLiteral("file"))))
                            .childFile(QStringLiteral("member.bin"));
    Path copy;
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            copy = Operations::getArchiveTemporaryFile(member, nullptr);
            return true;
        },
        [&] { return !copy.isNull(); }, 600000);
    if (!run.ok || QFileInfo(copy.toString()).size() != 10 * 1024 * 1024)
        return fail("the member was not extracted");
    std::fprintf(stderr, "the member's copy there after %.1f ms; longest GUI wait %.1f ms\n", run.elapsedNs / 1e6,
                 run.largestStallNs / 1e6);
    answer(QStringLiteral("done"));
    return run.largestStallNs;
}

// --- The program as a whole ---

// Notes the end of the first paint after which `shows` holds: the paint runs
// inside the filter, so its end is known. Watches one widget, or every widget
// when given the application object.
class PaintWatch : public QObject
{
public:
    PaintWatch(QObject* watched, std::function<bool()> shows)
        : m_shows(std::move(shows))
    {
        watched->installEventFilter(this);
    }

    // Watches for the next paint from now on.
    void rearm() { m_endNs = -1; }
    bool painted() const { return m_endNs >= 0; }
    // The end of the paint on the monotonic clock, or -1.
    qint64 endNs() const { return m_endNs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_inside || m_endNs >= 0)
            return false;
        m_inside = true;
        watched->event(event);
        m_inside = false;
        if (m_shows())
            m_endNs = BenchRunner::monotonicNs();
        return true;
    }

private:
    std::function<bool()> m_shows;
    bool m_inside = false;
    qint64 m_endNs = -1;
};

// A shown panel of the size of a window's half, not polling, with its first
// empty paint done.
class ShownPanel
{
public:
    explicit ShownPanel(int height = 700)
    {
        Preferences::refreshPeriod.setValue(0);
        m_panel.resize(900, height);
        m_panel.show();
        m_panel.listView()->setFocus();
        waitFor([] { return false; }, 200);
    }

    DirListPanel& panel() { return m_panel; }
    DirListModel& model() { return *m_panel.listModel(); }
    QWidget* viewport() { return m_panel.listView()->body(); }

private:
    DirListPanel m_panel{nullptr, nullptr};
};

// The user asks a panel for a big folder: from the request to the end of the
// first paint of the list that shows its rows, events handled as they come.
qint64 openFolderToPaint(const ProjectCases::Options& options)
{
    ShownPanel shown;
    PaintWatch watch(shown.viewport(), [&] { return shown.model().itemCount() > 1; });
    const Path dir = dirPathOf(options.value(QStringLiteral("dir")));
    const qint64 start = BenchRunner::monotonicNs();
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            shown.panel().goToPath(dir);
            return true;
        },
        [&] { return watch.painted(); }, 600000);
    if (!run.ok)
        return fail("no paint showed the folder's rows");
    const qint64 elapsed = watch.endNs() - start;
    const DirListModel& model = shown.model();
    qint64 bytes = 0;
    for (int row = model.firstSelectableRow(); row < model.itemCount(); ++row)
        bytes += model.item(row).pathInfo.path.isFile() ? model.item(row).pathInfo.size : 0;
    answer(listingAnswer(model.itemCount() - model.firstSelectableRow(), bytes));
    std::fprintf(stderr, "%d rows painted after %.1f ms; longest GUI wait %.1f ms\n", model.itemCount(),
                 elapsed / 1e6, run.largestStallNs / 1e6);
    return elapsed;
}

// A shown panel opens a folder of "rows" files, whose icons are painted for
// the first time: the time is from the request to the end of the paint that
// shows every row's exact icon, made on the model's loader thread while each
// row shows its kind's icon. With "extensions" of "new" each row has an
// extension not seen before; with "one", all rows share one. Before the
// rows, the icon theme and the type database have been loaded by an icon of
// another extension, as in a program that has shown other folders.
qint64 showExactIcons(const ProjectCases::Options& options)
{
    if (!useIconTheme(options))
        return fail("no icon theme");
    const int rows = options.value(QStringLiteral("rows")).toInt();
    const Path dir = dirPathOf(options.value(QStringLiteral("dir")));
    const QPixmap warm = IconProvider::getSimpleSystemIconPixmap(
        PathInfo(dir.parent().childFile(QStringLiteral("warm.bin")), 0, 0, 0), Preferences::itemIconSize(), 1.0);
    if (warm.isNull())
        return fail("the icon theme gives no icons");
    // Every row in sight, so that every row asks for its icon.
    ShownPanel shown(Preferences::baseLineHeight() * (rows + 4) + 200);
    DirListModel& model = shown.model();
    const auto allExact = [&] {
        int exact = 0;
        for (int row = model.firstSelectableRow(); row < model.itemCount(); ++row)
            exact += model.item(row).icon.isNull() ? 0 : 1;
        return exact;
    };
    bool complete = false;
    PaintWatch watch(shown.viewport(), [&] { return model.itemCount() > rows && allExact() == rows; });
    const qint64 start = BenchRunner::monotonicNs();
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            shown.panel().goToPath(dir);
            return true;
        },
        [&] { return complete = watch.painted(); }, 600000);
    if (!run.ok || !complete)
        return fail("the exact icons did not all show", QString::number(allExact()));
    const qint64 elapsed = watch.endNs() - start;
    answer(QStringLiteral("%1 exact icons").arg(allExact()));
    std::fprintf(stderr, "%d rows with their exact icons painted after %.1f ms; longest GUI wait %.1f ms\n", rows,
                 elapsed / 1e6, run.largestStallNs / 1e6);
    return elapsed;
}

// A panel showing a big folder that does not change, polled every half second
// as a listing polls: the longest wait of the GUI thread over five periods.
// (An unchanged folder may be checked without being listed again, so the
// polls are counted by the clock.)
qint64 pollStall(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    constexpr int periodMs = 500;
    ShownPanel shown;
    const QString dir = options.value(QStringLiteral("dir"));
    if (!shown.panel().listView()->goToDir(dirPathOf(dir)) || shown.model().itemCount() <= 1)
        return fail("cannot open the folder");
    const int rows = shown.model().itemCount();
    waitFor([] { return false; }, 200);
    QElapsedTimer clock;
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            clock.start();
            Preferences::refreshPeriod.setValue(periodMs);
            return true;
        },
        [&] { return clock.elapsed() >= 5 * periodMs + periodMs / 2; }, 60000);
    if (!run.ok)
        return fail("the polling did not run");
    if (shown.model().itemCount() != rows)
        return fail("the unchanged folder's rows changed");
    std::fprintf(stderr, "%d rows polled for %lld ms: longest GUI wait %.1f ms\n", rows,
                 static_cast<long long>(clock.elapsed()), run.largestStallNs / 1e6);
    reportGuiWait(run.largestStallNs, longestGuiWaitNs);
    return run.largestStallNs;
}

// Both panels of the program's window show a big folder when a preference
// changes (the alternating row background, as the preferences dialog sets
// it): the GUI thread's longest wait until both have painted and a second
// more has passed for what comes after the change.
qint64 preferenceChangeStall(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    const Path dir = dirPathOf(options.value(QStringLiteral("dir")));
    ProgramWindow window;
    DirListPanel* right = window.window().rightPanel();
    if (!window.open(dir) || !right || !right->listView()->goToDir(dir))
        return fail("the panels cannot show the folder");
    waitFor([] { return false; }, 300);
    const int rows = window.panel().listModel()->itemCount();
    PaintWatch left(window.panel().listView()->body(), [] { return true; });
    PaintWatch other(right->listView()->body(), [] { return true; });
    QElapsedTimer since;
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            left.rearm();
            other.rearm();
            Preferences::setAlternatingBackground(!Preferences::alternatingBackground.value());
            since.start();
            return true;
        },
        [&] { return left.painted() && other.painted() && since.elapsed() > 1000; }, 600000);
    if (!run.ok)
        return fail("the panels were not painted after the change");
    if (window.panel().listModel()->itemCount() != rows || right->listModel()->itemCount() != rows)
        return fail("the rows changed");
    std::fprintf(stderr, "two panels of %d rows followed a preference change; longest GUI wait %.1f ms\n", rows,
                 run.largestStallNs / 1e6);
    reportGuiWait(run.largestStallNs, longestGuiWaitNs);
    return run.largestStallNs;
}

// The mouse moves over a panel in thumbnail mode that shows a big folder: a
// move to each visible cell's picture in turn, one per turn of the event
// loop, and the tool tip that a rest over every tenth asks for. The figure
// is the GUI thread's longest wait.
qint64 thumbnailHoverStall(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    constexpr int moves = 300;
    ShownPanel shown;
    DirListView* view = shown.panel().listView();
    view->setViewMode(ViewMode::Thumbnails);
    if (!view->goToDir(dirPathOf(options.value(QStringLiteral("dir")))) || shown.model().itemCount() <= 1)
        return fail("cannot open the folder");
    waitFor([] { return false; }, 300);
    const int first = view->firstVisibleIndex();
    const int visible = view->body()->fullyVisibleRowCount() * view->itemsPerRow();
    if (visible < 2)
        return fail("no thumbnails in sight");
    int done = 0;
    int tips = 0;
    std::function<void()> move = [&] {
        const int index = first + done % visible;
        const QRect cell = view->cellRect(index);
        const QPoint at(cell.center().x(), cell.top() + Preferences::thumbnailMargin() + Preferences::thumbnailHeight() / 2);
        QMouseEvent event(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
        if (done % 10 == 9) {
            QHelpEvent tip(QEvent::ToolTip, at, view->mapToGlobal(at));
            QCoreApplication::sendEvent(view, &tip);
            ++tips;
        }
        if (++done < moves)
            QTimer::singleShot(0, view, move);
    };
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            move();
            return true;
        },
        [&] { return done == moves; }, 600000);
    if (!run.ok)
        return fail("the moves did not end");
    std::fprintf(stderr, "%d moves and %d tool tips over %d thumbnails of %d rows: longest GUI wait %.1f ms\n", done,
                 tips, visible, shown.model().itemCount(), run.largestStallNs / 1e6);
    reportGuiWait(run.largestStallNs, longestGuiWaitNs);
    return run.largestStallNs;
}

// Inside an archive: with "mode" of "mkdir" a shown panel in the archive
// "file" makes a folder there, as the make-folder dialog's acceptance does, to
// the row of the new folder; with "back" the panel goes back into the folder
// "dir" of the archive after the archive changed (its listing must be read
// again). The figure is the GUI thread's longest wait.
qint64 archiveFolderStall(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    const QString file = options.value(QStringLiteral("file"));
    const Path root = Path::archiveRoot(Path(file));
    const bool mkdir = options.value(QStringLiteral("mode")) == QLatin1String("mkdir");
    ShownPanel shown;
    DirListView* view = shown.panel().listView();
    const Path inside = mkdir ? root : root.childDir(options.value(QStringLiteral("dir")));
    if (!view->goToDir(inside))
        return fail("cannot open the folder inside the archive");
    GuiRunner::Run run;
    if (mkdir) {
        const Path made = root.childDir(QStringLiteral("made here"));
        run = GuiRunner::run(
            [&] {
                shown.panel().operations()->doMakeDir(made);
                return true;
            },
            [&] { return shown.model().findItemByName(QStringLiteral("made here")) >= 0; }, 600000);
        if (!run.ok)
            return fail("the new folder does not show");
    } else {
        if (!view->goToDir(dirPathOf(QFileInfo(file).absolutePath())))
            return fail("cannot leave the archive");
        // The archive changed since its listing was read.
        const QDateTime later = QFileInfo(file).lastModified().addSecs(60);
        QFile archive(file);
        if (!archive.open(QIODevice::ReadWrite) || !archive.setFileTime(later, QFileDevice::FileModificationTime))
            return fail("cannot touch the archive");
        archive.close();
        bool back = false;
        run = GuiRunner::run(
            [&] {
                back = view->goBackward();
                return true;
            },
            [&] { return back && view->currentDir() == inside; }, 600000);
        if (!run.ok)
            return fail("going back did not reach the folder inside the archive");
    }
    std::fprintf(stderr, "%s inside the archive: %d rows after %.1f ms; longest GUI wait %.1f ms\n",
                 mkdir ? "made a folder" : "went back", shown.model().itemCount(), run.elapsedNs / 1e6,
                 run.largestStallNs / 1e6);
    reportGuiWait(run.largestStallNs, longestGuiWaitNs);
    answer(QStringLiteral("done"));
    return run.largestStallNs;
}

// "rows" rows of duplicates in groups of three, as the duplicates window
// lists them, lose a tenth of their files at once (deleted from the window):
// a third of those from groups that keep two files, two thirds two of a
// group, which sets its last file aside. The figure is the GUI thread's longest wait.
qint64 removeDuplicateRows(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    const int rows = options.value(QStringLiteral("rows")).toInt();
    const int groups = rows / 3;
    DuplicatesResults results;
    results.reserve(rows);
    for (int group = 0; group < groups; ++group) {
        for (int copy = 0; copy < 3; ++copy) {
            const Path file = Path::fromString(
                QStringLiteral("/srv/photos/folder %1/photo %2-%3.jpg").arg(group % 97).arg(group).arg(copy), false);
            results.append(DuplicatesResult{PathInfo(file, 1000 + group, 1700000000, 0100644), group, {}});
        }
    }
    DuplicatesModel model(nullptr);
    model.addResults(results);
    Paths removed;
    const int touched = rows / 15;
    for (int group = 0; group < touched; ++group) {
        removed.append(results.at(group * 3).pathInfo.path);
        if (group % 2 == 1)
            removed.append(results.at(group * 3 + 1).pathInfo.path);
    }
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            model.removeItems(removed);
            return true;
        },
        [] { return true; }, 600000);
    const int gone = (touched + 1) / 2 + touched / 2 * 3;
    if (!run.ok || model.itemCount() != groups * 3 - gone || model.setAsideItems().size() != touched / 2)
        return fail("the rows left are wrong", QString::number(model.itemCount()));
    std::fprintf(stderr, "%lld of %d rows removed: longest GUI wait %.1f ms\n", static_cast<long long>(removed.size()),
                 rows, run.largestStallNs / 1e6);
    if (rows >= 60000)
        reportGuiWait(run.largestStallNs, longestGuiWaitNs);
    return run.largestStallNs;
}

// A click on the size column of a panel showing a big folder: the longest
// wait of the GUI thread until the sorted rows are painted. With "mode" of
// "bare", the same items' sizes sorted alone.
qint64 sortBySizeStall(const ProjectCases::Options& options)
{
    constexpr qint64 longestGuiWaitNs = 100 * 1000 * 1000;
    const QString dir = options.value(QStringLiteral("dir"));
    if (options.value(QStringLiteral("mode")) == QLatin1String("bare")) {
        PathInfos infos = FileSystem::getChildPathInfos(dirPathOf(dir));
        if (infos.size() <= 1)
            return fail("cannot list the folder");
        WorkTimer timer;
        std::stable_sort(infos.begin(), infos.end(),
                         [](const PathInfo& a, const PathInfo& b) { return a.size > b.size; });
        return timer.nsecsElapsed();
    }
    ShownPanel shown;
    if (!shown.panel().listView()->goToDir(dirPathOf(dir)) || shown.model().itemCount() <= 1)
        return fail("cannot open the folder");
    waitFor([] { return false; }, 200);
    PaintWatch watch(shown.viewport(), [&] { return shown.model().sortColumn() == 1; });
    const GuiRunner::Run run = GuiRunner::run(
        [&] {
            shown.model().setSorting(1, Qt::DescendingOrder);
            return true;
        },
        [&] { return watch.painted(); }, 600000);
    if (!run.ok)
        return fail("the sorted rows were not painted");
    std::fprintf(stderr, "%d rows sorted by size: longest GUI wait %.1f ms\n", shown.model().itemCount(),
                 run.largestStallNs / 1e6);
    reportGuiWait(run.largestStallNs, longestGuiWaitNs);
    return run.largestStallNs;
}

// Letters typed into a panel showing a big folder: from each key event to the
// end of the paint that shows the filtered rows. The time is the longest.
qint64 quickFilterToPaint(const ProjectCases::Options& options)
{
    constexpr qint64 longestWaitNs = 100 * 1000 * 1000;
    ShownPanel shown;
    if (!shown.panel().listView()->goToDir(dirPathOf(options.value(QStringLiteral("dir"))))
        || shown.model().itemCount() <= 1)
        return fail("cannot open the folder");
    waitFor([] { return false; }, 200);
    // The typed letters become a pattern of the filter mode.
    QString before;
    PaintWatch watch(shown.viewport(), [&] { return shown.model().quickFilter() != before; });
    qint64 longest = 0;
    for (const QString& letter : {QStringLiteral("p"), QStringLiteral("h"), QStringLiteral("o")}) {
        before = shown.model().quickFilter();
        watch.rearm();
        const qint64 start = BenchRunner::monotonicNs();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A + (letter.at(0).unicode() - 'a'), Qt::NoModifier, letter);
        QCoreApplication::sendEvent(shown.panel().listView(), &key);
        if (!waitFor([&] { return watch.painted(); }, 60000))
            return fail("the filtered rows were not painted", letter);
        longest = std::max(longest, watch.endNs() - start);
    }
    std::fprintf(stderr, "%d rows shown for \"%s\": longest key to paint %.1f ms\n", shown.model().itemCount(),
                 qPrintable(shown.model().quickFilter()), longest / 1e6);
    if (longest > longestWaitNs)
        std::fprintf(stderr, "MISSED: a keystroke took %.1f ms to the paint (limit 100 ms)\n", longest / 1e6);
    return longest;
}

// The memory a panel's listing holds per item: the peak after loading the
// folder above the size before, over the entries. The time is the load's.
// First the listing alone is made and dropped, its peak above the size
// before noted: the panel's may be at most twice that (the memory the listing
// had is used again, so the panel's peak is its own).
qint64 memoryPerItem(const ProjectCases::Options& options)
{
    constexpr qint64 limitBytes = 1024;
    constexpr double limitRatio = 2.0;
    const QString dir = options.value(QStringLiteral("dir"));
    const qint64 beforeKib = BenchRunner::ownResidentKib();
    qint64 listingKib = 0;
    {
        ErrorCode code = ErrorCode::Success;
        const PathInfos listing = FileSystem::loadUnsortedDirContents(dirPathOf(dir), code, 0);
        if (code != ErrorCode::Success || listing.size() <= 1)
            return fail("cannot list the folder");
        listingKib = BenchRunner::ownPeakKib() - beforeKib;
    }
    PanelModel panel;
    WorkTimer timer;
    if (!panel.open(dir))
        return fail("cannot list the folder");
    const qint64 elapsed = timer.nsecsElapsed();
    const int entries = panel.model().itemCount();
    const qint64 panelKib = BenchRunner::ownPeakKib() - beforeKib;
    const qint64 perItem = panelKib * 1024 / entries;
    const double ratio = listingKib > 0 ? double(panelKib) / double(listingKib) : 0;
    std::fprintf(stderr, "%d entries: %lld bytes per item at the peak; %lld MiB, the listing alone %lld MiB (%.2f times)\n",
                 entries, static_cast<long long>(perItem), static_cast<long long>(panelKib / 1024),
                 static_cast<long long>(listingKib / 1024), ratio);
    if (perItem > limitBytes)
        std::fprintf(stderr, "MISSED: %lld bytes per listed item (limit 1 KiB)\n", static_cast<long long>(perItem));
    if (ratio > limitRatio)
        std::fprintf(stderr, "MISSED: the panel holds %.2f times the listing's memory (limit 2)\n", ratio);
    return elapsed;
}

// The program started with an empty configuration, as its entry point starts
// it, to the end of the first paints of both panels' rows (the home folder
// "home" listed in each); the child runs under the program's own application
// object. With "mode" of "nogui" it stops where a start without the
// interface stops: right after the application object.
qint64 startToFirstPaint(const ProjectCases::Options& options)
{
    auto* application = Application::instance();
    if (!application)
        return fail("the case needs the program's application object");
    WorkTimer timer;
    if (options.value(QStringLiteral("mode")) == QLatin1String("nogui")) {
        answer(QStringLiteral("no interface"));
        return timer.nsecsElapsed();
    }
    qputenv("HOME", QFile::encodeName(options.value(QStringLiteral("home"))));
    application->initialize();
    Application::setCharacterTypeLocale();
    MainWindow window;
    window.show();
    QCoreApplication::processEvents();
    // The first run's introduction is answered as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(20);
    QTimer::singleShot(0, &window, &MainWindow::start);
    std::vector<std::unique_ptr<PaintWatch>> watches;
    for (DirListPanel* panel : {window.leftPanel(), window.rightPanel()}) {
        watches.push_back(std::make_unique<PaintWatch>(panel->listView()->body(),
                                                       [panel] { return panel->listModel()->itemCount() > 1; }));
    }
    const auto painted = [&] {
        return std::all_of(watches.cbegin(), watches.cend(), [](const auto& watch) { return watch->painted(); });
    };
    if (!waitFor(painted, 120000))
        return fail("the panels' rows were not painted");
    const qint64 elapsed = timer.nsecsElapsed();
    QStringList rows;
    for (const DirListPanel* panel : {window.leftPanel(), window.rightPanel()})
        rows << QString::number(panel->listModel()->itemCount() - panel->listModel()->firstSelectableRow());
    answer(rows.join(QLatin1Char(' ')));
    return elapsed;
}

// Mouse moves and timer events sent through the application object, half of
// each; under the program's application object or, with "app" of "plain",
// under the toolkit's.
qint64 deliverEvents(const ProjectCases::Options& options)
{
    const bool program = options.value(QStringLiteral("app")) != QLatin1String("plain");
    if ((Application::instance() != nullptr) != program)
        return fail("the child runs under the wrong application object");
    class Receiver : public QWidget
    {
    public:
        qint64 received = 0;

    protected:
        void mouseMoveEvent(QMouseEvent*) override { ++received; }
        void timerEvent(QTimerEvent*) override { ++received; }
    };
    const int events = options.value(QStringLiteral("events")).toInt();
    Receiver receiver;
    receiver.setMouseTracking(true);
    receiver.resize(200, 200);
    receiver.show();
    waitFor([] { return false; }, 100);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QTimerEvent tick(1);
    WorkTimer timer;
    for (int i = 0; i < events / 2; ++i) {
        QCoreApplication::sendEvent(&receiver, &move);
        QCoreApplication::sendEvent(&receiver, &tick);
    }
    const qint64 elapsed = timer.nsecsElapsed();
    return receiver.received == events / 2 * 2 ? elapsed : fail("events were lost");
}

// The start-up every case of the project pays before its work: the process
// with its application object, and the core objects.
qint64 startUp(const ProjectCases::Options&)
{
    WorkTimer timer;
    return timer.nsecsElapsed();
}

const CaseTable& cases()
{
    static const CaseTable table{
        {QStringLiteral("startup"), startUp},
        {QStringLiteral("copymonitor"), copyTreeThroughMonitor},
        {QStringLiteral("staletemp"), cleanUpStaleTempDirs},
        {QStringLiteral("staletemps"), cleanUpStaleTempDirs},
        {QStringLiteral("targetzip"), targetInArchive},
        {QStringLiteral("extractzip"), extractDialogListing},
        {QStringLiteral("renamekey"), renamePreviewKeystroke},
        {QStringLiteral("poll"), pollUnchangedFolder},
        {QStringLiteral("infoclose"), closeCountingInfo},
        {QStringLiteral("icons"), showExactIcons},
        {QStringLiteral("iconlock"), iconMutexWait},
        {QStringLiteral("thumbcache"), paintCachedThumbnails},
        {QStringLiteral("thumbmemory"), fillThumbnailScreen},
        {QStringLiteral("pathkey"), completionKeystroke},
        {QStringLiteral("termkey"), completionKeystroke},
        {QStringLiteral("bookmarkkey"), completionKeystroke},
        {QStringLiteral("archivekey"), completionKeystroke},
        {QStringLiteral("quickfilter"), quickFilterKeystroke},
        {QStringLiteral("filtercount"), countFilterCandidates},
        {QStringLiteral("panelopen"), openPanel},
        {QStringLiteral("dirsizes"), folderSizesArrive},
        {QStringLiteral("dirsizestall"), folderSizesArrive},
        {QStringLiteral("selectall"), selectAllAndInvert},
        {QStringLiteral("selectchange"), markRowByRow},
        {QStringLiteral("actionstates"), markRowWithActions},
        {QStringLiteral("tint"), paintSelectedRows},
        {QStringLiteral("finddir"), findFolders},
        {QStringLiteral("finddirstop"), stopFindingFolders},
        {QStringLiteral("dirbuttons"), rebuildDirButtons},
        {QStringLiteral("places"), rebuildPlaces},
        {QStringLiteral("panelmenu"), openPanelMenu},
        {QStringLiteral("tabbuttons"), updateTabButtons},
        {QStringLiteral("viewpaint"), paintListView},
        {QStringLiteral("viewasks"), listViewAsks},
        {QStringLiteral("pagedown"), holdPageDown},
        {QStringLiteral("pasteinfos"), pasteInfos},
        {QStringLiteral("copypathpreview"), copyPathPreview},
        {QStringLiteral("writeback"), checkWrittenBackFiles},
        {QStringLiteral("openmember"), extractMemberToOpen},
        {QStringLiteral("folderpaint"), openFolderToPaint},
        {QStringLiteral("pollstall"), pollStall},
        {QStringLiteral("sortstall"), sortBySizeStall},
        {QStringLiteral("dupremove"), removeDuplicateRows},
        {QStringLiteral("archivemkdir"), archiveFolderStall},
        {QStringLiteral("archiveback"), archiveFolderStall},
        {QStringLiteral("thumbhover"), thumbnailHoverStall},
        {QStringLiteral("prefstall"), preferenceChangeStall},
        {QStringLiteral("filterpaint"), quickFilterToPaint},
        {QStringLiteral("itemmemory"), memoryPerItem},
        {QStringLiteral("startpaint"), startToFirstPaint},
        {QStringLiteral("notify"), deliverEvents},
    };
    return table;
}

}

bool ProjectCases::supports(const QString& id)
{
    return cases().contains(id);
}

qint64 ProjectCases::run(const QString& id, const Options& options)
{
    // Every case stands on the program's services, made as at its start,
    // except those that time the start itself or need none of it.
    static const QStringList bare{QStringLiteral("startpaint"), QStringLiteral("notify"), QStringLiteral("staletemp"),
                                  QStringLiteral("staletemps")};
    if (!bare.contains(id)) {
        Application* application = Application::instance();
        if (!application)
            return fail("the case needs the program's application object");
        application->initialize();
    }
    return runFromTable(cases(), id, options);
}

}
