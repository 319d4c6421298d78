#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPalette>

#include <functional>

class QAbstractItemView;
class QFormLayout;
class QLayout;
class QWidget;

namespace OB {

class Action;
class ActionButton;
class Dialog;
class FormWidget;
class PreferencesDialogPage;

// Operations on widgets and layouts that every window shares. GUI thread only.
class WidgetUtils
{
public:
    WidgetUtils() = delete;

    // The layout of every form: no parent, no margins, large spacing between
    // label and field, normal spacing between rows.
    static QFormLayout* createFormLayout();
    // Deletes every item with its widget, and nested layouts with theirs; the
    // layout itself stays where it is.
    static void clearLayout(QLayout* layout);
    // Clears the widget's layout and deletes it.
    static void clearLayout(QWidget* widget);

    // --- Message boxes: window-modal; without a title the application's name. ---
    // Their texts are plain text (they carry names and typed text), except
    // for the boxes "with links", whose markup the program writes itself and
    // in which every outside value must be escaped.
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);
    static QMessageBox::StandardButton question(QWidget* parent, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);
    // True only when Yes was clicked; Escape answers No.
    static bool yesNoQuestion(QWidget* parent, const QString& title, const QString& text, bool yesIsDefault);
    static bool yesNoQuestion(QWidget* parent, const QString& text, bool yesIsDefault);
    // The callback adds the buttons; the result is the position of the one
    // clicked in the box's button list, -1 for none.
    static int question(QWidget* parent, const QString& title, const QString& text,
                        const std::function<void(QMessageBox*)>& addButtons);
    static int question(QWidget* parent, const QString& text, const std::function<void(QMessageBox*)>& addButtons);
    static void information(QWidget* parent, const QString& title, const QString& text);
    static void information(QWidget* parent, const QString& text);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& text);
    static void informationWithLinks(QWidget* parent, const QString& text);
    static void warningWithLinks(QWidget* parent, const QString& title, const QString& text);
    static bool yesNoWarning(QWidget* parent, const QString& title, const QString& text, bool yesIsDefault);
    // Returns at once with the open box, which deletes itself when closed.
    static QMessageBox* openYesNoMessageBox(QWidget* parent, const QString& title, const QString& text,
                                            bool yesIsDefault);
    static QMessageBox* openYesNoMessageBox(QWidget* parent, const QString& text, bool yesIsDefault);
    // Nothing to do on this platform.
    static void decapitalizeMessageBoxLabel(QMessageBox* box);

    // --- Windows and widgets ---
    static void activateWindow(QWidget* widget);
    // A window opened behind a running modal dialog leaves it the focus.
    static void showNonModalWidget(QWidget* widget);
    static void centerRelativeTo(QWidget* widget, QWidget* relativeTo);
    static void centerToParent(QWidget* widget);
    static bool hasFocusInside(const QWidget* widget);
    static void adjustHeight(QWidget* widget);
    static void setWidgetPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);
    // The selected font whether accepted or not; ok tells which.
    static QFont execFontDialog(QWidget* parent, const QString& title, const QFont& font, bool fixedPitchOnly,
                                bool& ok);

    static FormWidget* createPreferencesPageForm(PreferencesDialogPage* page);

    // --- Ctrl with the wheel handled by the widget itself ---
    static void setWidgetHandlesZoom(QObject* object, bool handles);
    // The nearest object, upwards from this one, that is marked decides.
    static bool widgetHandlesZoom(const QObject* object);

    // --- Help, while help buttons are on; null otherwise ---
    static Action* createHelpAction(QWidget* widget);
    static ActionButton* createHelpActionButton(QWidget* widget);
    // Opened window-modal with a Close button, deleted when closed; its size
    // is remembered under the class name of the widget.
    static Dialog* showWidgetInDialog(QWidget* widget, const QString& title, const QString& helpContext,
                                      bool heightFixed, QWidget* parent);

    // Return or Enter on an item view activates its current item.
    class MacItemActivator : public QObject
    {
    public:
        explicit MacItemActivator(QAbstractItemView* view);
        bool eventFilter(QObject* watched, QEvent* event) override;
    };
};

// Closes a window on Escape with any modifiers.
class EscapeKeyWindowCloser : public QObject
{
    Q_OBJECT

public:
    static void install(QWidget* widget);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EscapeKeyWindowCloser(QObject* parent);
};

}
