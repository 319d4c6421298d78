#pragma once

#include "cpputils/singleton.h"

#include <QObject>

class QWidget;

namespace OB {

class AbstractTask;

// Runs every background task under a controller of its own, on its own thread.
class TaskManager : public QObject, public Singleton<TaskManager>
{
    Q_OBJECT

public:
    // Takes over the task, which has no parent; its dialogs appear over the
    // widget, which may be null.
    static void startTask(AbstractTask* task, QWidget* parent);
};

}
