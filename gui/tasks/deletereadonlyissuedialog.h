#pragma once

#include "gui/foundation/standarddialog.h"

namespace OB {

class DeleteReadOnlyIssue;
class Path;
class PushButton;

// Asks whether a read-only item is deleted, showing what it is. Each answer
// is written into the issue before the dialog accepts; Cancel writes nothing.
class DeleteReadOnlyIssueDialog : public StandardDialog
{
    Q_OBJECT

public:
    DeleteReadOnlyIssueDialog(DeleteReadOnlyIssue* issue, const Path& path, QWidget* parent);

    PushButton* deleteButton() const { return m_deleteButton; }
    PushButton* deleteAllButton() const { return m_deleteAllButton; }
    PushButton* skipButton() const { return m_skipButton; }
    PushButton* skipAllButton() const { return m_skipAllButton; }
    PushButton* cancelButton() const { return m_cancelButton; }

private:
    PushButton* m_deleteButton;
    PushButton* m_deleteAllButton;
    PushButton* m_skipButton;
    PushButton* m_skipAllButton;
    PushButton* m_cancelButton;
};

}
