#pragma once

#include <QFlags>
#include <QMetaType>

namespace OB {

// The comparison state of one pair of items, a bit each so that a set of
// states fits in one mask. 0 is no state: the base entry of a comparison and
// pairs of items that are neither files, folders nor links (two FIFOs).
enum class CompareFilterFlag : quint32 {
    None = 0,
    Equal = 1,
    // Two files of equal times but other content or size.
    Different = 2,
    NewerLeft = 4,
    NewerRight = 8,
    OnlyRight = 16,
    OnlyLeft = 32,
    // Items of two kinds: a file or folder facing a link, a file facing a
    // FIFO. Never overwritten by default.
    DifferentKind = 64,
    // A pair in a folder that could not be read on one side (or that folder
    // itself): what that side holds there is not known, so nothing is done
    // with it.
    NotRead = 128,
};
Q_DECLARE_FLAGS(CompareFilterFlags, CompareFilterFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(CompareFilterFlags)

// So that a mask loses one state as `mask & ~flag`.
constexpr CompareFilterFlags operator~(CompareFilterFlag flag) noexcept
{
    return ~CompareFilterFlags(flag);
}

// Every state at once.
inline constexpr CompareFilterFlags allCompareFilterFlags()
{
    return CompareFilterFlags::fromInt(255);
}

// Names of the states, for messages and test output.
const char* compareFilterFlagName(CompareFilterFlag flag);

}
