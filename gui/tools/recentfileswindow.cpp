/*
 * Shows the history model in a list, with filter buttons, a search field and a button for clearing
 * the history. The buttons and the field both lead to updateFilter(), which reads the two together
 * and passes them to the model. load() has to be called to fill the list, as the constructor does
 * not do it; it also runs after the history dialog has been accepted. The keys act on the list's
 * current path through two actions of the window.
 */
#include "gui/tools/recentfileswindow.h"

#include "core/paths/texts.h"
#include "core/paths/textsearchparams.h"
#include "core/services/corepreferences.h"
#include "core/services/translator.h"
#include "gui/dirlist/basedirlistview.h"
#include "gui/foundation/buttongroup.h"
#include "gui/foundation/closingwindowhandler.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/searchablebuttongroup.h"
#include "gui/foundation/searchlineedit.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/windowstatepersistor.h"
#include "gui/operations/operations.h"
#include "gui/panel/basedirlistcontextmenuhandler.h"
#include "gui/preferences/clearhistorydialog.h"
#include "gui/tools/historylistmodel.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace OB {

namespace {

// Must equal the number of labels set in retranslate(): "All" and one for each of the four kinds
// of use.
const int filterCount = 5;

}

RecentFilesWindow::RecentFilesWindow()
    : BaseMainWindow(QStringLiteral("recent_files"))
{
    ClosingWindowHandler::registerClosingHandler(this);

    m_clearButton = new LinePushButton(nullptr);
    Translator::install(m_clearButton, [button = m_clearButton] {
        button->setText(Texts::get(Texts::Id::ClearHistory));
    });
    connect(m_clearButton, &QPushButton::clicked, this, &RecentFilesWindow::onClearListClicked);

    m_filterRow = new SearchableButtonGroup(filterCount, Qt::Horizontal, QStringLiteral("RecentFilesWindow/ActivePage"),
                                            nullptr);
    m_filterRow->registerAsEventHandlerFor(this);
    // Both signals end in the same slot, which ignores their arguments and reads the current text
    // and button itself, so neither filter undoes the other.
    connect(m_filterRow->searchLineEdit(), &QLineEdit::textChanged, this, &RecentFilesWindow::updateFilter);
    connect(m_filterRow->buttonGroup(), &ButtonGroup::indexChanged, this, &RecentFilesWindow::updateFilter);

    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(Spacing::normal());
    top->addWidget(m_filterRow);
    top->addStretch(1);
    top->addWidget(m_clearButton);

    m_model = new HistoryListModel(this);
    m_listView = new BaseDirListView(false, nullptr);
    m_listView->setModel(m_model);

    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::normal());
    column->addLayout(top);
    column->addWidget(m_listView);
    // The widgets created above without a parent get one here, when their layouts join that of the
    // window, and are from then on deleted with it.
    layout()->addLayout(column);

    BaseDirListContextMenuHandler::install(m_listView, m_model, this);

    m_goToAction = new QAction(this);
    m_goToAction->setShortcut(QKeySequence(Qt::Key_Space));
    connect(m_goToAction, &QAction::triggered, this, &RecentFilesWindow::goToCurrentItem);
    // Without this call the shortcut would do nothing, as Qt triggers it only for an action that
    // belongs to a widget.
    addAction(m_goToAction);
    m_viewAction = new QAction(this);
    m_viewAction->setShortcut(QKeySequence(Qt::Key_F3));
    connect(m_viewAction, &QAction::triggered, this, &RecentFilesWindow::viewCurrentItem);
    addAction(m_viewAction);

    m_listView->setFocus();
    WindowStatePersistor::watchGeometry(this, 0.5, 0.5);
    Translator::install(this, [this] { retranslate(); });
}

RecentFilesWindow::~RecentFilesWindow() = default;

void RecentFilesWindow::retranslate()
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(Texts::get(Texts::Id::RecentFiles),
                                                 QCoreApplication::applicationName()));
    // The order is bound to the values of History::Type, because updateFilter() casts the index of
    // the button to that type. "Edited" has index 3 and so filters by History::Type(3).
    m_filterRow->buttonGroup()->setLabels({tr("All"), tr("Run"), tr("Opened"), tr("Edited"), tr("Viewed")});
    m_goToAction->setText(Texts::get(Texts::Id::GoTo));
}

// The filter is applied again after loading, so that the model agrees with the buttons and the
// field, and the list returns to its first row.
void RecentFilesWindow::load()
{
    m_model->load();
    updateFilter();
}

void RecentFilesWindow::updateFilter()
{
    // "All" and no checked button alike show every kind.
    const int index = m_filterRow->buttonGroup()->currentIndex();
    // Index 0 and -1 both become type -1, which turns the type filter off; a higher index is used
    // as the type unchanged.
    m_model->setFilter(History::Type(index <= 0 ? -1 : index), m_filterRow->searchLineEdit()->text());
    // The row that was current may be gone or have moved after filtering, so the list starts again
    // from the top.
    m_listView->setCurrentIndex(0);
    m_listView->scrollCurrentIndexToView();
}

Path RecentFilesWindow::currentPath() const
{
    return m_listView->currentPath();
}

void RecentFilesWindow::goToCurrentItem()
{
    const Path path = currentPath();
    // The key also works when the list has no current path, and then nothing happens.
    if (!path.isNull())
        Operations::goToPath(path, nullptr);
}

void RecentFilesWindow::viewCurrentItem()
{
    const Path path = currentPath();
    if (path.isNull())
        return;
    // The extension alone decides which viewer opens; the content is not looked at. The text
    // viewer gets default search parameters, since this window has no text search to pass on.
    if (CorePreferences::hasImageExtension(path))
        Operations::viewImage(path, Paths(), this);
    else
        Operations::viewFile(path, this, TextSearchParams());
}

// open() returns at once, so the list is reloaded through the accepted signal and not after the
// call. A cancelled dialog leaves the list as it is.
void RecentFilesWindow::onClearListClicked()
{
    auto* dialog = new ClearHistoryDialog(this);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::accepted, this, &RecentFilesWindow::load);
    dialog->open();
}

}
