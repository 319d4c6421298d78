#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace OB {

// Remembers the whole geometry of a main or tool window under
// "<name>/Geometry", written whenever the window is hidden or closed. A child
// of its window.
class WindowStatePersistor : public QObject
{
    Q_OBJECT

public:
    // An empty name takes the class name of the window as it is now.
    WindowStatePersistor(QWidget* window, const QString& name);

    QWidget* window() const;

    // Nothing usable stored: the fractions of the primary screen.
    void restore(double widthFactor, double heightFactor);

    bool eventFilter(QObject* watched, QEvent* event) override;

    static WindowStatePersistor* watchGeometry(QWidget* window, double widthFactor, double heightFactor,
                                               const QString& name = QString());

private:
    QString m_name;
};

}
