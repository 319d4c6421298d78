#pragma once

#include <QString>
#include <QStringList>

namespace OB {

// The application entries of the desktop ("*.desktop" files) as the XDG
// desktop-entry rules read them.
class DesktopEntry
{
public:
    DesktopEntry() = delete;

    // The "applications" folders of XDG_DATA_HOME, then of XDG_DATA_DIRS, in
    // the order in which an entry of the user hides one of the system. Unset
    // variables take their standard defaults; relative folders are ignored.
    static QStringList applicationFolders();

    // The file of an entry by its id ("org.example.Editor.desktop") in those
    // folders, the first found; empty when there is none or the id is no
    // plain file name.
    static QString findApplication(const QString& id);

    // A value of the "Desktop Entry" group with the escapes of a string
    // value undone; a null text when the file or the key is missing.
    static QString readValue(const QString& fileName, const QString& key);
    // Its "Exec" value.
    static QString readExec(const QString& fileName);

    // The arguments of an "Exec" value: separated by blanks, double-quoted
    // arguments with '"', '`', '$' and '\' escaped by a backslash. Field codes
    // stay as written. Empty when a quote is not closed.
    static QStringList splitExec(const QString& exec);

    // The arguments without those that hold a field code (the names of files
    // and URLs, the icon, the caption, the entry's location, and deprecated
    // or unknown codes); "%%" becomes '%' in the others.
    static QStringList withoutFieldCodes(const QStringList& arguments);

    // The command of an entry for running it on files given separately: the
    // entry's arguments without field codes as one command line for
    // QProcess::splitCommand. Empty when the entry has no usable command.
    static QString commandWithoutFieldCodes(const QString& fileName);
};

}
