#include "gui/dirlist/dirlistmodel.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/nameutils.h"
#include "core/paths/textmatching.h"
#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "core/services/corepreferences.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/dirlistitemcomparer.h"
#include "gui/foundation/preferences.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace OB {

namespace {

// The pace of passes for item states that stream in, as progress reports are paced.
constexpr qint64 statePassPeriodMs = 67;

const QString& collectingText()
{
    static const QString text = QStringLiteral("   ?   ");
    return text;
}

// The quick filter's test of a name. Typed letters, perhaps with the final
// "*", need no expression engine, which would cost more than all the rest of
// a pass over a big folder: they are a search for the text (or a test of the
// start), ignoring case, as the expression would do. Other wildcards go to
// the expression.
class QuickFilterMatcher
{
public:
    explicit QuickFilterMatcher(const QString& text)
    {
        const QString normalized = NameUtils::normalizedUnicode(text);
        m_prefix = normalized.endsWith(QLatin1Char('*'));
        m_text = m_prefix ? normalized.chopped(1) : normalized;
        const auto isWildcard = [](QChar c) {
            return c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char(']')
                || c == QLatin1Char('\\');
        };
        m_useExpression = std::any_of(m_text.cbegin(), m_text.cend(), isWildcard);
        if (m_useExpression)
            m_expression = TextMatching::quickFilterRegExp(normalized);
    }

    // The name as the user sees it: bytes that are no text never match typing.
    bool matches(const Path& path) const
    {
        // Read in place: a pass reads every name of the folder once.
        const QString& name = path.node()->name;
        return FileNameCodec::hasRawBytes(name) ? matches(FileNameCodec::validText(name)) : matches(name);
    }

    bool matches(const QString& name) const
    {
        if (m_useExpression)
            return m_expression.match(name).hasMatch();
        return m_prefix ? name.startsWith(m_text, Qt::CaseInsensitive) : name.contains(m_text, Qt::CaseInsensitive);
    }

private:
    QString m_text;
    bool m_prefix = false;
    bool m_useExpression = false;
    QRegularExpression m_expression;
};

}

DirListModel::DirListModel(QObject* parent)
    : BaseDirListModel(parent)
    , m_data(nullptr)
{
    QtUt::connect(&m_data, &DirListData::dataChanged, this, &DirListModel::onDataChanged);
    QtUt::connect(&m_data, &DirListData::dirChanged, this, &DirListModel::onDirChanged);
    QtUt::connect(Preferences::instance(), &Preferences::changed, this, &DirListModel::onPreferencesChanged);
    m_iconTheme = QIcon::themeName();
}

DirListModel::~DirListModel() = default;

// --- Folder and filters ---------------------------------------------------------------

Result DirListModel::setCurrentDir(const Path& dir)
{
    const Result result = m_data.setCurrentDir(dir);
    if (result.isOk() || result.isWarning())
        onDirChanged();
    return result;
}

void DirListModel::setQuickFilter(const QString& text)
{
    m_quickFilter = text;
    doFilterAndSort();
    emit quickFilterChanged(text);
}

void DirListModel::setFilter(const Filter& filter)
{
    m_filter = filter;
    doFilterAndSort();
    emit filterChanged();
}

bool DirListModel::hasFilter() const
{
    return !m_quickFilter.isEmpty() || !m_filter.isNull();
}

void DirListModel::refresh()
{
    m_data.reload();
    onDataChanged();
}

void DirListModel::reload()
{
    m_data.resetCachedPixmaps();
    m_data.reload();
    onDataChanged();
}

void DirListModel::onPreferencesChanged()
{
    if (QIcon::themeName() != m_iconTheme) {
        m_iconTheme = QIcon::themeName();
        m_data.resetCachedPixmaps();
    }
    m_data.followPreferences();
    m_dataChangePending = false;
    doFilterAndSort();
    emit dirContentChanged();
}

void DirListModel::requestRefresh()
{
    m_data.requestRefresh();
}

void DirListModel::renameItems(const PathMapping& mapping)
{
    if (m_data.applyPathMapping(mapping))
        doFilterAndSort();
}

void DirListModel::collectDirInfo(int row)
{
    if (hasSelection())
        m_data.collectDirInfoForSelection();
    else if (row >= 0 && row < itemCount())
        m_data.collectDirInfoForRow(m_rows.at(row));
}

// --- Changes of the listing -----------------------------------------------------------------

