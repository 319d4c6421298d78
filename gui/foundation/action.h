#pragma once

#include <QAction>
#include <QString>

namespace OB {

struct Shortcut;

// An action whose icon is given by name and rendered in the palette's colours
// at the size of the current font, again whenever either changes; bound to
// an entry of the key-shortcut table it follows the user's keys.
class Action : public QAction
{
    Q_OBJECT

public:
    explicit Action(QWidget* parent);
    Action(const QString& iconName, QWidget* parent);
    Action(const QString& iconName, const QKeySequence& shortcut, QWidget* parent);

    void setIconName(const QString& name, double scale);
    QString iconName() const { return m_iconName; }

    void updateIcon();
    void updateShortcut();
    // The entry's user keys, else its defaults; null clears the keys.
    void bindShortcut(const Shortcut* shortcut);

private:
    const Shortcut* m_shortcut = nullptr;
    QString m_iconName;
    double m_iconScale = 1.0;
};

}
