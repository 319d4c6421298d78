#pragma once

#include <QMetaType>
#include <QString>

namespace OB {

// One request to compare two folder trees, as the compare window's pattern
// box and check boxes give it.
struct CompareFoldersOptions
{
    // Files whose names match; folders are listed whatever it says.
    QString namePattern;
    // Equal content makes two files equal whatever their times.
    bool checkFileContent = false;
    bool checkSubfolders = true;
    bool checkHidden = false;
    // Pairs without a real file on either side give no entry.
    bool checkFilesOnly = true;
};

bool operator==(const CompareFoldersOptions& a, const CompareFoldersOptions& b);
inline bool operator!=(const CompareFoldersOptions& a, const CompareFoldersOptions& b) { return !(a == b); }

}

Q_DECLARE_METATYPE(OB::CompareFoldersOptions)