void DirListModel::onDirChanged()
{
    m_quickFilter.clear();
    m_filter = Filter();
    m_dataChangePending = false;
    doFilterAndSort();
    emit quickFilterChanged(m_quickFilter);
    emit filterChanged();
    emit currentDirChanged(m_data.currentDir());
}

void DirListModel::onDataChanged()
{
    // New or reordered items: the rows point at other items now.
    if (m_data.generation() != m_rowsGeneration) {
        m_dataChangePending = false;
        doFilterAndSort();
        emit dirContentChanged();
        return;
    }
    // Only the state of items changed, such as folder sizes, which arrive one
    // by one: the rows stay valid, and one computation serves all that came
    // meanwhile, at most one per report period while they stream in.
    if (m_dataChangePending)
        return;
    m_dataChangePending = true;
    const qint64 since = m_lastStatePass.isValid() ? m_lastStatePass.elapsed() : statePassPeriodMs;
    QTimer::singleShot(std::max<qint64>(0, statePassPeriodMs - since), this, &DirListModel::applyPendingDataChange);
}

void DirListModel::applyPendingDataChange()
{
    if (!m_dataChangePending)
        return;
    m_dataChangePending = false;
    m_lastStatePass.start();
    doFilterAndSort();
    emit dirContentChanged();
}

// --- Visible rows -----------------------------------------------------------------------

// The names of a big folder lie scattered in memory, and a pass is bound by
// the wait for them: each is asked for some rows ahead of its test, its
// path node a step earlier still.
void DirListModel::prefetchName(int index) const
{
    if (index + prefetchDistance < m_data.rowCount())
        __builtin_prefetch(m_data.item(index + prefetchDistance).pathInfo.path.node());
    if (index < m_data.rowCount())
        __builtin_prefetch(m_data.item(index).pathInfo.path.node()->name.constData());
}

void DirListModel::doFilterAndSort()
{
    m_rowsGeneration = m_data.generation();
    const int count = m_data.rowCount();
    const bool base = m_data.hasBaseItem();
    const bool hiddenShown = Preferences::hiddenItemsShown.value();
    const bool filtered = !m_filter.isNull();
    // Made once per pass, not per row.
    const std::optional<QuickFilterMatcher> quickFilter =
        m_quickFilter.isEmpty() ? std::nullopt : std::optional<QuickFilterMatcher>(m_quickFilter);

    // One pass of the hidden-item filter, the list filter and the quick
    // filter; either filter hides "..".
    m_rows.clear();
    m_rows.reserve(count);
    for (int index = 0; index < count; ++index) {
        prefetchName(index + prefetchDistance);
        const PathInfo& info = m_data.item(index).pathInfo;
        if (index == 0 && base) {
            if (!filtered && !quickFilter)
                m_rows.append(index);
            continue;
        }
        if (!hiddenShown && !CorePreferences::isItemVisible(info))
            continue;
        if (filtered && !m_filter.match(info))
            continue;
        if (quickFilter && !quickFilter->matches(info.path))
            continue;
        m_rows.append(index);
    }
    doSort();
    updateSelectionTotals();
    emit rowsChanged();
    emit selectionChanged();
}

void DirListModel::doSort()
{
    // The ".." row stays first.
    const auto first = m_rows.begin() + (!m_rows.isEmpty() && m_rows.first() == 0 && m_data.hasBaseItem() ? 1 : 0);
    if (m_sortColumn == 1 || m_sortColumn == 2) {
        DirListItemIndexComparer(m_data, m_sortColumn, m_sortOrder).sort(first, m_rows.end());
        return;
    }
    // By name the index order is the order (the listing is in name order),
    // so the comparer's order comes from one pass that puts the folders
    // first, without comparing items: a big folder sorts at once.
    std::sort(first, m_rows.end());
    const auto folders =
        std::stable_partition(first, m_rows.end(), [this](int index) { return sortsAsFolder(m_data.item(index)); });
    if (m_sortColumn == 0 && m_sortOrder == Qt::DescendingOrder) {
        std::reverse(first, folders);
        std::reverse(folders, m_rows.end());
    }
}

void DirListModel::sort()
{
    doSort();
    emit rowsChanged();
}

