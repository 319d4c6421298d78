#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;

namespace OB {

// Keeps the named icon of any button rendered for the current palette and
// font. A child of its button.
class ButtonIconUpdater : public QObject
{
    Q_OBJECT

public:
    ButtonIconUpdater(QAbstractButton* button, const QString& iconName, double scale);
    explicit ButtonIconUpdater(QAbstractButton* button);

    void updateIcon();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* m_button;
    QString m_iconName;
    double m_scale;
};

}
