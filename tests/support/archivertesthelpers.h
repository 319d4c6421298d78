#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace OB::Test {

// The real archiver linked beside the test programs.
QString archiverProgram();

// Runs the real archiver to its end; returns its exit code (-1 when it did not
// start or crashed) and its standard output.
int runArchiver(const QStringList& arguments, const QString& workDir, QByteArray* output = nullptr,
                const QByteArray& input = QByteArray());

// An archive holding "a.txt" and "b.txt", each holding its own name, written
// into `packDir` (made when missing) and stored from there; `switches` go to
// the archiver before the archive's name.
bool makeTwoEntryArchive(const QString& packDir, const QString& archive, const QStringList& switches = {});

// The SHA-256 of a file's bytes in hex; "<missing>" when it cannot be read.
QByteArray sha256OfFile(const QString& path);

// Runs any program to its end, as runArchiver does.
int runTool(const QString& program, const QStringList& arguments, const QString& workDir,
            QByteArray* output = nullptr, const QByteArray& input = QByteArray());

// The data in the ".Z" format of the old compress program, every byte stored
// as a code of its own; short data only (up to 250 bytes), where codes keep
// their first width.
QByteArray compressAsZ(const QByteArray& data);

// Every regular file below `dir` by its path relative to it, with its
// content; links and folders are left out.
QMap<QString, QByteArray> regularFileContents(const QString& dir);

// One entry of a crafted tar file: a regular file, or a symbolic link when
// linkTarget is not empty.
struct TarEntry
{
    QByteArray name;
    QByteArray content;
    QByteArray linkTarget;
};

// Writes a tar file whose entries carry exactly the given names, such as the
// "../x" of a crafted archive that no archiver would write.
bool writeTar(const QString& path, const QList<TarEntry>& entries);

// Writes an executable shell script (a fake archiver) and returns its path.
QString writeScript(const QString& path, const QByteArray& body);

// A stand-in archiver that changes an archive in the steps of the real one,
// and stops for good (until it is killed) after step `stopAt`, having written
// its process id to `marker`: 1 half of "<archive>.tmp" written, 2 all of it, 3 the archive
// deleted, 4 the temporary file renamed into place, 5 the run's work done.
// A new archive is written under its own name: 1 half of it, 2 all of it.
// 0 never stops. The new content comes from the real archiver, run on a copy
// beside the archive; listing, testing and extracting go to it directly.
QString writeSteppingArchiver(const QString& path, int stopAt, const QString& marker);

// A stand-in archiver that passes everything to the real one, except that its
// technical listing gives every file `size` bytes, and that an extraction
// first writes its process id to `marker`, then runs `extraction` (shell, in
// the folder extracted into; the archive is "$2") when one is given, instead
// of the real extraction.
QString writeSizeListingArchiver(const QString& path, qint64 size, const QString& marker,
                                 const QByteArray& extraction = {});

}
