/*
 * Shows the state of a search as one line of elided text: the folder being searched, or how the
 * search ended together with a count of unread folders. setUnreadFolders() only stores its list,
 * so it has to be called before the updateStatus() call that reports the end.
 */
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
        setAutomaticToolTip(true);
        setText(FileNameCodec::displayText(path.toNativePath()));
        break;
    case SearchStatus::Finished:
    case SearchStatus::Aborted: {
        QString text = Texts::get(status == SearchStatus::Finished ? Texts::Id::SearchFinished
                                                                     : Texts::Id::SearchAborted);
        // What was not searched is told: a search over folders it could not
        // read did not find everything there is.
        if (m_unreadFolders.isEmpty()) {
            setAutomaticToolTip(true);
            setText(text);
            break;
        }
        text += QLatin1Char(' ') + tr("%n folder(s) could not be read.", nullptr, int(m_unreadFolders.size()));
        // The tool tip is set by hand below, so the automatic one is switched off; the other
        // branches switch it on again.
        setAutomaticToolTip(false);
        setText(text);
        constexpr qsizetype shownLines = 20;
        QStringList lines = m_unreadFolders.mid(0, shownLines);
        // With 23 unread folders the first 20 are listed and a last line counts the other 3.
        if (m_unreadFolders.size() > shownLines)
            lines.append(tr("and %n more", nullptr, int(m_unreadFolders.size() - shownLines)));
        setToolTip(text + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
        break;
    }
    }
}

void SearchStatusWidget::setUnreadFolders(const QStringList& folders)
{
    m_unreadFolders = folders;
}

}
