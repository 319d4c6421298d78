#pragma once

#include <QString>

namespace OB {

// What to look for in a text: the find bars of the viewers and the search
// of text in files.
struct TextSearchParams
{
    QString text;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool regularExpression = false;
};

}
