#pragma once

#include "core/paths/path.h"

#include "guitest.h"
#include "temptree.h"

#include <QString>
#include <QTest>

#include <memory>

namespace OB::Test {

// A GUI test with a temporary tree of its own in every test function. A test
// that has steps of its own calls these first and last.
class TreeGuiTest : public GuiTest
{
protected:
    void initFunction() override
    {
        m_tree = std::make_unique<TempTree>();
        QVERIFY(m_tree->isValid());
    }
    void cleanupFunction() override { m_tree.reset(); }

    // A folder of the tree by its path below the tree.
    Path treeDir(const QString& relative) const { return Path::fromString(m_tree->path(relative), true); }

    std::unique_ptr<TempTree> m_tree;
};

}
