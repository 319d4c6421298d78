#pragma once

#include "core/tasks/transferinfo.h"
#include "gui/foundation/standarddialog.h"

#include <array>

class QGridLayout;
class QLabel;

namespace OB {

class MultiConflictIssue;
class PushButton;

// Several planned transfers land on existing items: summarises them by kind
// and takes one decision for all, written straight into the issue's marks
// before the dialog accepts. Check individually leaves them to be asked one
// by one; Cancel task and Escape leave the list as it came.
class MultiConflictDialog : public StandardDialog
{
    Q_OBJECT

public:
    enum Row {
        Total,
        FilesByFolders,
        FilesBySymlinks,
        FoldersByFiles,
        FoldersBySymlinks,
        SymlinksByFiles,
        SymlinksByFolders,
        Older,
        Newer,
        SameTime,
        RowCount
    };
    using Counts = std::array<int, RowCount>;

    MultiConflictDialog(MultiConflictIssue* issue, QWidget* parent);

    static Counts countConflicts(const TransferInfos& infos);
    // Whether a shown row of this kind calls for the warning icon.
    static bool isWarningRow(Row row);

    void overwriteAll();
    void overwriteOlder();
    void keepExisting();
    void renameNew();
    void moveFocus(int delta);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The label of a row; hidden when its count is 0, except the first.
    QLabel* rowLabel(Row row) const { return m_rowLabels[row]; }
    // By grid index: Overwrite all, Overwrite older, Keep existing, Check
    // individually, Rename new, Cancel task.
    PushButton* button(int index) const;

private:
    // The conflicts that the marking actions decide: neither side a real folder.
    static bool isMarkable(const TransferInfo& info);

    MultiConflictIssue* m_issue;
    QGridLayout* m_grid;
    std::array<QLabel*, RowCount> m_rowLabels{};
};

}
