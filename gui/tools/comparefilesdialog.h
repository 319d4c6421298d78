#pragma once

#include "core/paths/pathinfo.h"
#include "gui/foundation/basedialog.h"
#include "gui/tools/synchronizeaction.h"
#include "gui/tools/synchronizefoldersentry.h"

#include <QList>

namespace OB {

class WidthEqualizer;

// One compared pair side by side, each side with the actions that write from
// it or delete it.
class CompareFilesDialog : public BaseDialog
{
    Q_OBJECT

public:
    // `comparison`, all entries of the comparison, tells what an action on a
    // folder takes along (SynchronizeFoldersCommon::entriesForAction).
    CompareFilesDialog(const PathInfo& leftBase, const PathInfo& rightBase, const SynchronizeFoldersEntry& entry,
                       QWidget* parent, const QList<SynchronizeFoldersEntry>& comparison = {});

    const SynchronizeFoldersEntry& currentEntry() const { return m_entry; }

signals:
    void progressReported(QList<OB::SynchronizeFoldersEntry> entries);

private:
    void initLeftContainer();
    void initRightContainer();
    // The side's item, or the note that it is missing, with its buttons.
    void initContainer(QWidget* container, const PathInfo& info, bool left);
    void synchronizeCurrentItem(SynchronizeAction action);
    void onProgressReported(const QList<OB::SynchronizeFoldersEntry>& entries);
    void onSynchronizeFinished();

    QWidget* m_leftContainer = nullptr;
    QWidget* m_rightContainer = nullptr;
    WidthEqualizer* m_widthEqualizer = nullptr;
    PathInfo m_leftBaseInfo;
    PathInfo m_rightBaseInfo;
    SynchronizeFoldersEntry m_entry;
    QList<SynchronizeFoldersEntry> m_comparison;
};

}
