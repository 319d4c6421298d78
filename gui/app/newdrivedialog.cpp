/*
 * Lays out a dialog with the drive's item information above three buttons, and turns a click into
 * a signal. It opens no panel itself: that is left to whoever connects to the two signals. The
 * root path is kept so that removals told by the drives watcher can be matched against it.
 */
#include "gui/app/newdrivedialog.h"

#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/services/driveswatcher.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/foundation/buttonbox.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/tasks/iteminfowidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace OB {

NewDriveDialog::NewDriveDialog(const Path& driveRoot, QWidget* parent)
    : StandardDialog(QStringLiteral("new_drive"), parent)
    , m_driveRoot(driveRoot)
    , m_leftButton(new PushButton(tr("Left panel"), this))
    , m_rightButton(new PushButton(tr("Right panel"), this))
    , m_cancelButton(new PushButton(Texts::get(Texts::Id::Cancel), this))
{
    setQuestionIcon();
    setWindowTitle(tr("New drive connected"));

    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(Spacing::large());
    content->addWidget(new MultilineLabel(tr("A new drive has been connected."), this));
    content->addWidget(new ItemInfoWidget(FileSystem::getPathInfo(driveRoot), false, false, true, this));
    content->addWidget(new MultilineLabel(tr("In which panel do you want to open it?"), this));
    // Takes the spare height, so the texts stay together at the top when the dialog is taller than
    // they need.
    content->addStretch(1);

    auto* equalizer = new WidthEqualizer(this);
    ButtonBox box;
    for (PushButton* button : {m_leftButton, m_rightButton, m_cancelButton}) {
        button->setWidthEqualizer(equalizer);
        box << button;
    }
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addLayout(box.layout());
    // The buttons follow the stretch without the large gap between the rows.
    auto* buttons = new QVBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addLayout(content);
    buttons->addLayout(row);
    setContent(buttons);

    // The signal goes out before the close, so a directly connected slot runs while the dialog is
    // still open.
    QtUt::connect(m_leftButton, &PushButton::clicked, this, [this] {
        emit leftButtonClicked();
        close();
    });
    QtUt::connect(m_rightButton, &PushButton::clicked, this, [this] {
        emit rightButtonClicked();
        close();
    });
    QtUt::connect(m_cancelButton, &PushButton::clicked, this, &NewDriveDialog::reject);
    // Without a watcher the dialog simply stays until it is answered.
    if (DrivesWatcher* watcher = CoreObjects::drivesWatcher())
        QtUt::connect(watcher, &DrivesWatcher::driveRemoved, this, &NewDriveDialog::onDriveRemoved);

    // Default and focused, so Enter and Space both choose the left panel.
    m_leftButton->setDefault(true);
    m_leftButton->setFocus(Qt::OtherFocusReason);
}

// The watcher tells of other drives too: with the dialog open for /media/a, the removal of
// /media/b changes nothing. Closing here emits neither panel signal.
void NewDriveDialog::onDriveRemoved(const Path& path)
{
    if (path == m_driveRoot)
        close();
}

}
