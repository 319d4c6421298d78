/*
 * Sums up the conflicts of a transfer and lets one click decide about many of them.
 * countConflicts() sorts the conflicts into rows; the constructor shows the rows that are not
 * empty and picks the icon from them. The button handlers put marks or new targets into the infos
 * of the shared issue and then accept, while Check individually accepts without any. The six
 * buttons are known by their index in m_grid, on which button(), the texts and moveFocus() rely,
 * so the order in which they are added must stay.
 */
#include "gui/tasks/multiconflictdialog.h"

#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "core/services/translator.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/issues.h"
#include "cpputils/qtut.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/guiutils.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace OB {

namespace {

enum class Kind { File, Folder, Link };

Kind kindOf(const PathInfo& info)
{
    // Tested first, so that a link to a folder counts as a link and not as a folder.
    if (info.isSymLink())
        return Kind::Link;
    return info.isRealDir() ? Kind::Folder : Kind::File;
}

QString rowText(MultiConflictDialog::Row row, int n)
{
    switch (row) {
    case MultiConflictDialog::Total:
        return MultiConflictDialog::tr("There are %n conflict(s):", nullptr, n);
    case MultiConflictDialog::FilesByFolders:
        return MultiConflictDialog::tr("%n file(s) in the target folder are about to be replaced by folder(s)",
                                       nullptr, n);
    case MultiConflictDialog::FilesBySymlinks:
        return MultiConflictDialog::tr("%n file(s) in the target folder are about to be replaced by symlink(s)",
                                       nullptr, n);
    case MultiConflictDialog::FoldersByFiles:
        return MultiConflictDialog::tr("%n folder(s) in the target folder are about to be replaced by file(s)",
                                       nullptr, n);
    case MultiConflictDialog::FoldersBySymlinks:
        return MultiConflictDialog::tr("%n folder(s) in the target folder are about to be replaced by symlink(s)",
                                       nullptr, n);
    case MultiConflictDialog::SymlinksByFiles:
        return MultiConflictDialog::tr("%n symlink(s) in the target folder are about to be replaced by file(s)",
                                       nullptr, n);
    case MultiConflictDialog::SymlinksByFolders:
        return MultiConflictDialog::tr("%n symlink(s) in the target folder are about to be replaced by folder(s)",
                                       nullptr, n);
    case MultiConflictDialog::Older:
        return MultiConflictDialog::tr("%n file(s) in the target folder are older", nullptr, n);
    case MultiConflictDialog::Newer:
        return MultiConflictDialog::tr("%n file(s) in the target folder are newer", nullptr, n);
    case MultiConflictDialog::SameTime:
        return MultiConflictDialog::tr("%n file conflict(s) with the same timestamp", nullptr, n);
    case MultiConflictDialog::RowCount:
        break;
    }
    return QString();
}

}

