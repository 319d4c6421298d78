#include "gui/tasks/deletereadonlyissuedialog.h"

#include "core/paths/filesystem.h"
#include "core/services/texts.h"
#include "core/tasks/issues.h"
#include "cpputils/qtut.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/tasks/iteminfowidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace OB {

DeleteReadOnlyIssueDialog::DeleteReadOnlyIssueDialog(DeleteReadOnlyIssue* issue, const Path& path, QWidget* parent)
    : StandardDialog(QStringLiteral("delete_read_only"), parent)
    , m_deleteButton(new PushButton(Texts::get(Texts::Id::Delete), this))
    , m_deleteAllButton(new PushButton(Texts::get(Texts::Id::DeleteAll), this))
    , m_skipButton(new PushButton(Texts::get(Texts::Id::Skip), this))
    , m_skipAllButton(new PushButton(Texts::get(Texts::Id::SkipAll), this))
    , m_cancelButton(new PushButton(Texts::get(Texts::Id::Cancel), this))
{
    setInformationIcon();

    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(new MultilineLabel(tr("Do you really want to delete a read-only file?"), this));
    content->addWidget(new ItemInfoWidget(FileSystem::getPathInfo(path), true, false, true, this));
    if (Spacing::large() > 0)
        content->addSpacing(Spacing::large());
    content->addStretch();

    auto* equalizer = new WidthEqualizer(this);
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    const std::pair<PushButton*, DeleteReadOnlyIssue::Answer> answers[] = {
        {m_deleteButton, DeleteReadOnlyIssue::Delete},
        {m_deleteAllButton, DeleteReadOnlyIssue::DeleteAll},
        {m_skipButton, DeleteReadOnlyIssue::Skip},
        {m_skipAllButton, DeleteReadOnlyIssue::SkipAll},
    };
    for (const auto& [button, answer] : answers) {
        button->setWidthEqualizer(equalizer);
        buttons->addWidget(button);
        QtUt::connect(button, &PushButton::clicked, this, [this, issue, answer = answer] {
            issue->answer = answer;
            accept();
        });
    }
    m_cancelButton->setWidthEqualizer(equalizer);
    buttons->addWidget(m_cancelButton);
    QtUt::connect(m_cancelButton, &PushButton::clicked, this, &DeleteReadOnlyIssueDialog::reject);
    content->addLayout(buttons);
    setContent(content);

    m_deleteButton->setDefault(true);
    m_deleteButton->setFocus(Qt::OtherFocusReason);
}

}
