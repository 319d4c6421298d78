/*
 * Holds the state behind the tabs of the dialog. Permission states and access boxes are indexed by
 * owner, group and others; checksum widgets, states, results and threads are indexed by algorithm
 * number.
 */
#pragma once

#include "core/paths/pathinfo.h"
#include "gui/foundation/basedialog.h"

#include <QPointer>

#include <array>

class QStackedWidget;
class QTabWidget;

namespace OB {

class CheckBox;
class ChecksumThread;
class ElidedLabel;
class FormLabel;
class FormWidget;
class ItemInfoWidget;
class LineComboBox;
class LineEdit;
class LineLabel;
class LinePushButton;
class PushButton;

// Shows and changes the properties of the selected items: an overview,
// their read, write and execute permissions (every change is written at
// once) and, for a single file, its checksums.
class ItemPropertiesDialog : public BaseDialog
{
    Q_OBJECT

public:
    // Where a checksum row stands. A failed row is calculated again only when
    // the user asks for it.
    enum class ChecksumState { Idle, Calculating, Done, Failed };

    // The number of infos shapes the dialog: one gets the single-item overview, and a checksums
    // tab if it is a file; several are shown and changed together.
    ItemPropertiesDialog(const PathInfos& infos, QWidget* parent);
    ~ItemPropertiesDialog() override;

    void accept() override;

    // "MD5", "SHA1", "SHA256" for 0, 1, 2; "MD5" for any other number.
    static QString checksumName(int algorithm);
    ChecksumState checksumState(int algorithm) const { return m_checksumStates.at(validAlgorithm(algorithm)); }
    QString checksum(int algorithm) const { return m_checksums.at(validAlgorithm(algorithm)); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // These three are also the row order of both permission pages and the numbers from which the
    // permission bits are shifted.
    static constexpr int owner = 0;
    static constexpr int group = 1;
    static constexpr int others = 2;
    // Keeps a wrong number from indexing outside the arrays: -1 and 3 both give 0.
    static int validAlgorithm(int algorithm) { return algorithm >= 0 && algorithm < 3 ? algorithm : 0; }

    QWidget* createSimplifiedPage();
    QWidget* createAdvancedPage();
    QWidget* createChecksumsPage();
    void initialize();
    void setupComboBox(LineComboBox* combo, Qt::CheckState read, Qt::CheckState write);
    static Qt::CheckState testPermissionFlag(const QList<int>& modes, int bit);
    bool updateItemPermissions(const Path& path);
    void updateAllItemPermissions();
    void goToSimplifiedPage();
    void goToAdvancedPage();
    QString ownerLabel() const;
    QString groupLabel() const;
    void addChecksumRow(FormWidget* form, int algorithm);
    void calculateChecksum(int algorithm);
    void onChecksumThreadFinished(int algorithm, const QString& checksum);
    void verifyChecksum();
    void doVerifyChecksum(int algorithm);

    PathInfos m_infos;
    QTabWidget* m_tabWidget = nullptr;
    QStackedWidget* m_permissionsStack = nullptr;
    ItemInfoWidget* m_itemInfoWidget = nullptr;
    std::array<FormLabel*, 3> m_simpleRowLabels{};
    std::array<FormLabel*, 3> m_advancedRowLabels{};
    std::array<LineLabel*, 3> m_columnLabels{};
    std::array<LineComboBox*, 3> m_accessCombos{};
    CheckBox* m_executableBox = nullptr;
    std::array<CheckBox*, 3> m_readBoxes{};
    std::array<CheckBox*, 3> m_writeBoxes{};
    std::array<CheckBox*, 3> m_executeBoxes{};
    std::array<Qt::CheckState, 3> m_readStates{};
    std::array<Qt::CheckState, 3> m_writeStates{};
    std::array<Qt::CheckState, 3> m_executeStates{};
    // Enabled by initialize() only while the simplified page can show the modes of all items.
    PushButton* m_simplifiedButton = nullptr;
    std::array<ElidedLabel*, 3> m_checksumLabels{};
    // Null unless the checksums tab was created; verifyChecksum() tests for that.
    LineEdit* m_verifyEdit = nullptr;
    LineLabel* m_verifyResultLabel = nullptr;
    std::array<LinePushButton*, 3> m_calculateButtons{};
    std::array<LinePushButton*, 3> m_copyButtons{};
    // Changed only by calculateChecksum() and onChecksumThreadFinished().
    std::array<ChecksumState, 3> m_checksumStates{ChecksumState::Idle, ChecksumState::Idle, ChecksumState::Idle};
    std::array<QString, 3> m_checksums{};
    // A finished thread deletes itself and its entry turns null, so the destructor never touches a
    // dead object.
    std::array<QPointer<ChecksumThread>, 3> m_checksumThreads{};
    // While this is empty, the row title goes without a name.
    QString m_owner;
    QString m_group;
};

}
