#pragma once

#include "gui/foundation/basedialog.h"
#include "gui/tools/synchronizefoldersentry.h"

#include <QList>
#include <QPointer>

#include <array>

namespace OB {

class LineComboBox;

// Picks one synchronisation action per comparison state and writes it into
// every entry of that state on acceptance.
class SynchronizeFoldersDialog : public BaseDialog
{
    Q_OBJECT

public:
    // selectedOnly only picks the title.
    SynchronizeFoldersDialog(const QList<SynchronizeFoldersEntry>& entries, bool selectedOnly, QWidget* parent);

    // With the chosen actions once accepted.
    QList<SynchronizeFoldersEntry> entries() const { return m_entries; }

    void accept() override;

private:
    QList<SynchronizeFoldersEntry> m_entries;
    // Equal, newer left, newer right, only left, only right, different,
    // different kinds; null for a state without entries.
    std::array<QPointer<LineComboBox>, 7> m_comboBoxes;
};

}
