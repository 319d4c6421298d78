#include "gui/tools/toolwindowutils.h"

#include "core/services/texts.h"
#include "core/services/translator.h"
#include "gui/dirlist/basedirlistview.h"
#include "gui/foundation/widgetutils.h"
#include "gui/tools/searchmodel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace OB {

QHBoxLayout* ToolWindowUtils::newRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

void ToolWindowUtils::addGap(QHBoxLayout* row, int gap)
{
    if (gap > 0)
        row->addSpacing(gap);
}

void ToolWindowUtils::setTranslatedText(QLabel* label, std::function<QString()> text)
{
    Translator::install(label, [label, text = std::move(text)] { label->setText(text()); });
}

void ToolWindowUtils::setTranslatedText(QAbstractButton* button, std::function<QString()> text)
{
    Translator::install(button, [button, text = std::move(text)] { button->setText(text()); });
}

bool ToolWindowUtils::handleSearchKey(QWidget* window, QKeyEvent* event, QAbstractButton* search,
                                      QAbstractButton* abort, bool hasRows)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!search->isVisible() || !search->isEnabled())
            return false;
        search->animateClick();
        return true;
    }
    if (event->key() != Qt::Key_Escape)
        return false;
    if (abort->isVisible() && abort->isEnabled()) {
        abort->animateClick();
        return true;
    }
    if (hasRows && !WidgetUtils::yesNoQuestion(window, window->windowTitle(), Texts::get(Texts::Id::CloseTheWindow), true))
        return true;
    window->close();
    return false;
}

void ToolWindowUtils::addResults(BaseDirListView* view, SearchModel* model, const QList<SearchResult>& results)
{
    if (results.isEmpty())
        return;
    view->storeCurrentItem();
    model->addItems(results);
    view->restoreCurrentItem(false);
}

}
