#pragma once

#include <QApplication>

namespace OB {

class ArchiveUpdater;
class ShortcutManager;

// The process's application object: owns the process-wide GUI services and
// hands them out through static accessors.
class Application : public QApplication
{
    Q_OBJECT

public:
    // The key-shortcut table; null before the services exist.
    static ShortcutManager* shortcutManager();
    // The write-back of edited archive members, made on the first call.
    static ArchiveUpdater* archiveUpdater();
};

}
