#pragma once

#include <QColor>
#include <QHash>
#include <QString>

namespace OB {

// Colours of files by extension, from a definition such as
// "jpg,jpeg:orange; png,tif,tiff:#A1B1FF": entries separated by ';', each a
// list of extensions separated by ',', a ':' and a colour. An entry that does
// not split into two parts at ':' or whose colour is invalid is skipped; an
// empty extension stands for files without one. The first colour given to an
// extension is its colour.
//
// Asked for every file row at every paint, so the lookup is one hash access
// whatever the number of definitions.
class FileTypeColors
{
public:
    void setDefinition(const QString& definition);
    // An invalid colour for an extension without one; the extension is
    // matched in lower case.
    QColor color(const QString& extension) const;

private:
    QHash<QString, QColor> m_colors;
};

}
