#pragma once

#include <QMainWindow>
#include <QString>

class QVBoxLayout;

namespace OB {

// The base of the tool windows: a top-level window of its own whose F1 opens
// the help of its context, with a central widget for the window's content.
class BaseMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit BaseMainWindow(const QString& helpContext);

    // The central widget's vertical box; null once a derived window replaced it.
    QVBoxLayout* layout() const;
};

}
