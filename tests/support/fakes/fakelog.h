#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace OB::Test {

// One call of a fake: the function ("Operations::copyItems", or the class name
// for a constructor, "MakeDirDialog"), its arguments in declaration order
// without the widget, and the widget it was given.
struct FakeCall
{
    QString function;
    QVariantList arguments;
    QPointer<QWidget> widget;
    bool isNull() const { return function.isEmpty(); }
};

// The record of what the fakes of not yet built classes were asked, and the
// results the test sets for them. Emptied before each test function, with
// every fake's own state. Usable from any thread.
class FakeLog
{
public:
    FakeLog() = delete;

    static QList<FakeCall> calls();
    static QList<FakeCall> calls(const QString& function);
    // The functions called, in order.
    static QStringList functions();
    static int count(const QString& function);
    // The latest call of the function; a null call when there is none.
    static FakeCall last(const QString& function);

    // What the function answers from now on; an invalid value restores its default.
    static void setResult(const QString& function, const QVariant& result);
    static QVariant result(const QString& function);

    // For the fakes.
    static void record(const QString& function, const QVariantList& arguments, QWidget* widget = nullptr);
    // A fake with state of its own registers how to drop it.
    static void addResetHandler(const std::function<void()>& handler);
    static void reset();
};

// The state of one fake: made on first use and set back to a default-made
// value whenever the record is reset.
template <class State>
State& fakeState()
{
    static State* const state = [] {
        static State value;
        FakeLog::addResetHandler([] { value = State(); });
        return &value;
    }();
    return *state;
}

// Pointers are recorded by address: compare with QVariant::value<void*>().
inline QVariant pointerArgument(const void* pointer)
{
    return QVariant::fromValue(const_cast<void*>(pointer));
}

}
