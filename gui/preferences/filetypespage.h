#pragma once

#include <QWidget>

namespace OB {

class FileTypesModel;
class ListView;

// A list of extensions to tick, with buttons that tick or clear them all.
// Every change is stored at once; there is nothing to confirm or undo.
class FileTypesPage : public QWidget
{
public:
    // Ticks or clears every row, one store per row.
    void setAllEnabled(bool enabled);

protected:
    explicit FileTypesPage(QWidget* parent);

    // The model is made by the page's class, with the page as its parent.
    void setModel(FileTypesModel* model);

private:
    ListView* m_view;
    FileTypesModel* m_model = nullptr;
};

}
