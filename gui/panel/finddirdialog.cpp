/*
 * Runs a folder search behind a dialog and hands the chosen hit to whoever listens for
 * dirActivated(). startSearch() builds the dialog and calls doStartSearch(), which puts a worker
 * on the dialog's own thread. The worker's reports come back to updateProgress(), which fills the
 * model and the labels, and its end to onSearchFinished(), which lets the thread finish. The roots
 * and the listing hook are passed on once, at the start, so later changes to them have no effect
 * on a running search.
 */
#include "gui/panel/finddirdialog.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/panel/finddirworker.h"
#include "gui/panel/pathsmodel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace OB {

FindDirDialog* FindDirDialog::startSearch(const QString& text)
{
    Navigator* navigator = Navigator::instance();
    QWidget* mainWindow = Navigator::promptParent();
    auto* dialog = new FindDirDialog(text, mainWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Without a navigator the dialog still opens and searches; only the jump to the chosen folder
    // is left unconnected.
    if (navigator)
        QtUt::connect(dialog, &FindDirDialog::dirActivated, mainWindow, [navigator](const Path& dir) { navigator->goToPath(dir); });
    dialog->open();
    dialog->doStartSearch();
    return dialog;
}

FindDirDialog::FindDirDialog(const QString& text, QWidget* parent)
    : QDialog(parent)
    , m_text(text)
    , m_progressLabel(new ElidedLabel(this))
    , m_countLabel(new LineLabel(this))
    , m_model(new PathsModel(this))
    , m_view(new ListView(true, false, this))
    , m_buttonBox(new QDialogButtonBox(this))
    , m_goToButton(new PushButton(Texts::get(Texts::Id::GoTo), this))
{
    setWindowTitle(tr("Find folder"));
    m_view->setModel(m_model);

    auto* cancelButton = new PushButton(Texts::get(Texts::Id::Cancel), this);
    auto* equalizer = new WidthEqualizer(this);
    m_goToButton->setWidthEqualizer(equalizer);
    cancelButton->setWidthEqualizer(equalizer);
    // Disabled until updateProgress() has seen a hit, so the button cannot accept an empty list.
    m_goToButton->setEnabled(false);
    m_buttonBox->addButton(m_goToButton, QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(cancelButton, QDialogButtonBox::RejectRole);

    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_countLabel);
    bottom->addWidget(m_buttonBox);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progressLabel);
    layout->addWidget(m_view);
    layout->addLayout(bottom);

    QtUt::connect(m_view, &ListView::itemActivated, this, &FindDirDialog::accept);
    QtUt::connect(m_buttonBox, &QDialogButtonBox::accepted, this, &FindDirDialog::accept);
    QtUt::connect(m_buttonBox, &QDialogButtonBox::rejected, this, &FindDirDialog::reject);

    WindowSizePersistor::watchSize(this, 0.3, 0.5);
}

// The walk may be deep in a slow folder: it stops at the next one, and the
// thread must be gone before the worker and the dialog are.
FindDirDialog::~FindDirDialog()
{
    // The worker's start() keeps the thread's event loop busy for the whole search, so quit()
    // alone would take effect only after the last folder. The interruption flag is what makes the
    // walk return early and keeps wait() short.
    m_thread.requestInterruption();
    m_thread.quit();
    m_thread.wait();
    // The worker may have been deleted as the thread finished; the QPointer is null then and the
    // delete does nothing. It still points to a worker if the thread was never able to delete it.
    delete m_worker.data();
}

void FindDirDialog::setRoots(const Paths& bookmarkRoots, const Paths& searchDirs)
{
    m_roots = std::make_pair(bookmarkRoots, searchDirs);
}

void FindDirDialog::doStartSearch()
{
    auto* worker = new FindDirWorker(m_text);
    // An unset optional differs from a pair of empty lists: unset leaves the worker's own defaults
    // in place, while empty lists replace them and give a search without roots.
    if (m_roots)
        worker->setRoots(m_roots->first, m_roots->second);
    if (m_listingHook)
        worker->setListingHook(m_listingHook);
    // The worker was made without a parent because Qt refuses to move an object that has one. That
    // leaves its deletion to the thread's end and to the destructor.
    worker->moveToThread(&m_thread);
    m_worker = worker;
    QtUt::connect(&m_thread, &QThread::started, worker, &FindDirWorker::start);
    QtUt::connect(worker, &FindDirWorker::progress, this, &FindDirDialog::updateProgress);
    QtUt::connect(worker, &FindDirWorker::finished, this, &FindDirDialog::onSearchFinished);
    // Deferred deletions still run on the thread as it ends.
    QtUt::connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    m_thread.start(QThread::InheritPriority);
    m_view->setFocus();
}

void FindDirDialog::updateProgress(const Path& path, const PathInfos& found)
{
    // Both values go into a single arg() call, so a "%2" typed into the search text stays as typed
    // instead of being replaced by the folder. The last report has a null path and leaves the
    // folder part empty.
    m_progressLabel->setText(tr("Searching for \"%1\" in %2")
                                 .arg(m_text, path.isNull() ? QString()
                                                            : Preferences::formatDirName(
                                                                  FileNameCodec::displayText(path.toNativePath()))));
    // The count before adding tells whether a row may be chosen for the user: going from 0 to 3
    // hits makes row 0 current, going from 3 to 5 leaves the current row alone.
    const int before = m_model->itemCount();
    m_model->addItems(found);
    if (before == 0)
        m_view->setCurrentIndex(0);
    const int count = m_model->itemCount();
    m_countLabel->setText(tr("Found %n folder(s)", nullptr, count));
    m_goToButton->setEnabled(count > 0);
}

void FindDirDialog::onSearchFinished()
{
    m_progressLabel->setText(tr("Searching for \"%1\" finished.").arg(m_text));
    // The worker has nothing more to do, so the event loop may end; the thread's finished() then
    // schedules the worker's deletion.
    m_thread.quit();
}

void FindDirDialog::accept()
{
    // Emitted while the row can still be read. The base class closes the dialog afterwards, and
    // one made by startSearch() is deleted as a result.
    emit dirActivated(m_model->path(m_view->currentIndex()));
    QDialog::accept();
}

}
