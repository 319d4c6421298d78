#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include "guitest.h"
#include "temptree.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace OB {
class DirListItem;
}

namespace OB::Test {

// A folder's path from its text.
Path dirPath(const QString& text);

// The names of the items or infos, in their order.
QStringList namesOf(const QList<DirListItem>& items);
QStringList namesOf(const PathInfos& infos);

// Makes the archive with the real archiver from items of the working folder;
// an existing archive is replaced. The file gets the given time, so that two
// archives written within one second still differ for the cache.
bool makeArchive(const QString& archive, const QString& workDir, const QStringList& items, qint64 time);

// Overwrites the file's bytes with zeros, keeping its size and time: any read
// of it by the archiver now fails, while a cache that trusts size and time
// still takes it for the same file.
bool spoilKeepingSizeAndTime(const QString& file);

// A GUI test with a temporary tree of its own in every test function.
class TreeGuiTest : public GuiTest
{
protected:
    void initFunction() override { m_tree = std::make_unique<TempTree>(); }
    void cleanupFunction() override { m_tree.reset(); }

    // A folder of the tree by its path below the tree.
    Path treeDir(const QString& relative) const { return dirPath(m_tree->path(relative)); }

    std::unique_ptr<TempTree> m_tree;
};

}
