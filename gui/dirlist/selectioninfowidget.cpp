/*
 * Builds the label text from the model's row count and selection totals, anew on each selection or
 * row count signal. A left click is passed on to the model's toggleSelection, whose signal then
 * brings the new text back. The tool tip is computed when it is asked for, and a flag remembers
 * that it was shown so that the next text update can hide it.
 */
#include "gui/dirlist/selectioninfowidget.h"

#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/translator.h"
#include "gui/dirlist/basedirlistmodel.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/dirlist/listview.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace OB {

namespace {

struct Counts
{
    int files = 0;
    int dirs = 0;
};

// Files alone or folders alone need one count; a mix gives the sum with both parts in brackets,
// and so does an empty list. Each form starts with a space because it follows a caption such as
// "Total:".
QString countsText(const Counts& counts)
{
    if (counts.dirs == 0 && counts.files > 0)
        return QLatin1Char(' ') + Texts::getN(Texts::IdN::Files, counts.files);
    if (counts.files == 0 && counts.dirs > 0)
        return QLatin1Char(' ') + Texts::getN(Texts::IdN::Folders, counts.dirs);
    return QStringLiteral(" %1 (%2, %3)")
        .arg(Texts::getN(Texts::IdN::Items, counts.files + counts.dirs), Texts::getN(Texts::IdN::Files, counts.files),
             Texts::getN(Texts::IdN::Folders, counts.dirs));
}

}

SelectionInfoWidget::SelectionInfoWidget(QWidget* parent) : ElidedLabel(parent)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    Translator::install(this, [this] { updateText(); });
}

SelectionInfoWidget* SelectionInfoWidget::addToFooter(ListView* view, const BaseDirListModel* model)
{
    auto* widget = new SelectionInfoWidget(view);
    widget->setModel(model);
    view->addFooterChildWidget(widget);
    return widget;
}

void SelectionInfoWidget::setModel(const BaseDirListModel* model)
{
    // Both directions are cut. Otherwise the old model would still refresh the label, and a click
    // would toggle the selection in the old model as well as the new one.
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        disconnect(this, nullptr, m_model, nullptr);
    }
    m_model = model;
    // Without a model updateText() returns early, so the last text stays.
    if (!m_model)
        return;
    connect(m_model, &SelectableListModel::selectionChanged, this, &SelectionInfoWidget::updateText);
    connect(m_model, &ListModel::rowCountChanged, this, &SelectionInfoWidget::updateText);
    // The model is bound read-only; the click is the user's request to change it.
    auto* target = const_cast<BaseDirListModel*>(m_model);
    connect(this, &SelectionInfoWidget::clicked, target, &SelectableListModel::toggleSelection);
}

void SelectionInfoWidget::updateText()
{
    if (!m_model)
        return;
    const int selected = m_model->selectedItemCount();
    // Leaves out the rows that cannot be selected, so 13 rows with one ".." row are shown as 12
    // items.
    const int total = m_model->itemCount() - m_model->firstSelectableRow();
    QString text;
    if (selected == 0) {
        text = Texts::getN(Texts::IdN::Items, total);
    } else {
        const qint64 size = selectedSize();
        // With an unknown size only the count is given, as in "Selected 3 of 12 item(s)";
        // otherwise the formatted size and "in" stand before the 3.
        const QString first = size == -1 ? tr("Selected %n", nullptr, selected)
                                         : tr("Selected %1 in %2").arg(CorePreferences::formatSize(size)).arg(selected);
        //: selected %1 of what %2
        text = tr("%1 %2").arg(first, tr("of %n item(s)", nullptr, total));
    }
    if (m_model->hasFilter())
        text += QLatin1Char(' ') + tr("(filtered)");
    setText(text);

    // A tool tip of old counts must not stay over the label.
    if (m_toolTipShown && QToolTip::isVisible() && rect().contains(mapFromGlobal(QCursor::pos())))
        QToolTip::showText(QCursor::pos(), QString());
    // Cleared on every update, so that later ones leave tool tips alone until this label has shown
    // one again.
    m_toolTipShown = false;
}

qint64 SelectionInfoWidget::selectedSize() const
{
    if (!m_model)
        return 0;
    const SelectionTotals& totals = m_model->selectionTotals();
    return totals.dirsWithoutSize > 0 ? -1 : totals.size;
}

QString SelectionInfoWidget::toolTipText() const
{
    Counts all;
    Counts selected;
    if (m_model) {
        // Shown on a hover only, so the whole list may be counted.
        const int rows = m_model->itemCount();
        // The conditional yields the counter itself, so the addition goes to either the folders or
        // the files. The walk starts at the first selectable row to agree with the total in the
        // label.
        for (int row = m_model->firstSelectableRow(); row < rows; ++row)
            (m_model->item(row).pathInfo.path.isDir() ? all.dirs : all.files) += 1;
        // The model keeps these counts ready, so only the totals of the list need the walk.
        selected.files = m_model->selectionTotals().files;
        selected.dirs = m_model->selectionTotals().dirs;
    }
    QString text;
    if (selected.dirs + selected.files > 0)
        text = tr("Selected:") + countsText(selected) + QLatin1Char('\n');
    return text + tr("Total:") + countsText(all);
}

bool SelectionInfoWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTipText(), this);
        m_toolTipShown = true;
        // Reporting the event as handled keeps the base class from answering it with a tool tip of
        // its own.
        return true;
    }
    return ElidedLabel::event(event);
}

void SelectionInfoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label is no click, so the user can still back out by moving off it
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

}
