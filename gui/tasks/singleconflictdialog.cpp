/*
 * Builds the question about one conflicting item and hands the answer back through the issue. The
 * constructor first compares the two sides to settle a caution, the icon and which optional labels
 * exist, then stacks the labels and item views, and sets the texts through a translator closure.
 * Optional widgets stay null when not needed, so later code tests the pointer rather than the
 * condition again. Four buttons lead to onButtonClicked, which stores the answer and accepts; the
 * cancel button rejects without touching the issue.
 */
#include "gui/tasks/singleconflictdialog.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "core/services/translator.h"
#include "cpputils/qtut.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/buttonbox.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/tasks/iteminfowidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace OB {

namespace {

// At most one caution applies: age is compared only between two real files, difference of type
// only for other pairs.
enum class Caution { None, OlderOverNewer, DifferentType };

MultilineLabel* plainLabel(QWidget* parent)
{
    // Kept plain: the labels sit beside names of files and link targets.
    auto* label = new MultilineLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}

SingleConflictDialog::SingleConflictDialog(SingleConflictIssue* issue, QWidget* parent)
    : StandardDialog(QStringLiteral("single_conflict_dialog"), parent)
    , m_issue(issue)
    , m_overwriteButton(new PushButton(this))
    , m_skipButton(new PushButton(this))
    , m_autoRenameButton(new PushButton(this))
    , m_keepNewerButton(new PushButton(this))
    , m_cancelTaskButton(new PushButton(this))
    , m_targetLabel(plainLabel(this))
    , m_sourceLabel(plainLabel(this))
{
    // These refer into the issue, which therefore has to outlive the constructor's work; m_issue
    // is also written to on a click.
    const PathInfo& source = issue->info.source;
    const PathInfo& existing = issue->info.existingTarget;

    if (issue->allowApplyToAll)
        m_applyToAll = new CheckBox(this);

    auto* equalizer = new WidthEqualizer(this);
    ButtonBox box;
    // This list sets the order in the button box, which differs from the order of construction:
    // Keep newer comes before the rename button.
    for (PushButton* button :
         {m_overwriteButton, m_skipButton, m_keepNewerButton, m_autoRenameButton, m_cancelTaskButton}) {
        button->setWidthEqualizer(equalizer);
        box << button;
    }
    QtUt::connect(m_overwriteButton, &PushButton::clicked, this, [this] { onButtonClicked(Solution::Overwrite); });
    QtUt::connect(m_skipButton, &PushButton::clicked, this, [this] { onButtonClicked(Solution::Skip); });
    QtUt::connect(m_keepNewerButton, &PushButton::clicked, this, [this] { onButtonClicked(Solution::KeepNewer); });
    QtUt::connect(m_autoRenameButton, &PushButton::clicked, this, [this] { onButtonClicked(Solution::Rename); });
    QtUt::connect(m_cancelTaskButton, &PushButton::clicked, this, &SingleConflictDialog::reject);

    Caution caution = Caution::None;
    if (source.isRealFile() && existing.isRealFile()) {
        // A negative result means the source counts as older than the item it would replace; zero
        // or above gives no caution.
        if (TimeUtils::timestampCompare(source, existing, 2000) < 0)
            caution = Caution::OlderOverNewer;
    } else {
        // Keep newer is offered only between two real files. For other pairs the three tests look
        // for a mismatch: two real folders agree in all of them and get no caution, while a
        // symlink meeting a real file differs at least in the last.
        m_keepNewerButton->hide();
        if (source.path.isFile() != existing.path.isFile() || source.path.isDir() != existing.path.isDir()
            || source.isSymLink() != existing.isSymLink())
            caution = Caution::DifferentType;
    }
    // Two different items whose paths the eye takes for one ("notes.txt"
    // and "notes.txt" with a blank after it): both are written out, and
    // Enter does not replace.
    const bool alike = FileNameCodec::looksAlike(existing.path.toString(), source.path.toString());
    // Any one of the three reasons is enough for the warning icon, so a changed item gets it even
    // when types and ages raise no caution.
    if (caution == Caution::None && !issue->changedSinceAnswer && !alike)
        setQuestionIcon();
    else
        setWarningIcon();

    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(Spacing::large());
    // The order of the addWidget calls is the order on screen: notices first, then the existing
    // item, the source and last the caution.
    if (issue->changedSinceAnswer) {
        m_changedLabel = plainLabel(this);
        content->addWidget(m_changedLabel);
    }
    if (alike) {
        m_alikeLabel = plainLabel(this);
        content->addWidget(m_alikeLabel);
    }
    content->addWidget(m_targetLabel);
    auto* existingInfo = new ItemInfoWidget(existing, false, false, false, this);
    content->addWidget(existingInfo);
    content->addWidget(m_sourceLabel);
    auto* sourceInfo = new ItemInfoWidget(source, false, false, false, this);
    content->addWidget(sourceInfo);
    if (alike) {
        existingInfo->writeOutPath();
        sourceInfo->writeOutPath();
    }
    if (caution != Caution::None) {
        m_cautionLabel = plainLabel(this);
        content->addWidget(m_cautionLabel);
    }
    if (Spacing::large() > 0)
        content->addSpacing(Spacing::large());
    setContent(content);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    // Without a help button the row simply starts with the stretch, which keeps the check box and
    // the buttons together at the far end.
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        row->addWidget(help);
    row->addStretch(1);
    if (m_applyToAll)
        row->addWidget(m_applyToAll);
    row->addLayout(box.layout());
    layout()->addLayout(row);

    // The capture copies both PathInfo objects, although source and existing are references here,
    // so the closure does not reach into the issue when it runs. It needs all labels to exist
    // already, as it fills those that are not null.
    Translator::install(this, [this, caution, source, existing] {
        if (m_applyToAll) {
            m_applyToAll->setText(tr("Apply to all"));
            m_applyToAll->setToolTip(tr("The selected action will be applied to all cases."));
        }
        m_overwriteButton->setText(tr("Overwrite"));
        m_skipButton->setText(Texts::get(Texts::Id::Skip));
        m_keepNewerButton->setText(tr("Keep newer"));
        m_autoRenameButton->setText(Texts::get(Texts::Id::AutoRename));
        m_cancelTaskButton->setText(Texts::get(Texts::Id::CancelTask));
        if (m_changedLabel)
            m_changedLabel->setText(tr("This item has changed since you answered. Nothing of it has been replaced."));
        if (m_alikeLabel)
            m_alikeLabel->setText(tr("The two items have different names that look alike. Every character of "
                                     "them other than plain letters, digits and signs is written as its code "
                                     "point."));
        // What is neither a symlink nor a real folder is called a file, here and for the source
        // below.
        m_targetLabel->setText(existing.isSymLink() ? tr("Do you want to replace this symlink...")
                               : existing.isRealDir() ? tr("Do you want to replace this folder...")
                                                      : tr("Do you want to replace this file..."));
        m_sourceLabel->setText(source.isSymLink() ? tr("... with this symlink?")
                               : source.isRealDir() ? tr("... with this folder?")
                                                    : tr("... with this file?"));
        if (caution == Caution::OlderOverNewer)
            m_cautionLabel->setText(tr("Caution: You are about to overwrite newer file with older file."));
        else if (caution == Caution::DifferentType)
            m_cautionLabel->setText(tr("Caution: You are about to overwrite the target item with an item of different type."));
    });

    WindowSizePersistor::watchSize(this, 0.3, 0.2);

    // The task's previous answer is offered again; not about an item that
    // changed since it, nor beside a lookalike: Enter keeps what is there now.
    PushButton* selected = issue->changedSinceAnswer || alike || issue->solution == Solution::Skip ? m_skipButton
                           : issue->solution == Solution::Rename                          ? m_autoRenameButton
                                                                                          : m_overwriteButton;
    // A changed item or a lookalike outranks the earlier answer: with Rename stored and alike
    // true, Skip is selected. A caution alone does not move the selection.
    selected->setDefault(true);
    selected->setFocus(Qt::OtherFocusReason);
}

// Reached from the four answer buttons, each with its own fixed flag. Without the check box,
// applyToAll keeps the value it came with. accept() comes last, so that whoever reacts to it finds
// both fields written.
void SingleConflictDialog::onButtonClicked(Solution::Flag flag)
{
    m_issue->solution = flag;
    if (m_applyToAll)
        m_issue->applyToAll = m_applyToAll->isChecked();
    accept();
}

}
