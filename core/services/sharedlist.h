#pragma once

#include "core/services/listmerge.h"
#include "core/services/sharedlistslock.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <numeric>

namespace OB {

// A list of this instance that other instances on the same account keep
// under the same settings key: the elements in the user's order and, for
// each, the index it had in the base, the list as this instance last read or
// stored it. Storing puts what changed here since into the list stored now
// (ListMerge), under the lock of the shared lists; while another instance
// holds that lock, it happens as soon as the lock is free, with every change
// made here until then. The list in memory stays this instance's own: what
// another instance stored meanwhile reaches this one at its next start, and
// the indexes the editors hold keep their meaning.
template <typename T>
class SharedList
{
public:
    SharedList() = default;
    // A store still waiting for the lock is done before the list goes.
    ~SharedList() { SharedListsLock::flush(this); }
    SharedList(const SharedList&) = delete;
    SharedList& operator=(const SharedList&) = delete;

    // How the whole list is kept under its key, and when two elements are the
    // same (an element changed here is one that is no longer the same).
    struct Form
    {
        std::function<QVariant(const QList<T>&)> write;
        std::function<QList<T>(const QVariant&)> read;
        std::function<bool(const T&, const T&)> same;
        // What the list is while the key is absent.
        std::function<QList<T>()> absent;
    };

    const QList<T>& items() const { return m_items; }
    // For changes in place, which keep each element's origin. A list grown
    // or shrunk through it counts as a new list, every element added.
    QList<T>& items() { return m_items; }

    void append(const T& item) { insert(m_items.size(), item); }
    void insert(qsizetype index, const T& item)
    {
        m_items.insert(index, item);
        m_origins.insert(index, -1);
    }
    void removeAt(qsizetype index)
    {
        m_items.removeAt(index);
        m_origins.removeAt(index);
    }
    void replace(qsizetype index, const T& item) { m_items[index] = item; }
    void move(qsizetype from, qsizetype to)
    {
        m_items.move(from, to);
        m_origins.move(from, to);
    }
    void swapItemsAt(qsizetype first, qsizetype second)
    {
        m_items.swapItemsAt(first, second);
        m_origins.swapItemsAt(first, second);
    }
    // Stable: elements that compare equal keep their order.
    template <typename Less>
    void stableSort(Less less);
    // Another list in place of this one: every element of it counts as added.
    void assign(const QList<T>& items)
    {
        m_items = items;
        m_origins = QList<int>(items.size(), -1);
    }

    // The list as it was read: the list and its base.
    void setStored(const QList<T>& items);
    // Stores under the key the list stored now with this instance's changes
    // put in; the list here becomes the base of the next store. Not before
    // the lock is had: the list as it is then is stored.
    void store(const QString& key, const Form& form);

private:
    QList<T> m_items;
    QList<T> m_base;
    QList<int> m_origins;
    bool m_read = false;
};

template <typename T>
template <typename Less>
void SharedList<T>::stableSort(Less less)
{
    QList<qsizetype> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return less(m_items.at(a), m_items.at(b)); });
    QList<T> items;
    QList<int> origins;
    items.reserve(order.size());
    origins.reserve(order.size());
    for (const qsizetype index : std::as_const(order)) {
        items.append(m_items.at(index));
        origins.append(m_origins.value(index, -1));
    }
    m_items = std::move(items);
    m_origins = std::move(origins);
}

template <typename T>
void SharedList<T>::setStored(const QList<T>& items)
{
    m_items = items;
    m_base = items;
    m_read = true;
    m_origins.resize(items.size());
    std::iota(m_origins.begin(), m_origins.end(), 0);
}

template <typename T>
void SharedList<T>::store(const QString& key, const Form& form)
{
    SharedListsLock::write(this, [this, key, form] {
        if (m_origins.size() != m_items.size())
            assign(m_items);
        SharedListsLock::updateSetting(key, [&](const QVariant& stored) {
            const QList<T> theirs = stored.isValid() ? form.read(stored) : form.absent();
            // A list never read here knows no base: what is stored now is the
            // list it replaces, so that nothing stored comes in twice.
            return form.write(ListMerge::merge(m_read ? m_base : theirs, m_items, m_origins, theirs, form.same));
        });
        setStored(m_items);
    });
}

}
