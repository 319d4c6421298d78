#pragma once

#include <QKeySequence>
#include <QLineEdit>
#include <QList>
#include <QMargins>
#include <QWidget>

class QHBoxLayout;

namespace OB {

class IconLabel;
class LineToolButton;
struct Shortcut;

// A read-only field that captures one key combination: click, press the
// combination, and it is taken or refused with the reason (used elsewhere,
// reserved, or a plain printable key).
class KeyShortcutEdit : public QLineEdit
{
    Q_OBJECT

public:
    KeyShortcutEdit(QKeySequence shortcut, QWidget* parent);

    QKeySequence shortcut() const { return m_shortcut; }
    void setShortcut(QKeySequence shortcut);
    // What Backspace restores.
    void setDefaultShortcut(QKeySequence shortcut) { m_defaultShortcut = shortcut; }

    void onClearClicked();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void shortcutChanged(QKeySequence shortcut);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateTextMargins();
    void useDefaultTexts();
    void endEditing();
    // The reason the candidate cannot be taken; empty when it can.
    QString refusal(const QKeySequence& candidate, const QKeyEvent* event) const;

    QKeySequence m_shortcut;
    QKeySequence m_defaultShortcut;
    QMargins m_initialTextMargins;
    IconLabel* m_clearIcon;
};

// One row of fields for one entry of the key-shortcut table, with buttons to
// add an alternative and to reset the entry. A user change is applied to the
// entry at once; building the row writes nothing, and sequences no field can
// show stay in the entry, shown read-only.
class KeyShortcutEditGroup : public QWidget
{
    Q_OBJECT

public:
    KeyShortcutEditGroup(Shortcut* shortcut, QWidget* parent);
    ~KeyShortcutEditGroup() override;

    // The fields' values, each Enter key followed by its Return twin.
    QList<QKeySequence> shortcuts() const;
    QList<KeyShortcutEdit*> edits() const { return m_edits; }
    // The sequences kept as they are, in their order.
    QList<QKeySequence> fixedShortcuts() const { return m_fixedShortcuts; }
    bool resetVisible() const;

    KeyShortcutEdit* createEdit(QKeySequence shortcut, QKeySequence defaultShortcut);
    void initEdits();
    void addShortcutEdit();
    void resetShortcut();
    void removeEdit(KeyShortcutEdit* edit);
    // After a user change: writes the entry and announces it.
    void onShortcutChanged();
    QHBoxLayout* layout() const { return m_layout; }

private:
    // What the entry would hold: the fields' keys and the kept ones.
    QList<QKeySequence> composedShortcuts() const;
    void updateResetButton();
    void clearRows();

    Shortcut* m_shortcut;
    QHBoxLayout* m_layout;
    QList<KeyShortcutEdit*> m_edits;
    QList<QKeySequence> m_fixedShortcuts;
    QList<QLineEdit*> m_fixedFields;
    LineToolButton* m_resetButton;
    LineToolButton* m_placeholder;
    LineToolButton* m_addButton;
};

}
