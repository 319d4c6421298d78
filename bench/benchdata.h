#pragma once

#include <QString>
#include <QStringList>

namespace OB::Bench {

// How much data each case works on.
struct BenchSizes
{
    int listFiles = 0;       // files of the flat folder (listing, sorting, archive listing)
    qint64 bigFile = 0;      // bytes of the big file (copy, move, checksum, compare)
    int smallFiles = 0;      // files of the tree of small files (copy)
    int treeItems = 0;       // items of the tree that is deleted and counted
    int photoWidth = 0;      // pixels of the photos whose thumbnails are made
    int photoHeight = 0;
    int bookmarks = 0;       // bookmarks, and items of each history list, while completing
    int folders = 0;         // folders of the tree that find folder walks
    int viewRows = 0;        // rows of the synthetic list view; its reference has a hundredth
    int rounds = 0;          // paints or rebuilds that one timed run repeats
    int staleFolders = 0;    // small temporary folders of dead instances cleaned up at start

    static BenchSizes small();
    static BenchSizes full();
};

// Generates the data of the cases. Everything is made with plain system
// calls, so the project's own code is not used to prepare its own test.
class BenchData
{
public:
    // `count` empty files with varied names that mix words and numbers; with
    // `folderEvery` above 0, every such item is an empty folder instead.
    static bool makeFlatFolder(const QString& dir, int count, int folderEvery = 0);
    // `count` files as a user's folder holds them: varied names, sizes of up
    // to a few megabytes (holes, so the disk stays free) and times over years;
    // every fiftieth item a folder.
    static bool makeMixedFolder(const QString& dir, int count);
    // `count` JPEG files of `width` x `height` pixels with the noise and
    // gradients of a photo (all the same picture under different names).
    static bool makePhotos(const QString& dir, int count, int width, int height);
    // `count` folders of one file each in the folder, beside what it holds.
    static bool makeSubfolders(const QString& dir, int count);
    // A file of `size` bytes of incompressible content; equal seeds give equal files.
    static bool makeBigFile(const QString& file, qint64 size, unsigned seed);
    // A tree of `items` items: folders of one hundred items each, files of
    // up to `maxFileSize` bytes.
    static bool makeTree(const QString& dir, int items, int maxFileSize);
    // Gives the files of a tree permissions and modification times of many
    // kinds, so that a copy that keeps neither shows.
    static bool varyModesAndTimes(const QString& dir);
    // A tree of `count` empty folders, ten in each, named "folder N", every
    // `matchEvery`-th one "match N" instead.
    static bool makeFolderTree(const QString& dir, int count, int matchEvery);
    // `files` text files of a few lines of words in folders of one hundred
    // items; every `matchEvery`-th holds the word "needle" once.
    static bool makeTextTree(const QString& dir, int files, int matchEvery);
    // `files` files in folders of one hundred items, of four sizes from 1 to
    // 8 KiB with content of their own, but every 50th a copy of the one four
    // before it (of its size).
    static bool makeDuplicatesTree(const QString& dir, int files);
    // Extensions the desktop knows, each with a type of its own.
    static const QStringList& knownExtensions();
    // `count` empty files "row N.<extension>", each with another known
    // extension when `distinct`, else all ".txt".
    static bool makeTypedFiles(const QString& dir, int count, bool distinct);
    // Removes a folder and everything in it (preparation and cleaning only).
    static bool removeTree(const QString& dir);
};

}
