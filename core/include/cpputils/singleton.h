#pragma once

#include <QtGlobal>

// Base of classes that exist at most once per process. The derived class's
// constructor registers the instance; a second one is a programming error.
template <class T>
class Singleton
{
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* instance() { return static_cast<T*>(s_instance); }

protected:
    Singleton()
    {
        Q_ASSERT_X(s_instance == nullptr, "Singleton", "s_instance == nullptr");
        s_instance = this;
    }

    virtual ~Singleton() { s_instance = nullptr; }

    // Kept as the base type: the derived object is not complete while the base
    // constructor runs, so the cast to T waits until the instance is asked for.
    static inline Singleton<T>* s_instance = nullptr;
};