MultiConflictDialog::MultiConflictDialog(MultiConflictIssue* issue, QWidget* parent)
    : StandardDialog(QStringLiteral("multi_conflict_dialog"), parent)
    , m_issue(issue)
    , m_grid(new QGridLayout())
{
    const Counts counts = countConflicts(issue->infos);
    auto* rows = new QVBoxLayout();
    rows->setContentsMargins(0, 0, 0, 0);
    bool warning = false;
    // Even an empty row gets a label, so that m_rowLabels can be indexed by Row; it is only
    // hidden. Total stays visible with any count. One visible row that warns is enough for the
    // warning icon.
    for (int row = 0; row < RowCount; ++row) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        m_rowLabels[row] = label;
        rows->addWidget(label);
        if (row != Total && counts[row] == 0)
            label->hide();
        else
            warning = warning || isWarningRow(Row(row));
    }
    rows->addStretch();
    if (warning)
        setWarningIcon();
    else
        setInformationIcon();

    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->addLayout(rows);
    if (Spacing::large() > 0)
        content->addSpacing(Spacing::large());
    setContent(content);

    struct Cell
    {
        int row;
        int column;
        void (MultiConflictDialog::*action)();
    };
    // Index order; the columns at the sides swap where the accepting button
    // belongs to the right.
    const Cell cells[] = {
        {0, 0, &MultiConflictDialog::overwriteAll}, {0, 1, &MultiConflictDialog::overwriteOlder},
        {0, 2, &MultiConflictDialog::keepExisting}, {1, 0, &MultiConflictDialog::accept},
        {1, 1, &MultiConflictDialog::renameNew},    {1, 2, &MultiConflictDialog::reject},
    };
    const bool mirrored = GuiUtils::rightToLeftButtonOrder();
    m_grid->setSpacing(Spacing::normal());
    auto* equalizer = new WidthEqualizer(this);
    for (const Cell& cell : cells) {
        auto* button = new PushButton(this);
        button->setWidthEqualizer(equalizer);
        // Every choice here decides about many files: none is taken by Enter alone.
        button->setAutoDefault(false);
        // Only the sides swap: 2 - 0 = 2 and 2 - 2 = 0, while the middle stays. The buttons still
        // enter the grid in index order, so index 0 is Overwrite all in both layouts.
        const int column = mirrored && cell.column != 1 ? 2 - cell.column : cell.column;
        m_grid->addWidget(button, cell.row, column);
        // Lets eventFilter() take the arrow keys before the button handles them.
        button->installEventFilter(this);
        QtUt::connect(button, &PushButton::clicked, this, cell.action);
    }

    auto* helpColumn = new QVBoxLayout();
    helpColumn->addStretch();
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        helpColumn->addWidget(help);
    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addLayout(helpColumn);
    bottom->addStretch(1);
    bottom->addLayout(m_grid);
    layout()->addLayout(bottom);

    // Labels and buttons get their texts only here. The counts are copied, because the function
    // may run after the constructor has returned.
    Translator::install(this, [this, counts] {
        for (int row = 0; row < RowCount; ++row)
            m_rowLabels[row]->setText(rowText(Row(row), counts[row]));
        button(0)->setText(tr("Overwrite all"));
        button(1)->setText(tr("Overwrite older"));
        button(2)->setText(tr("Keep existing"));
        button(3)->setText(tr("Check individually"));
        button(4)->setText(tr("Rename new"));
        button(5)->setText(Texts::get(Texts::Id::CancelTask));
    });
}

MultiConflictDialog::Counts MultiConflictDialog::countConflicts(const TransferInfos& infos)
{
    Counts counts{};
    for (const TransferInfo& info : infos) {
        if (info.existingTarget.isNull())
            continue;
        const Kind source = kindOf(info.source);
        const Kind existing = kindOf(info.existingTarget);
        // Two folders can be merged, so they are not counted as a conflict, though renameNew()
        // does rename them.
        if (source == Kind::Folder && existing == Kind::Folder)
            continue;
        ++counts[Total];
        if (source == Kind::File && existing == Kind::File) {
            // The rows describe the target: a result above 0 counts it as older than the source,
            // one below 0 as newer.
            const int c = TimeUtils::timestampCompare(info.source, info.existingTarget, 2000);
            ++counts[c > 0 ? Older : c < 0 ? Newer : SameTime];
            continue;
        }
        // Picks the row by the kind of the source: a folder over an existing file gives
        // FilesByFolders. RowCount fills the places that are never reached, since file over file
        // and folder over folder have left the loop already and link over link is tested below. It
        // must not become an index.
        const auto by = [source](Row byFile, Row byFolder, Row byLink) {
            return source == Kind::File ? byFile : source == Kind::Folder ? byFolder : byLink;
        };
        switch (existing) {
        case Kind::File:
            ++counts[by(RowCount, FilesByFolders, FilesBySymlinks)];
            break;
        case Kind::Folder:
            ++counts[by(FoldersByFiles, RowCount, FoldersBySymlinks)];
            break;
        case Kind::Link:
            // A link replacing a link is a conflict but no change of kind.
            if (source != Kind::Link)
                ++counts[by(SymlinksByFiles, SymlinksByFolders, RowCount)];
            break;
        }
    }
    return counts;
}

bool MultiConflictDialog::isWarningRow(Row row)
{
    // A newer target and each change of kind warn, as overwriting there costs more than replacing
    // an old file by a later one.
    return row != Total && row != Older && row != SameTime;
}

PushButton* MultiConflictDialog::button(int index) const
{
    // The index follows the order of insertion, not the place on the screen. Only PushButtons are
    // added to m_grid, so the cast holds; an index out of range gives null.
    QLayoutItem* item = m_grid->itemAt(index);
    return item ? static_cast<PushButton*>(item->widget()) : nullptr;
}

bool MultiConflictDialog::isMarkable(const TransferInfo& info)
{
    // A folder on either side rules out a mark, so a file against a folder remains undecided after
    // Overwrite all, Overwrite older and Keep existing.
    return !info.existingTarget.isNull() && !info.source.isRealDir() && !info.existingTarget.isRealDir();
}

