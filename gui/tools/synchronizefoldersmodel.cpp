/*
 * Presents a folder comparison as rows of path, left side, state sign and right side, filtered by
 * state and by name. The whole result stays in m_entries, while m_indices holds the positions of
 * the visible entries; a row number goes through the second to reach the first. New entries and
 * filter changes lead to updateIndices(), which rebuilds the positions, deselects what it hides
 * and announces the change. updateEntries() instead replaces entries in place by their index, so
 * the list must keep the order of the comparison it came from.
 */
#include "gui/tools/synchronizefoldersmodel.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/textmatching.h"
#include "core/services/corepreferences.h"
#include "gui/foundation/preferences.h"
#include "gui/tools/synchronizefolderscommon.h"

#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>

namespace OB {

namespace {

// The sign points away from the side with the newer or only item: > for newer on the left, >> for
// present only there. It is empty for None.
QString stateSymbol(CompareFilterFlag state)
{
    switch (state) {
    case CompareFilterFlag::Equal:
        return QStringLiteral("=");
    case CompareFilterFlag::Different:
        return QStringLiteral("<>");
    case CompareFilterFlag::NewerLeft:
        return QStringLiteral(">");
    case CompareFilterFlag::NewerRight:
        return QStringLiteral("<");
    case CompareFilterFlag::OnlyRight:
        return QStringLiteral("<<");
    case CompareFilterFlag::OnlyLeft:
        return QStringLiteral(">>");
    case CompareFilterFlag::DifferentKind:
        return QStringLiteral("<!>");
    case CompareFilterFlag::NotRead:
        return QStringLiteral("?");
    case CompareFilterFlag::None:
        break;
    }
    return {};
}

}

SynchronizeFoldersModel::SynchronizeFoldersModel(QObject* parent)
    : BaseDirListModel(parent)
{
}

void SynchronizeFoldersModel::setEntries(const QList<SynchronizeFoldersEntry>& entries)
{
    m_entries = entries;
    updateIndices();
}

void SynchronizeFoldersModel::updateEntries(const QList<SynchronizeFoldersEntry>& entries)
{
    for (const SynchronizeFoldersEntry& changed : entries) {
        // Reports of another comparison than the one shown address nothing here.
        if (changed.index < 0 || changed.index >= m_entries.size())
            continue;
        // The replaced entry counts as dealt with: it loses its selection and its action, whatever
        // the report carried.
        SynchronizeFoldersEntry entry = changed;
        entry.setSelected(false);
        entry.action = SynchronizeAction::None;
        m_entries[changed.index] = entry;
    }
    // The visible positions are not rebuilt here, so a row whose state has just changed to one the
    // filter hides stays in view until the next filter change.
    updateSelectionTotals();
    emit rowsChanged();
}

void SynchronizeFoldersModel::setFilter(CompareFilterFlags flags)
{
    m_filter = flags;
    updateIndices();
}

void SynchronizeFoldersModel::setQuickFilter(const QString& text)
{
    m_quickFilter = text;
    updateIndices();
}

int SynchronizeFoldersModel::countIfFlag(CompareFilterFlag flag) const
{
    // Counts over the whole comparison, including the entries that the filters hide.
    return SynchronizeFoldersCommon::countEntries(m_entries, flag);
}

PathInfo SynchronizeFoldersModel::leftBasePathInfo() const
{
    return m_entries.isEmpty() ? PathInfo() : m_entries.first().left;
}

PathInfo SynchronizeFoldersModel::rightBasePathInfo() const
{
    return m_entries.isEmpty() ? PathInfo() : m_entries.first().right;
}

QString SynchronizeFoldersModel::columnName(int column) const
{
    switch (column) {
    case 0:
        return tr("Relative path");
    case 1:
        return tr("Left");
    case 2:
        return QString();
    default:
        return tr("Right");
    }
}

RowData SynchronizeFoldersModel::rowData(int row) const
{
    const SynchronizeFoldersEntry& entry = item(row);
    const auto sideText = [](const PathInfo& info) {
        if (info.isNull())
            return QStringLiteral("-");
        if (info.isRealFile())
            return CorePreferences::formatTimestamp(info.timestamp, false);
        if (info.isRealDir())
            return tr("folder");
        if (info.isSymLink())
            return tr("symlink");
        return tr("other");
    };

    RowData data;
    QString relative = FileNameCodec::displayText(entry.relativePath);
    relative.replace(Path::separator(), Path::nativeSeparator());
    // The order must match the column numbers in columnName(): 0 path, 1 left, 2 state, 3 right.
    data.texts = {relative, sideText(entry.left), stateSymbol(entry.state), sideText(entry.right)};
    data.textColor = entry.isSelected()
        ? QGuiApplication::palette().brush(QPalette::Current, QPalette::BrightText).color()
        : Preferences::fileTypeHighlight(entry.pathInfo);
    data.alternatedBackground = Preferences::hasAlternatedBackground(row);
    return data;
}

QPixmap SynchronizeFoldersModel::icon(int, bool, double) const
{
    return {};
}

QPixmap SynchronizeFoldersModel::thumbnail(int, bool, double) const
{
    return {};
}

Qt::Alignment SynchronizeFoldersModel::columnTextAlignment(int column) const
{
    return column == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

QStringList SynchronizeFoldersModel::columnWidthPlaceholder(int column) const
{
    switch (column) {
    case 0:
        return {};
    case 2:
        // The longest sign that stateSymbol() gives, so the other signs fit as well.
        return {QStringLiteral("<!>")};
    default:
        return Preferences::formatDateTimePlaceholders();
    }
}

const SynchronizeFoldersEntry& SynchronizeFoldersModel::item(int row) const
{
    // With m_indices holding 2 and 5, row 1 is m_entries[5]. The row must be below the number of
    // visible entries.
    return m_entries.at(m_indices.at(row));
}

SynchronizeFoldersEntry& SynchronizeFoldersModel::item(int row)
{
    return m_entries[m_indices.at(row)];
}

void SynchronizeFoldersModel::updateIndices()
{
    m_indices.clear();
    m_indices.reserve(m_entries.size());

    const bool quick = !m_quickFilter.isEmpty();
    const QRegularExpression expression = quick ? TextMatching::quickFilterRegExp(m_quickFilter) : QRegularExpression();
    // Tests the item's own name, not its relative path. An absent side is tested as an empty
    // string.
    const auto nameMatches = [&expression](const PathInfo& info) {
        return expression.match(info.isNull() ? QString() : info.path.name()).hasMatch();
    };

    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const SynchronizeFoldersEntry& entry = std::as_const(m_entries).at(i);
        // None needs its own test, since masking with 0 would let it pass any filter; this keeps
        // the base entry out of the rows. An empty filter hides everything.
        bool visible = entry.state != CompareFilterFlag::None && (m_filter & entry.state) == entry.state;
        if (visible && quick)
            visible = nameMatches(entry.left) || nameMatches(entry.right);
        // Hidden entries lose their selection, so that nothing out of sight stays selected. The
        // write may detach the shared list, so the reference to the entry must not be used after
        // it.
        if (visible)
            m_indices.append(int(i));
        else if (entry.isSelected())
            m_entries[i].setSelected(false);
    }

    updateSelectionTotals();
    emit rowsChanged();
}

}
