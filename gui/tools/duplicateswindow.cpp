/*
 * Collects the criteria for a duplicate search and runs the search on a worker thread.
 * startSearch() checks the locations, makes a fresh DuplicatesThread and switches the controls;
 * its batches come back through a queued connection to onProgressReported(), which feeds the model
 * and keeps the current row. abortSearch() only asks the thread to stop, so every end is handled
 * in onSearchFinished(). updateControls() derives the usable widgets from m_status, which must
 * therefore be set before that call.
 */
#include "gui/tools/duplicateswindow.h"

#include "core/paths/texts.h"
#include "core/services/history.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/basedirlistview.h"
#include "gui/dirlist/selectioninfowidget.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/filesizeedit.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowstatepersistor.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"
#include "gui/panel/basedirlistcontextmenuhandler.h"
#include "gui/tools/duplicatesmodel.h"
#include "gui/tools/duplicatesoperations.h"
#include "gui/tools/duplicatesthread.h"
#include "gui/tools/toolwindowutils.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

namespace OB {

namespace {

using U = ToolWindowUtils;

}

DuplicatesWindow::DuplicatesWindow()
    : BaseMainWindow(QStringLiteral("find_duplicate_files"))
{
    QWidget* central = centralWidget();

    m_locationLabel = new LineLabel(central);
    m_locationEdit = new PathLineEdit(central);
    m_locationEdit->setAcceptFiles(false);
    QtUt::connect(m_locationEdit, &QLineEdit::returnPressed, this, &DuplicatesWindow::startSearch);
    m_subfoldersBox = new CheckBox(central);
    m_subfoldersBox->setChecked(true);
    Translator::install(m_subfoldersBox, [box = m_subfoldersBox] {
        box->setText(Texts::get(Texts::Id::InSubfolders));
    });
    m_hiddenItemsBox = new CheckBox(central);
    m_hiddenItemsBox->setChecked(Preferences::hiddenItemsShown.value());
    Translator::install(m_hiddenItemsBox, [box = m_hiddenItemsBox] {
        box->setText(Texts::get(Texts::Id::HiddenItems));
    });
    m_searchButton = new PushButton(central);
    QtUt::connect(m_searchButton, &QPushButton::clicked, this, &DuplicatesWindow::startSearch);
    m_abortButton = new PushButton(central);
    m_abortButton->hide();
    QtUt::connect(m_abortButton, &QPushButton::clicked, this, &DuplicatesWindow::abortSearch);
    auto* equalizer = new WidthEqualizer(this);
    m_searchButton->setWidthEqualizer(equalizer);
    m_abortButton->setWidthEqualizer(equalizer);

    m_compareByLabel = new LineLabel(central);
    m_compareByComboBox = new LineComboBox(central);
    // The entries start without text; retranslate() fills them in. Their positions are the values
    // of DuplicatesThread::SearchMode, 0 to 3, because startSearch() casts the current index
    // straight to that enum.
    for (int mode = 0; mode < 4; ++mode)
        m_compareByComboBox->addItem(QString());
    m_nameLabel = new LineLabel(central);
    m_namePatternComboBox = new NameFilterComboBox(QStringLiteral("DuplicatesWindow/NamePatternHistory"), central);
    m_minimumSizeLabel = new LineLabel(central);
    m_minimumSizeEdit = new FileSizeEdit(central);
    m_statusWidget = new SearchStatusWidget(central);

    m_model = new DuplicatesModel(this);
    m_listView = new BaseDirListView(true, central);
    m_listView->setModel(m_model);
    BaseDirListContextMenuHandler::install(m_listView, m_model, this,
                                           new DuplicatesOperations(m_listView, m_model));
    SelectionInfoWidget::addToFooter(m_listView, m_model);

    // The option widgets were created under the central widget, but adding their rows to this
    // layout makes m_optionsWidget their parent. One setEnabled() on it in updateControls()
    // therefore reaches all of them.
    m_optionsWidget = new QWidget(central);
    auto* options = new QVBoxLayout(m_optionsWidget);
    options->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* first = U::newRow();
    first->addWidget(m_nameLabel);
    first->addWidget(m_namePatternComboBox);
    U::addGap(first);
    first->addWidget(m_compareByLabel);
    first->addWidget(m_compareByComboBox);
    U::addGap(first);
    first->addWidget(m_minimumSizeLabel);
    first->addWidget(m_minimumSizeEdit);
    options->addLayout(first);
    QHBoxLayout* second = U::newRow();
    second->addWidget(m_locationLabel);
    second->addWidget(m_locationEdit);
    U::addGap(second);
    second->addWidget(m_subfoldersBox);
    U::addGap(second);
    second->addWidget(m_hiddenItemsBox);
    options->addLayout(second);

    QVBoxLayout* box = layout();
    box->addWidget(m_optionsWidget);
    QHBoxLayout* buttons = U::newRow();
    buttons->addWidget(m_searchButton);
    buttons->addWidget(m_abortButton);
    U::addGap(buttons);
    buttons->addWidget(m_statusWidget);
    buttons->addStretch(1);
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        buttons->addWidget(help);
    box->addLayout(buttons);
    box->addWidget(m_listView);

    // Comes after all the widgets are made: the class gives their pointers no initial value, and
    // retranslate() and updateControls() use them without a test.
    Translator::install(this, [this] { retranslate(); });
    updateControls();
    WindowStatePersistor::watchGeometry(this, 0.5, 0.5);
}

DuplicatesWindow::~DuplicatesWindow()
{
    // The thread has no parent that would delete it with the window. m_thread is a QPointer and
    // turns null once a finished thread has been deleted, and deleting null does nothing.
    delete m_thread;
}

void DuplicatesWindow::setSearchWhere(const Path& path)
{
    m_locationEdit->setPath(path);
    m_locationEdit->selectAll();
}

void DuplicatesWindow::startSearch()
{
    const auto mode = DuplicatesThread::SearchMode(m_compareByComboBox->currentIndex());
    m_model->clear();
    // Name is the one mode whose groups can hold files of different sizes; equal content implies
    // equal size.
    m_model->setSortBySize(mode != DuplicatesThread::Name);
    m_namePatternComboBox->saveHistory();

    // An empty location would be read as the whole disk.
    const QString location = m_locationEdit->originalText();
    const QStringList parts = location.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Parts made of blanks count as empty, so " ; ;" is refused. An empty text gives no parts at
    // all, and all_of() is true for an empty range, which refuses it as well.
    if (std::all_of(parts.begin(), parts.end(), [](const QString& part) { return part.trimmed().isEmpty(); })) {
        WidgetUtils::warning(this, QCoreApplication::applicationName(),
                             tr("Enter the folder to search in; several folders are separated by \";\"."),
                             QMessageBox::Ok, QMessageBox::Ok);
        m_locationEdit->setFocus();
        return;
    }
    const Paths paths = Operations::parseAndValidatePaths(location, this);
    if (paths.isEmpty())
        return;
    if (std::any_of(paths.begin(), paths.end(), [](const Path& path) { return path.isArchived(); })) {
        WidgetUtils::warning(this, QCoreApplication::applicationName(),
                             Texts::get(Texts::Id::SearchInArchivesNotSupported), QMessageBox::Ok, QMessageBox::Ok);
        m_locationEdit->setFocus();
        return;
    }
    CoreObjects::history()->addUsedDirs(paths);

    // Made without a parent: the window deletes it, through onSearchFinished() or in its
    // destructor. The criteria are read from the widgets here, once for each search.
    m_thread = new DuplicatesThread(paths, mode, m_namePatternComboBox->currentText(),
                                    m_minimumSizeEdit->getFileSize(), m_subfoldersBox->isChecked(),
                                    m_hiddenItemsBox->isChecked(), nullptr);
    // The signal is emitted on the search thread while the slot touches widgets and the model, so
    // the call must be queued to the window's thread.
    QtUt::connect(m_thread.data(), &DuplicatesThread::progressReported, this, &DuplicatesWindow::onProgressReported,
                  Qt::QueuedConnection);
    QtUt::connect(m_thread.data(), &QThread::finished, this, &DuplicatesWindow::onSearchFinished);

    m_status = SearchStatus::Searching;
    m_statusWidget->updateStatus(m_status, Path());
    updateControls();
    m_listView->setCurrentIndex(-1);
    m_listView->setFocus();
    m_thread->start(QThread::InheritPriority);
}

void DuplicatesWindow::abortSearch()
{
    // The controls are left as they are: requestInterruption() returns at once while the thread
    // may still be working, and onSearchFinished() switches them once it has ended.
    m_status = SearchStatus::Aborted;
    if (m_thread)
        m_thread->requestInterruption();
}

void DuplicatesWindow::onProgressReported(const Path& path, const DuplicatesResults& results)
{
    // Batches already queued when the user aborts still arrive here; they are added and shown with
    // the Aborted status.
    m_statusWidget->updateStatus(m_status, path);
    if (results.isEmpty())
        return;
    const int current = m_listView->currentIndex();
    if (!m_listView->isValidIndex(current)) {
        m_model->addResults(results);
        return;
    }
    // The item is remembered by bucket and index, not by row, as new files can push it down: if
    // two rows come in above row 5, findRow() gives 7. Both numbers are copied first because the
    // reference into the model may not outlast addResults().
    const DuplicatesItem& item = m_model->item(current);
    const int bucketId = item.bucketId;
    const int index = item.index;
    m_model->addResults(results);
    m_listView->setCurrentIndex(m_model->findRow(bucketId, index));
}

void DuplicatesWindow::onSearchFinished()
{
    if (m_thread)
        m_thread->deleteLater();
    // An aborted search stays Aborted; only one that ran to its end becomes Finished.
    if (m_status == SearchStatus::Searching)
        m_status = SearchStatus::Finished;
    m_statusWidget->updateStatus(m_status, Path());
    updateControls();
}

void DuplicatesWindow::updateControls()
{
    // An aborted search keeps these until its thread has ended.
    const bool searching = m_status == SearchStatus::Searching;
    m_locationEdit->setEnabled(!searching);
    m_optionsWidget->setEnabled(!searching);
    m_searchButton->setVisible(!searching);
    m_abortButton->setVisible(searching);
    m_searchButton->setDefault(!searching);
    m_searchButton->setAutoDefault(!searching);
    m_abortButton->setDefault(searching);
    m_abortButton->setAutoDefault(searching);
}

void DuplicatesWindow::retranslate()
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(QCoreApplication::applicationName(),
                                                 Texts::get(Texts::Id::FindDuplicateFiles)));
    m_locationLabel->setText(Texts::get(Texts::Id::Location));
    m_searchButton->setText(Texts::get(Texts::Id::Search));
    m_abortButton->setText(Texts::get(Texts::Id::Abort));
    m_compareByLabel->setText(tr("Compare by"));
    m_nameLabel->setText(Texts::get(Texts::Id::Name));
    m_minimumSizeLabel->setText(tr("Minimum size"));
    const QStringList modes{tr("content"), tr("name"), tr("name and size"), tr("name and content")};
    // The order of the texts must match SearchMode, and their number the items added in the
    // constructor.
    for (int mode = 0; mode < modes.size(); ++mode)
        m_compareByComboBox->setItemText(mode, modes.at(mode));
    // Draws the status again in the new language; the path of a running search is missing from it
    // until the next report.
    m_statusWidget->updateStatus(m_status, Path());
}

void DuplicatesWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (m_searchButton->isVisible() && m_searchButton->isEnabled()) {
            m_searchButton->animateClick();
            return;
        }
    } else if (key == Qt::Key_Escape) {
        // Escape works in steps: while the abort button is shown it stops the search, and only a
        // later press closes the window. With results in the list the user is asked first, and a
        // refusal uses up the key.
        if (m_abortButton->isVisible() && m_abortButton->isEnabled()) {
            m_abortButton->click();
            return;
        }
        if (m_model->itemCount() > 0
            && !WidgetUtils::yesNoQuestion(this, windowTitle(), Texts::get(Texts::Id::CloseTheWindow), true))
            return;
        close();
    }
    BaseMainWindow::keyPressEvent(event);
}

}
