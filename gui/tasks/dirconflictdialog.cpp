/*
 * Shows how many target folders exist, explains the four ways to go on and stores the chosen one.
 * The constructor builds the labels and the button row, then installs one callback that supplies
 * the texts. Each of the four answer slots passes its own constant to answer(), which writes it
 * into the issue and accepts. The cancel button goes straight to reject and bypasses answer().
 */
#include "gui/tasks/dirconflictdialog.h"

#include "core/paths/texts.h"
#include "core/services/translator.h"
#include "core/tasks/issues.h"
#include "cpputils/qtut.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/buttonbox.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace OB {

DirConflictDialog::DirConflictDialog(DirConflictIssue* issue, QWidget* parent)
    : StandardDialog(QStringLiteral("folder_conflict_dialog"), parent)
    , m_issue(issue)
    , m_mergeButton(new PushButton(this))
    , m_renameButton(new PushButton(this))
    , m_replaceButton(new PushButton(this))
    , m_skipButton(new PushButton(this))
    , m_cancelTaskButton(new PushButton(this))
{
    setInformationIcon();

    auto* countLabel = new QLabel(this);
    auto* choicesLabel = new QLabel(this);
    // Plain text keeps the labels from interpreting markup and lets the line breaks joined into
    // the choices text below show as such.
    countLabel->setTextFormat(Qt::PlainText);
    choicesLabel->setTextFormat(Qt::PlainText);
    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(countLabel);
    content->addWidget(choicesLabel);
    setContent(content);

    auto* equalizer = new WidthEqualizer(this);
    ButtonBox box;
    // The order of this list is the order in which the buttons enter the box. All five share one
    // equalizer, and they have no text yet: that comes from the callback below.
    for (PushButton* button : {m_mergeButton, m_renameButton, m_replaceButton, m_skipButton, m_cancelTaskButton}) {
        button->setWidthEqualizer(equalizer);
        box << button;
    }
    auto* row = new QHBoxLayout();
    // The help button can be null, in which case the row simply starts with the stretch.
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        row->addWidget(help);
    row->addStretch(1);
    row->addLayout(box.layout());
    layout()->addLayout(row);

    // The count is copied into the callback, so rendering the texts again does not read the issue.
    const int count = issue->dirCount;
    Translator::install(this, [=, this] {
        // The count replaces %n and selects the plural form: with 3 folders the untranslated text
        // reads "3 target folder(s) already exist." The choices below contain no %n, so there the
        // count only selects the form.
        countLabel->setText(tr("%n target folder(s) already exist.", nullptr, count));
        choicesLabel->setText(
            tr("Merge - add new files to the existing folder(s) and choose files to overwrite.", nullptr, count)
            + QLatin1Char('\n')
            + tr("Rename - keep the existing folder(s) and generate new names for the new folder(s).", nullptr,
                 count)
            + QLatin1Char('\n')
            + tr("Replace - completely remove the existing folder(s) and replace it with the new folder(s).",
                 nullptr, count)
            + QLatin1Char('\n') + tr("Skip - skip the operation for existing folder(s).", nullptr, count));
        m_mergeButton->setText(tr("Merge"));
        m_renameButton->setText(tr("Rename"));
        m_replaceButton->setText(tr("Replace"));
        m_skipButton->setText(tr("Skip"));
        m_cancelTaskButton->setText(Texts::get(Texts::Id::CancelTask));
    });

    QtUt::connect(m_mergeButton, &PushButton::clicked, this, &DirConflictDialog::mergeDirs);
    QtUt::connect(m_renameButton, &PushButton::clicked, this, &DirConflictDialog::renameDirs);
    QtUt::connect(m_replaceButton, &PushButton::clicked, this, &DirConflictDialog::replaceDirs);
    QtUt::connect(m_skipButton, &PushButton::clicked, this, &DirConflictDialog::skipDirs);
    QtUt::connect(m_cancelTaskButton, &PushButton::clicked, this, &DirConflictDialog::reject);

    // Merge is both the default button and the focused one, so pressing Enter right away merges.
    m_mergeButton->setDefault(true);
    m_mergeButton->setFocus(Qt::OtherFocusReason);
}

void DirConflictDialog::mergeDirs()
{
    answer(DirConflictIssue::Merge);
}

void DirConflictDialog::replaceDirs()
{
    answer(DirConflictIssue::Replace);
}

void DirConflictDialog::renameDirs()
{
    answer(DirConflictIssue::Rename);
}

void DirConflictDialog::skipDirs()
{
    answer(DirConflictIssue::Skip);
}

// The solution must be in the issue before accept() runs, since accepting emits the signal on
// which the waiting side reads it. The header only forward-declares the issue, so its nested enum
// cannot be named in the signature and the value travels as an int.
void DirConflictDialog::answer(int solution)
{
    m_issue->solution = solution;
    accept();
}

}
