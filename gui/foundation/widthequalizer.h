#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace OB {

// Gives a set of buttons the width of the widest. Members and equalizer refer
// to each other weakly, so either may go first. Nothing is pushed: a member
// asks for the common width at its next size-hint call.
class WidthEqualizer : public QObject
{
    Q_OBJECT

public:
    using WidthFunction = std::function<int()>;

    explicit WidthEqualizer(QObject* parent);

    // The function is called only while the widget lives.
    void registerWidget(QWidget* widget, WidthFunction width);
    // The widest of the living members, 0 without one.
    int widthHint() const;

private:
    struct Entry
    {
        QPointer<QWidget> widget;
        WidthFunction width;
    };
    QList<Entry> m_entries;
};

}
