#include "core/paths/collationkeys.h"

namespace OB {

CollationKeys::CollationKeys(const QCollator& collator)
    : m_collator(collator)
    // The collator of the C locale compares code units, but its sort keys are
    // UTF-8 bytes, which order surrogate pairs differently: compare texts there.
    , m_useKeys(collator.locale().language() != QLocale::C)
{
    m_shared.insert(QString(), add(QString()));
}

void CollationKeys::reserve(qsizetype count)
{
    m_empty.reserve(size_t(count));
    if (m_useKeys)
        m_keys.reserve(size_t(count));
    else
        m_texts.reserve(size_t(count));
}

int CollationKeys::add(const QString& text)
{
    const int id = int(m_empty.size());
    m_empty.push_back(text.isEmpty());
    if (m_useKeys)
        m_keys.push_back(m_collator.sortKey(text));
    else
        m_texts.push_back(text);
    return id;
}

int CollationKeys::addShared(const QString& text)
{
    const auto it = m_shared.constFind(text);
    if (it != m_shared.constEnd())
        return it.value();
    const int id = add(text);
    m_shared.insert(text, id);
    return id;
}

int CollationKeys::compare(int a, int b) const
{
    if (a == b)
        return 0;
    // QCollator::compare ranks an empty text before any other, even one made
    // only of characters the collation ignores; the keys would call them equal.
    const bool aEmpty = m_empty[size_t(a)];
    const bool bEmpty = m_empty[size_t(b)];
    if (aEmpty || bEmpty)
        return int(bEmpty) - int(aEmpty);
    if (m_useKeys)
        return m_keys[size_t(a)].compare(m_keys[size_t(b)]);
    return m_collator.compare(m_texts[size_t(a)], m_texts[size_t(b)]);
}

}
