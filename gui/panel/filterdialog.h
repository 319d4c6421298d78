#pragma once

#include "gui/foundation/dialog.h"

#include <memory>

class ScopedCursorOverride;

namespace OB {

class DirListView;
class FilterModel;
class ListView;
class SearchableButtonGroup;

// Filters a panel's listing by extension, date and predefined filter; every
// tick applies at once, and the last filter made is remembered for the
// panel's re-apply command.
class FilterDialog : public Dialog
{
    Q_OBJECT

public:
    FilterDialog(DirListView* view, QWidget* parent);
    ~FilterDialog() override;

    // Counts the panel's listing and ticks the candidates of the panel's
    // current filter once the count is in; the window stays responsive.
    void load();
    void updateListView();
    void onFilterChanged();
    void onCustomizeClicked();

    FilterModel* model() const { return m_model; }
    ListView* listView() const { return m_listView; }
    SearchableButtonGroup* pageSelector() const { return m_pageSelector; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onLoaded();

    SearchableButtonGroup* m_pageSelector;
    ListView* m_listView;
    FilterModel* m_model;
    DirListView* m_view;
    std::unique_ptr<ScopedCursorOverride> m_waitCursor;
};

}
