#pragma once

#include <QObject>
#include <QString>

namespace OB {

class SettingsStore;

// Tells the user, once a run, that the settings cannot be saved: the file and
// why, while something can still be done about it (room made on the disk, the
// folder opened up), since the store writes everything again at the next
// change and at the end. The box comes on the GUI thread after the write,
// never inside it. Made by the application after the core objects.
class SettingsSaveWarning : public QObject
{
    Q_OBJECT

public:
    explicit SettingsSaveWarning(SettingsStore* store, QObject* parent = nullptr);

    static QString text(const QString& fileName, const QString& reason);
};

}