void DirListModel::changeSortColumn(int column)
{
    if (column < 0 || column > 2)
        return;
    if (column == m_sortColumn)
        setSorting(column, m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        setSorting(column, column == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// --- Rows -----------------------------------------------------------------------------------

int DirListModel::firstSelectableRow() const
{
    return !m_rows.isEmpty() && item(0).pathInfo.path == m_data.currentDir() ? 1 : 0;
}

int DirListModel::firstNormalRow() const
{
    return m_data.hasBaseItem() ? 1 : 0;
}

int DirListModel::findItemByName(const QString& name) const
{
    const int count = itemCount();
    for (int row = 0; row < count; ++row) {
        if (item(row).pathInfo.path.name() == name)
            return row;
    }
    return -1;
}

int DirListModel::findSimilarRow(const DirListItem& it) const
{
    const DirListItemComparer before(m_sortColumn, m_sortOrder, CorePreferences::naturalNumericSorting.value(),
                                     m_data.currentDir());
    const int count = itemCount();
    for (int row = 0; row < count; ++row) {
        if (before(it, item(row)))
            return row;
    }
    return count - 1;
}

QList<DirListItem> DirListModel::allItems() const
{
    const bool hidden = Preferences::hiddenItemsShown.value();
    QList<DirListItem> items;
    for (int index = firstNormalRow(); index < m_data.rowCount(); ++index) {
        const DirListItem& it = m_data.item(index);
        if (hidden || CorePreferences::isItemVisible(it.pathInfo))
            items.append(it);
    }
    return items;
}

QString DirListModel::columnName(int column) const
{
    switch (column) {
    case 0:
        return Texts::get(Texts::Id::Name);
    case 1:
        return Texts::get(Texts::Id::Size);
    case 2:
        return Texts::get(Texts::Id::Time);
    case 3:
        return Preferences::displayPermissions.value() ? Texts::get(Texts::Id::Permissions) : QString();
    default:
        return QString();
    }
}

RowData DirListModel::rowData(int row) const
{
    const DirListItem& it = item(row);
    const PathInfo& info = it.pathInfo;
    const bool base = info.path == m_data.currentDir();

    QString name;
    if (base)
        name = Preferences::formatDirName(QStringLiteral(".."));
    else if (sortsAsFolder(it))
        name = Preferences::formatDirName(FileNameCodec::displayText(info.path.name()));
    else
        name = FileNameCodec::displayText(info.path.name());

    QString size;
    QString time;
    QDateTime rowTime;
    auto useTime = [&](qint64 timestamp) {
        rowTime = TimeUtils::timestampToDateTime(timestamp);
        time = CorePreferences::formatDateTime(rowTime, false);
    };
    if (info.path.isFile()) {
        size = CorePreferences::formatSize(info.size);
        useTime(info.timestamp);
    } else {
        const DirContentInfo& content = it.contentInfo;
        switch (content.status) {
        case DirContentInfo::Complete:
            size = CorePreferences::formatSize(content.totalSize);
            break;
        case DirContentInfo::Error:
            size = CorePreferences::formatSize(-1);
            break;
        case DirContentInfo::Requested:
            size = collectingText();
            break;
        default:
            break;
        }
        switch (CorePreferences::folderModificationTimeOption.value()) {
        case FolderModificationTimeOption::FolderTimeOnly:
            useTime(info.timestamp);
            break;
        case FolderModificationTimeOption::ContentTimePreferred:
            useTime(content.status == DirContentInfo::Complete ? content.latestTime : info.timestamp);
            break;
        case FolderModificationTimeOption::ContentTimeOnly:
            if (content.status == DirContentInfo::Complete)
                useTime(content.latestTime);
            else if (content.status == DirContentInfo::Error)
                time = CorePreferences::formatTimestamp(-1, false);
            else if (content.status == DirContentInfo::Requested)
                time = collectingText();
            break;
        default:
            break;
        }
    }

    RowData data;
    data.texts = QStringList{name, size, time};
    if (Preferences::displayPermissions.value())
        data.texts.append(CorePreferences::formatAttributesShort(info));
    data.textColor = it.isSelected() ? QGuiApplication::palette().color(QPalette::BrightText)
                                     : Preferences::fileTypeHighlight(info);
    data.alternatedBackground = Preferences::hasAlternatedBackground(row);
    // ".." stands for the folder shown, hidden or not.
    data.semitransparent =
        Preferences::semitransparentHiddenItems.value() && !base && !CorePreferences::isItemVisible(info);
    data.time = rowTime;
    data.thermometerColumn = Preferences::showThermometer.value() ? 2 : -1;
    return data;
}

}
