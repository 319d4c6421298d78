#pragma once

#include "gui/dirlist/listmodel.h"

#include <QWidget>

namespace OB {

class ListView;
class PushButton;

// The process-wide bookmark list as rows of name, path and key. Holds no
// copy: every answer reads the list as it is now.
class BookmarksModel : public ListModel
{
    Q_OBJECT

public:
    explicit BookmarksModel(QObject* parent);

    int itemCount() const override;
    int columnCount() const override;
    QString columnName(int column) const override;
    RowData rowData(int row) const override;
    int columnWidthPolicy(int column) const override;
    QStringList columnWidthPlaceholder(int column) const override;
};

// The editor of the bookmark list. Every action changes the list at once.
class BookmarksPreferences : public QWidget
{
    Q_OBJECT

public:
    explicit BookmarksPreferences(QWidget* parent);
    ~BookmarksPreferences() override;

    ListView* listView() const { return m_listView; }

    void updateButtonStates();
    void addBookmark();
    void editBookmark();
    void removeBookmark();
    void moveItem(int from, int to);
    void moveUp();
    void moveDown();
    void sortBookmarks();
    void resetBookmarks();

private:
    void setCurrentRow(int row);

    BookmarksModel* m_model;
    ListView* m_listView;
    PushButton* m_editButton;
    PushButton* m_removeButton;
    PushButton* m_upButton;
    PushButton* m_downButton;
    PushButton* m_sortButton;
};

}
