#pragma once

#include "pathcompletermodel.h"

#include <QObject>

class QLineEdit;
class QListView;
class QWidget;

namespace OB {

// The completion popup of a path edit: rebuilt from the model at every edit
// by the user, and again when a folder listing the rows waited for comes;
// shown below the edit, and driven by filtering the events of the edit and
// the popup, so that the edit keeps its cursor and focused look while the
// popup is open.
class PathCompleter : public QObject
{
    Q_OBJECT

public:
    PathCompleter(PathCompletionScope scope, bool offerSearch, QLineEdit* edit);
    PathCompleter(bool offerSearch, QLineEdit* edit);
    ~PathCompleter() override;

    void showPopup();
    void complete();
    void close();
    void setHistoryPreferred(bool preferred);
    bool isHistoryPreferred() const { return m_historyPreferred; }
    void highlightPathInPopup(const Path& path);
    void updatePlaceholderText();

    // For tests and the panel: the popup, its list and its rows.
    QWidget* popup() const { return m_popup; }
    QListView* view() const { return m_view; }
    PathCompleterModel* model() const { return m_model; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void pathActivated(const QString& path);
    void searchRequested(const QString& text);

private:
    // Shows the model's rows, or hides the popup when there are none.
    void showRows();
    // The row the typed word picks: 0 when no name starts with it.
    int rowForWord(const QString& word) const;
    void onCompletionArrived();
    void onCurrentActivated();
    void setCurrentRow(int row);
    bool filterPopupEvent(QEvent* event);
    bool filterEditEvent(QEvent* event);
    void deleteLastComponent();
    void deleteToEnd();

    // The edit owns this object, so it outlives it.
    QLineEdit* m_edit;
    QWidget* m_popup;
    QListView* m_view;
    PathCompleterModel* m_model;
    const int m_maxVisibleItems = 10;
    bool m_historyPreferred = false;
    // The user asked for the popup and has not closed it: rows that come
    // later show in it.
    bool m_popupWanted = false;
};

}
