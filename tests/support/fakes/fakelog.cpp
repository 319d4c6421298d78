/*
 * Keeps one process-wide list of calls and a table of preset results behind a mutex. Fakes append
 * with record() and look up result(), while the test's queries filter a copy of the list taken by
 * calls(), so they hold no lock as they go through it. reset() empties both and then runs the
 * handlers that fakeState() registered.
 */
#include "fakelog.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace OB::Test {

namespace {

struct State
{
    QMutex mutex;
    QList<FakeCall> calls;
    QHash<QString, QVariant> results;
    QList<std::function<void()>> resetHandlers;
};

State& state()
{
    static State s;
    return s;
}

}

QList<FakeCall> FakeLog::calls()
{
    QMutexLocker lock(&state().mutex);
    return state().calls;
}

QList<FakeCall> FakeLog::calls(const QString& function)
{
    QList<FakeCall> result;
    for (const FakeCall& call : calls())
        if (call.function == function)
            result.append(call);
    return result;
}

QStringList FakeLog::functions()
{
    QStringList result;
    for (const FakeCall& call : calls())
        result.append(call.function);
    return result;
}

int FakeLog::count(const QString& function)
{
    return int(calls(function).size());
}

FakeCall FakeLog::last(const QString& function)
{
    const QList<FakeCall> matching = calls(function);
    return matching.isEmpty() ? FakeCall() : matching.last();
}

void FakeLog::setResult(const QString& function, const QVariant& result)
{
    QMutexLocker lock(&state().mutex);
    // Removing the entry makes result() return an invalid value again, which a fake can tell from
    // a set one.
    if (result.isValid())
        state().results.insert(function, result);
    else
        state().results.remove(function);
}

QVariant FakeLog::result(const QString& function)
{
    QMutexLocker lock(&state().mutex);
    return state().results.value(function);
}

void FakeLog::record(const QString& function, const QVariantList& arguments, QWidget* widget)
{
    FakeCall call{function, arguments, widget};
    QMutexLocker lock(&state().mutex);
    state().calls.append(call);
}

void FakeLog::addResetHandler(const std::function<void()>& handler)
{
    QMutexLocker lock(&state().mutex);
    state().resetHandlers.append(handler);
}

void FakeLog::reset()
{
    QList<std::function<void()>> handlers;
    {
        QMutexLocker lock(&state().mutex);
        state().calls.clear();
        state().results.clear();
        // Copied so that the handlers run without the lock: the mutex is not recursive, and a
        // handler that drops state whose destructors call record() would otherwise deadlock. The
        // handlers stay registered, since fakeState() adds each one only once.
        handlers = state().resetHandlers;
    }
    for (const auto& handler : handlers)
        handler();
}

}