void MultiConflictDialog::overwriteAll()
{
    for (TransferInfo& info : m_issue->infos) {
        if (isMarkable(info))
            info.overwrite = true;
    }
    accept();
}

void MultiConflictDialog::overwriteOlder()
{
    for (TransferInfo& info : m_issue->infos) {
        if (!isMarkable(info))
            continue;
        // A link on either side is never judged by its time. The times are
        // compared when the file is written: either may change meanwhile.
        if (info.source.isRealFile() && info.existingTarget.isRealFile())
            info.keepNewer = true;
        else
            info.skip = true;
    }
    accept();
}

void MultiConflictDialog::keepExisting()
{
    for (TransferInfo& info : m_issue->infos) {
        if (isMarkable(info))
            info.skip = true;
    }
    accept();
}

void MultiConflictDialog::renameNew()
{
    TransferInfos& infos = m_issue->infos;
    // Transfers that moved along with their renamed folder.
    QList<bool> moved(infos.size(), false);
    for (qsizetype i = 0; i < infos.size(); ++i) {
        // An item that moved along with its folder already has a free place, and one without an
        // existing target needs no new name.
        if (moved[i] || infos[i].existingTarget.isNull())
            continue;
        const Path oldTarget = infos[i].target;
        const Path newTarget = ClonedPaths::getClonedPath(oldTarget);
        if (newTarget.isNull()) {
            // The task looks again when it comes to the item, and says why
            // when it finds no free name either.
            infos[i].rename = true;
            continue;
        }
        infos[i].target = newTarget;
        // The item has no conflict any more, so what was known about the old target must go with
        // it.
        infos[i].existingTarget = PathInfo();
        infos[i].existingStamp = FileSystem::Stamp();
        if (!newTarget.isDir())
            continue;
        // Wherever the content stands in the list, it follows its folder:
        // left behind it would land in the existing folder.
        for (qsizetype j = 0; j < infos.size(); ++j) {
            if (j == i || !infos[j].target.isChildOf(oldTarget))
                continue;
            // Keeps the part below the folder: when d becomes d2, d/a/b becomes d2/a/b. A child
            // that was renamed earlier in the loop keeps its new name under the new folder.
            infos[j].target = infos[j].target.rebased(oldTarget, newTarget);
            infos[j].existingTarget = PathInfo();
            infos[j].existingStamp = FileSystem::Stamp();
            moved[j] = true;
        }
    }
    accept();
}

void MultiConflictDialog::moveFocus(int delta)
{
    const int count = m_grid->count();
    const int columns = m_grid->columnCount();
    // Gives -1 when the focus is not on a button of the grid; the focus then stays where it is.
    const int i = m_grid->indexOf(focusWidget());
    if (i < 0)
        return;
    int next;
    // Left and Right pass 1 or -1, Up and Down 3 or -3, and Up and Down run through column after
    // column. With 6 buttons, Down from 1 gives 4, and Down from 4 goes to the top of the next
    // column: (4 + 3 + 1 + 6) % 6 = 2. Up from 1 goes to the foot of the previous one: (1 - 3 - 1
    // + 6) % 6 = 3. The first and last button are handled apart, as the formula would lead from 5
    // down to 3 instead of 0. Adding count keeps the sum from going negative.
    if (i == count - 1 && delta > 0)
        next = 0;
    else if (i == 0 && delta < 0)
        next = count - 1;
    else if (i >= columns)
        next = (i + delta + (delta > 1 ? 1 : 0) + count) % count;
    else
        next = (i + delta - (delta < -1 ? 1 : 0) + count) % count;
    m_grid->itemAt(next)->widget()->setFocus(Qt::OtherFocusReason);
}

bool MultiConflictDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // In the mirrored layout index 0 stands on the right, so Left has to raise the index and
        // Right to lower it.
        const bool mirrored = GuiUtils::rightToLeftButtonOrder();
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
            moveFocus(mirrored ? 1 : -1);
            // Returning true ends the event here, so the button does not move the focus a second
            // time.
            return true;
        case Qt::Key_Right:
            moveFocus(mirrored ? -1 : 1);
            return true;
        case Qt::Key_Up:
            moveFocus(-3);
            return true;
        case Qt::Key_Down:
            moveFocus(3);
            return true;
        default:
            break;
        }
    }
    return StandardDialog::eventFilter(watched, event);
}

}
