#include "gui/panel/searchstatuswidget.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"
#include "core/paths/texts.h"

namespace OB {

SearchStatusWidget::SearchStatusWidget(QWidget* parent) : ElidedLabel(parent) {}

void SearchStatusWidget::updateStatus(SearchStatus status, const Path& path)
{
    switch (status) {
    case SearchStatus::Searching:
        setText(FileNameCodec::displayText(path.toNativePath()));
        break;
    case SearchStatus::Finished:
        setText(Texts::get(Texts::Id::SearchFinished));
        break;
    case SearchStatus::Aborted:
        setText(Texts::get(Texts::Id::SearchAborted));
        break;
    }
}

}
