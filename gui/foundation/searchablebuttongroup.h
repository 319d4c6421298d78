#pragma once

#include <QString>
#include <QWidget>

namespace OB {

class ButtonGroup;
class SearchLineEdit;

// A page selector paired with a search field. The chosen page is remembered
// under the settings key; while a search text is present the pages are
// unchecked and disabled, and clearing the text brings the page back.
class SearchableButtonGroup : public QWidget
{
    Q_OBJECT

public:
    SearchableButtonGroup(int count, Qt::Orientation orientation, const QString& settingsKey, QWidget* parent);

    ButtonGroup* buttonGroup() const { return m_buttonGroup; }
    SearchLineEdit* searchLineEdit() const { return m_searchLineEdit; }

    // Left and Right in the widget turn the pages; its typing goes to the
    // search field.
    void registerAsEventHandlerFor(QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onIndexChanged(int index);
    void onSearchTextChanged(const QString& text);

    ButtonGroup* m_buttonGroup;
    SearchLineEdit* m_searchLineEdit;
    QString m_settingsKey;
    int m_savedIndex = -1;
};

}
