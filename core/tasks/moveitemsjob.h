#pragma once

#include "core/paths/path.h"
#include "core/tasks/abstractjob.h"
#include "core/tasks/transferinfo.h"

#include <QHash>
#include <QList>

namespace OB {

// Moves items by renaming them: a move or a rename on one drive. A folder that
// lands on an existing folder merges into it item by item.
//
// A name that another item of the job still has is never replaced: the item
// waits until that one has left it, under a temporary name beside it when the
// other comes later (names that go round in a cycle), and stays when the other
// stays. Every step is one rename, so each item is whole under some name at
// any moment. An item that cannot take its new name after all goes back to
// its old one, and so do the items that took the names it needs for that.
class MoveItemsJob : public AbstractJob
{
public:
    MoveItemsJob(AbstractTask* task, const TransferInfos& infos);

    void execute() override;

private:
    // Where the item of a transfer is while the job runs.
    enum class State : quint8 {
        Pending,  // not tried yet
        Moved,    // at its target
        Aside,    // under a temporary name until its target's name is free
        Stayed,   // at its source
    };

    bool doExecute(int& index);
    // Moves the item from `from` (its source, or where it waits) to its target.
    bool moveItem(int index, const Path& from);
    // The transfer whose item has the name that this one's target takes and
    // has not left it; -1 when there is none.
    int holderOfTarget(int index, const TransferInfo& info) const;
    bool setAside(int index, int holder);
    // The item of `index` left its name: an item waiting for it takes it.
    void nameFreed(int index);
    // The item of `index` keeps its name: an item waiting for it goes back.
    void nameKept(int index);
    // An item that waits no more goes to its target when that is free, else
    // back to its own name; an item of the job that took that name meanwhile
    // goes back first. Where neither can be, the user is told where it is.
    void settleAside(int index);
    // The item of the job that was moved onto the name; -1 when none was.
    int movedOnto(const Path& name) const;
    // Moves the item back to its source, first the item of the job that took
    // the source's name meanwhile; false when a name on the way is taken.
    bool moveBack(int index);
    void announceMoved(const Path& source, const Path& target, bool replaced);
    void withdrawMove(const Path& source, const Path& target);
    // Tells the views that the item went from `from` to `to`: a rename held
    // back with the others while an item waits, anything else at once.
    void broadcastMove(const Path& from, const Path& to);
    void releaseRenames();

    TransferInfos m_infos;
    QList<int> m_holders;
    QList<State> m_states;
    // Where the moved items are; not those that replaced an item, which
    // cannot go back.
    QHash<int, Path> m_movedTo;
    QHash<int, Path> m_asidePaths;
    // Holder -> the item set aside until the holder's name is free.
    QHash<int, int> m_waitingFor;
    // Renames held back while an item waits, so that a view applies the
    // renames of a cycle together.
    Paths m_heldFrom;
    Paths m_heldTo;
};

}
