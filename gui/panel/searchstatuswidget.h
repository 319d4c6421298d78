#pragma once

#include "gui/foundation/elidedlabel.h"

#include <QStringList>

namespace OB {

class Path;

enum class SearchStatus { Searching = 1, Finished = 2, Aborted = 3 };

// What a search is doing: the folder it searches, or that it ended.
class SearchStatusWidget : public ElidedLabel
{
    Q_OBJECT

public:
    explicit SearchStatusWidget(QWidget* parent);

    // Any other status leaves the text as it is.
    void updateStatus(SearchStatus status, const Path& path);
    // The folders a search could not read, each as a line that names it and
    // says why: their count follows the end of the search, and the tool tip
    // lists them.
    void setUnreadFolders(const QStringList& folders);

private:
    QStringList m_unreadFolders;
};

}
