#pragma once

#include <QList>
#include <QString>

namespace OB {

// An application that can open a file, from its desktop entry.
struct FileAssociation
{
    QString name;
    QString exec;  // the whole "Exec=" command line, field codes such as %U left in place
    bool isDefault = false;  // the desktop's default application for the file's type

    friend bool operator==(const FileAssociation&, const FileAssociation&) = default;
};

}
