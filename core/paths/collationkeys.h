#pragma once

#include <QCollator>
#include <QHash>
#include <QString>

#include <array>
#include <vector>

namespace OB {

// Texts registered once with a collator, then compared by id many times.
// Sorting a big folder compares each name about log2(n) times; comparing
// precomputed sort keys instead of running the collator on every pair is
// several times faster and gives the same order as QCollator::compare.
class CollationKeys
{
public:
    explicit CollationKeys(const QCollator& collator);

    void reserve(qsizetype count);
    // A new id for the text. The text may be raw data (QString::fromRawData)
    // that outlives this object's use.
    int add(const QString& text);
    // The same id for equal texts, for texts that repeat (extensions).
    int addShared(const QString& text);
    // Negative, 0 or positive, as the collator compares the two texts.
    int compare(int a, int b) const;
    static constexpr int emptyId() { return 0; }

private:
    QCollator m_collator;
    bool m_useKeys;
    Qt::CaseSensitivity m_caseSensitivity;
    std::vector<bool> m_empty;
    std::vector<QString> m_texts;          // without keys only
    // Without keys and with case: the first sixteen code units of each
    // text, four to a number, zeros after its end; most comparisons end
    // there, without a look at the texts.
    std::vector<std::array<quint64, 4>> m_prefixes;
    std::vector<QCollatorSortKey> m_keys;  // with keys only
    QHash<QString, int> m_shared;
};

}
