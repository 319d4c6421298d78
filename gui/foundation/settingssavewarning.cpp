/*
 * Turns the settings store's report of a failed write into a warning box. The text is put together
 * from the file name and the reason when the queued call runs.
 */
#include "gui/foundation/settingssavewarning.h"

#include "core/paths/filenamecodec.h"
#include "core/services/settingsstore.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/navigator.h"

namespace OB {

SettingsSaveWarning::SettingsSaveWarning(SettingsStore* store, QObject* parent)
    : QObject(parent)
{
    // Queued also from the GUI thread: the box waits for the write to end.
    connect(
        store, &SettingsStore::saveFailed, this,
        [](const QString& fileName, const QString& reason) {
            MessageBox::execPlain(MessageBox::Warning, Navigator::promptParent(), QString(), text(fileName, reason));
        },
        Qt::QueuedConnection);
}

QString SettingsSaveWarning::text(const QString& fileName, const QString& reason)
{
    // Both values go in through one arg() call, so a file name that itself contains %2 is not
    // taken for the place of the reason.
    return tr("The settings cannot be saved to \"%1\": %2").arg(FileNameCodec::displayText(fileName), reason)
        + QStringLiteral("\n\n")
        + tr("Until the file can be written, changes to preferences, bookmarks, user commands and filters are "
             "lost when the program ends.");
}

}
