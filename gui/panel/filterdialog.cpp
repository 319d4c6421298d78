/*
 * Shows the candidates of a FilterModel as a list with check boxes and applies the ticked ones to
 * the panel's view. Data flows both ways: after a count, onLoaded copies the view's filter into
 * the ticks, and a tick then comes back through rowDataChanged to onFilterChanged, which sets the
 * view's filter. Page, search text and preference changes end in updateListView, which picks the
 * visible rows first and the current row second. The view may be null, in which case the model
 * counts an empty listing and no filter is applied.
 */
#include "gui/panel/filterdialog.h"

#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "core/services/corepreferences.h"
#include "core/services/translator.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/buttongroup.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/foundation/searchablebuttongroup.h"
#include "gui/foundation/searchlineedit.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/operations/operations.h"
#include "gui/panel/filtermodel.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace OB {

FilterDialog::FilterDialog(DirListView* view, QWidget* parent)
    : Dialog(QStringLiteral("filter"), parent)
    , m_pageSelector(new SearchableButtonGroup(3, Qt::Horizontal, QStringLiteral("FilterDialog/ActivePage"), this))
    , m_listView(nullptr)
    , m_model(nullptr)
    , m_view(view)
{
    setWindowTitle(QStringLiteral("%1 (%2)").arg(Texts::get(Texts::Id::SetFilter), Texts::get(Texts::Id::Experimental)));

    m_pageSelector->registerAsEventHandlerFor(this);
    m_pageSelector->buttonGroup()->setLabels(
        {Texts::get(Texts::Id::Extension), Texts::get(Texts::Id::Date), tr("Predefined")});
    // updateListView uses m_model and m_listView without checking them, and both are still null
    // here. Nothing between this line and their creation may change the page or the search text.
    connect(m_pageSelector->buttonGroup(), &ButtonGroup::indexChanged, this, &FilterDialog::updateListView);
    connect(m_pageSelector->searchLineEdit(), &QLineEdit::textChanged, this, &FilterDialog::updateListView);

    m_model = new FilterModel(view ? view->model() : nullptr, this);
    connect(m_model, &ListModel::rowDataChanged, this, &FilterDialog::onFilterChanged);
    connect(m_model, &FilterModel::loaded, this, &FilterDialog::onLoaded);

    m_listView = new ListView(true, false, this);
    m_listView->setModel(m_model);
    m_listView->installEventFilter(this);

    auto* customize = new PushButton(this);
    // Qt may let Enter press an auto-default button, and here Enter is meant for Close.
    customize->setAutoDefault(false);
    Translator::install(customize, [customize] {
        customize->setText(Texts::get(Texts::Id::Customize) + QStringLiteral("..."));
    });
    connect(customize, &QPushButton::clicked, this, &FilterDialog::onCustomizeClicked);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QVBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(Spacing::normal());
    top->addWidget(m_pageSelector);
    top->addWidget(m_listView);
    layout()->addLayout(top);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(customize);
    bottom->addWidget(buttons);
    layout()->addLayout(bottom);

    WindowSizePersistor::watchSize(this, 0.3, 0.5);
    if (Preferences* preferences = Preferences::instance())
        connect(preferences, &Preferences::changed, this, &FilterDialog::updateListView);
    m_listView->setFocus();
}

FilterDialog::~FilterDialog() = default;

void FilterDialog::load()
{
    // A second load() during a count keeps the cursor override it already has, so the single reset
    // in onLoaded is enough to undo it.
    if (!m_waitCursor)
        m_waitCursor = std::make_unique<ScopedCursorOverride>(Qt::WaitCursor);
    m_model->load();
}

void FilterDialog::onLoaded()
{
    // setCurrentFilter emits no signal, so restoring the ticks does not run onFilterChanged and
    // set the view's filter again. The updateListView below makes the list show them, through the
    // rowsChanged of setQuickFilter.
    if (m_view)
        m_model->setCurrentFilter(m_view->model()->filter());
    updateListView();
    m_waitCursor.reset();
}

void FilterDialog::updateListView()
{
    const int page = m_pageSelector->buttonGroup()->currentIndex();
    const QString text = m_pageSelector->searchLineEdit()->text();
    m_model->setQuickFilter(static_cast<FilterModelMode>(std::clamp(page, -1, 2)), text);

    // A search selects its first hit. Without one, the row that fits the view's current file is
    // selected: on page 0, a current file with extension pdf selects the pdf row. A folder or no
    // current item leaves -1, no row.
    int row = -1;
    if (!text.isEmpty()) {
        row = 0;
    } else if (m_view) {
        const DirListItem current = m_view->currentItem();
        const Path path = current.pathInfo.path;
        if (!path.isNull() && path.isFile()) {
            switch (page) {
            case 0:
                row = m_model->findExtension(path.fileExtension());
                break;
            case 1:
                row = m_model->findDate(TimeUtils::timestampToDateTime(current.pathInfo.timestamp).date());
                break;
            case 2:
                row = m_model->findFirstPredefinedFilter(path);
                break;
            default:
                break;
            }
        }
    }
    // With no visible rows the upper bound is 0 - 1 = -1, so a search without hits clears the
    // current row instead of pointing at row 0.
    m_listView->setCurrentIndex(std::min(row, m_model->itemCount() - 1));
    m_listView->scrollCurrentIndexToCenter();
}

void FilterDialog::onFilterChanged()
{
    const Filter filter = m_model->currentFilter();
    if (m_view)
        m_view->setFilter(filter);
    // Unticking the last candidate gives a null filter, which clears the view's filter but must
    // not overwrite the remembered one.
    if (!filter.isNull())
        CorePreferences::setLastFilter(filter);
}

void FilterDialog::onCustomizeClicked()
{
    Dialog* editor = Operations::showPredefinedFilterPreferences(this);
    // The model counts with a copy of the predefined filters, so edits to them show up only after
    // a new count. The reload runs however the editor was closed.
    if (editor)
        connect(editor, &QDialog::finished, this, &FilterDialog::load);
}

bool FilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The list would activate the row; here the key belongs to the dialog's Close.
            QCoreApplication::sendEvent(this, event);
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}

}
