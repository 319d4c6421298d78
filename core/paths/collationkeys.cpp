#include "core/paths/collationkeys.h"

namespace OB {

CollationKeys::CollationKeys(const QCollator& collator)
    : m_collator(collator)
    // The collator of the C locale compares code units, but its sort keys are
    // UTF-8 bytes, which order surrogate pairs differently: compare texts there.
    , m_useKeys(collator.locale().language() != QLocale::C)
    , m_caseSensitivity(collator.caseSensitivity())
{
    m_shared.insert(QString(), add(QString()));
}

void CollationKeys::reserve(qsizetype count)
{
    m_empty.reserve(size_t(count));
    if (m_useKeys) {
        m_keys.reserve(size_t(count));
    } else {
        m_texts.reserve(size_t(count));
        m_prefixes.reserve(size_t(count));
    }
}

namespace {

// Code units from `from` on, four to a number, the first one highest.
quint64 packed(const QString& text, qsizetype from)
{
    quint64 value = 0;
    for (qsizetype i = from; i < from + 4; ++i)
        value = value << 16 | (i < text.size() ? text.at(i).unicode() : 0u);
    return value;
}

}

int CollationKeys::add(const QString& text)
{
    const int id = int(m_empty.size());
    m_empty.push_back(text.isEmpty());
    if (m_useKeys) {
        m_keys.push_back(m_collator.sortKey(text));
    } else {
        m_texts.push_back(text);
        m_prefixes.push_back({packed(text, 0), packed(text, 4), packed(text, 8), packed(text, 12)});
    }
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
    // What the collator of the C locale does, without its own checks at
    // each of the many comparisons of a sort: code units in order, a text
    // before a longer one that starts with it (no name holds a zero).
    if (m_caseSensitivity == Qt::CaseSensitive) {
        const auto& pa = m_prefixes[size_t(a)];
        const auto& pb = m_prefixes[size_t(b)];
        if (pa != pb)
            return pa < pb ? -1 : 1;
        constexpr qsizetype packedUnits = 16;
        const QString& ta = m_texts[size_t(a)];
        const QString& tb = m_texts[size_t(b)];
        if (ta.size() <= packedUnits || tb.size() <= packedUnits)
            return int(ta.size() > packedUnits) - int(tb.size() > packedUnits);
        return QStringView(ta).mid(packedUnits).compare(QStringView(tb).mid(packedUnits), Qt::CaseSensitive);
    }
    return QStringView(m_texts[size_t(a)]).compare(QStringView(m_texts[size_t(b)]), m_caseSensitivity);
}

}
