/*
 * Collects stateless helpers for layouts, message boxes, windows, help and key handling. The
 * message box functions all start from makeBox: the blocking ones add buttons, run the box and
 * translate the clicked button into a result, while openYesNoMessageBox returns with the box still
 * open. Overloads without a title pass the application's name to the titled ones. The zoom helpers
 * share one dynamic property, and the help helpers build on each other, from action to button to
 * dialog. The two event filters are children of the widget they watch, so they need no separate
 * clean-up.
 */
#include "gui/foundation/widgetutils.h"

#include "core/paths/texts.h"
#include "core/services/translator.h"
#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/fontdialog.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/preferencesdialogpage.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/windowsizepersistor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <memory>
#include <QWidget>

namespace OB {

QFormLayout* WidgetUtils::createFormLayout()
{
    auto* layout = new QFormLayout();
    layout->setHorizontalSpacing(Spacing::large());
    layout->setVerticalSpacing(Spacing::normal());
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

void WidgetUtils::clearLayout(QLayout* layout)
{
    if (!layout)
        return;
    // Taking an item shifts the rest down, so index 0 is right until takeAt returns null. The
    // caller of takeAt owns the item.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            // A layout is its own item.
            clearLayout(nested);
            delete nested;
            // The nested layout and the item are one object, so the deletes below would free it a
            // second time.
            continue;
        }
        // A layout does not own its widgets: without this they would stay on their parent, still
        // visible. For a spacer the widget is null and the delete does nothing.
        delete item->widget();
        delete item;
    }
}

void WidgetUtils::clearLayout(QWidget* widget)
{
    if (!widget)
        return;
    clearLayout(widget->layout());
    // QWidget::setLayout refuses a new layout while an old one is installed, so the emptied layout
    // has to go too. Without a layout both calls do nothing.
    delete widget->layout();
}

namespace {

// The setter and the lookup of the zoom mark must use this same property name.
const char* zoomProperty = "widget_supports_zoom";

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}

// The common set-up of every box; the caller adds buttons and runs it. The
// text is plain unless said otherwise: it carries names and typed text, and
// a file named "<b>x</b>" is shown as it is named.
QMessageBox* makeBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                     Qt::TextFormat format = Qt::PlainText)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(icon);
    box->setWindowModality(Qt::WindowModal);
    // Links can be clicked, but the text cannot be selected with the mouse.
    box->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    box->setWindowTitle(title);
    box->setTextFormat(format);
    box->setText(text);
    return box;
}

QMessageBox::StandardButton execStandard(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const QString& text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton,
                                         Qt::TextFormat format = Qt::PlainText)
{
    std::unique_ptr<QMessageBox> box(makeBox(parent, icon, title, text, format));
    // The buttons come first, because setDefaultButton looks the default up among those already in
    // the box.
    box->setStandardButtons(buttons);
    box->setDefaultButton(defaultButton);
    WidgetUtils::decapitalizeMessageBoxLabel(box.get());
    box->exec();
    // The answer is read from the clicked button, not from exec(). With no clicked button the
    // result is NoButton.
    return box->standardButton(box->clickedButton());
}

void execInformation(QWidget* parent, const QString& title, const QString& text, Qt::TextFormat format)
{
    std::unique_ptr<QMessageBox> box(makeBox(parent, QMessageBox::Information, title, text, format));
    // The label comes from Texts instead of a standard button. Being the only button, it also
    // serves as the escape button, so Escape can close the box.
    box->addButton(Texts::get(Texts::Id::Ok), QMessageBox::AcceptRole);
    WidgetUtils::decapitalizeMessageBoxLabel(box.get());
    box->exec();
}

bool execYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
               bool yesIsDefault)
{
    // Anything but a click on Yes counts as false. The flag only chooses which button Enter
    // presses at first, so pass false where an accidental Yes would do harm.
    return execStandard(parent, icon, title, text, QMessageBox::Yes | QMessageBox::No,
                        yesIsDefault ? QMessageBox::Yes : QMessageBox::No)
           == QMessageBox::Yes;
}

}

QMessageBox::StandardButton WidgetUtils::question(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return execStandard(parent, QMessageBox::Question, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton WidgetUtils::question(QWidget* parent, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return question(parent, applicationTitle(), text, buttons, defaultButton);
}

bool WidgetUtils::yesNoQuestion(QWidget* parent, const QString& title, const QString& text, bool yesIsDefault)
{
    return execYesNo(parent, QMessageBox::Question, title, text, yesIsDefault);
}

bool WidgetUtils::yesNoQuestion(QWidget* parent, const QString& text, bool yesIsDefault)
{
    return yesNoQuestion(parent, applicationTitle(), text, yesIsDefault);
}

int WidgetUtils::question(QWidget* parent, const QString& title, const QString& text,
                          const std::function<void(QMessageBox*)>& addButtons)
{
    std::unique_ptr<QMessageBox> box(makeBox(parent, QMessageBox::Question, title, text));
    // The callback must not be empty, since calling an empty std::function throws. It runs before
    // exec(), so it can also set the default or escape button.
    addButtons(box.get());
    decapitalizeMessageBoxLabel(box.get());
    box->exec();
    // The index refers to buttons(), whose order need not be the order in which the callback added
    // them. No clicked button is a null pointer, which indexOf does not find, giving -1.
    return int(box->buttons().indexOf(box->clickedButton()));
}

int WidgetUtils::question(QWidget* parent, const QString& text, const std::function<void(QMessageBox*)>& addButtons)
{
    return question(parent, applicationTitle(), text, addButtons);
}

void WidgetUtils::information(QWidget* parent, const QString& title, const QString& text)
{
    execInformation(parent, title, text, Qt::PlainText);
}

void WidgetUtils::information(QWidget* parent, const QString& text)
{
    information(parent, applicationTitle(), text);
}

void WidgetUtils::informationWithLinks(QWidget* parent, const QString& text)
{
    // Rich text makes the links work but also interprets any markup in the text, so names and
    // typed text must be escaped before they get here.
    execInformation(parent, applicationTitle(), text, Qt::RichText);
}

QMessageBox::StandardButton WidgetUtils::warning(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return execStandard(parent, QMessageBox::Warning, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton WidgetUtils::warning(QWidget* parent, const QString& text)
{
    // NoButton names no default and leaves the choice to Qt.
    return warning(parent, applicationTitle(), text, QMessageBox::Ok, QMessageBox::NoButton);
}

void WidgetUtils::warningWithLinks(QWidget* parent, const QString& title, const QString& text)
{
    execStandard(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::NoButton, Qt::RichText);
}

bool WidgetUtils::yesNoWarning(QWidget* parent, const QString& title, const QString& text, bool yesIsDefault)
{
    return execYesNo(parent, QMessageBox::Warning, title, text, yesIsDefault);
}

QMessageBox* WidgetUtils::openYesNoMessageBox(QWidget* parent, const QString& title, const QString& text,
                                              bool yesIsDefault)
{
    // No unique_ptr here, as the box outlives this call: WA_DeleteOnClose frees it. The caller
    // should take the answer from the box's signals and not keep the pointer beyond closing.
    QMessageBox* box = makeBox(parent, QMessageBox::Question, title, text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* yes = box->addButton(Texts::get(Texts::Id::Yes), QMessageBox::AcceptRole);
    QPushButton* no = box->addButton(Texts::get(Texts::Id::No), QMessageBox::RejectRole);
    // Buttons added by text have no StandardButton value, so the default and escape buttons are
    // set by pointer.
    box->setDefaultButton(yesIsDefault ? yes : no);
    // Escape means No even when Yes is the default.
    box->setEscapeButton(no);
    decapitalizeMessageBoxLabel(box);
    box->open();
    return box;
}

QMessageBox* WidgetUtils::openYesNoMessageBox(QWidget* parent, const QString& text, bool yesIsDefault)
{
    return openYesNoMessageBox(parent, applicationTitle(), text, yesIsDefault);
}

// Called after the buttons are added and before the box is shown.
void WidgetUtils::decapitalizeMessageBoxLabel(QMessageBox*)
{
}

void WidgetUtils::activateWindow(QWidget* widget)
{
    // Only the minimized bit is cleared, so a maximized or full-screen window keeps that state.
    // Raising alone would not bring back a minimized window.
    widget->setWindowState((widget->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    widget->raise();
    widget->activateWindow();
}

void WidgetUtils::showNonModalWidget(QWidget* widget)
{
    // Modality has to be set before show(), because changing it on a visible window has no effect
    // until it is shown again.
    widget->setWindowModality(Qt::NonModal);
    widget->show();
    // A running modal dialog blocks the new window from input, so the dialog is activated again in
    // its place.
    QWidget* modal = QApplication::activeModalWidget();
    activateWindow(modal ? modal : widget);
}

void WidgetUtils::centerRelativeTo(QWidget* widget, QWidget* relativeTo)
{
    if (!widget || !relativeTo)
        return;
    // The size is kept. A widget of 200 by 100 centred on a rectangle of 600 by 400 at (100, 100)
    // lands at (300, 250).
    widget->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, widget->size(),
                                            relativeTo->geometry()));
}

void WidgetUtils::centerToParent(QWidget* widget)
{
    if (QWidget* parent = widget->parentWidget())
        centerRelativeTo(widget, parent);
}

bool WidgetUtils::hasFocusInside(const QWidget* widget)
{
    // The walk goes up from the focus widget and crosses window borders, so focus in a dialog
    // whose parent lies inside the widget counts too. Without a focus widget the result is false.
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w == widget)
            return true;
    }
    return false;
}

void WidgetUtils::adjustHeight(QWidget* widget)
{
    // Unlike QWidget::adjustSize, this leaves the width alone.
    widget->resize(widget->width(), widget->sizeHint().height());
}

void WidgetUtils::setWidgetPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = widget->palette();
    // Setting a brush by role alone changes the active, inactive and disabled groups, so the
    // widget has this colour when disabled as well.
    palette.setBrush(role, QBrush(color));
    widget->setPalette(palette);
}

QFont WidgetUtils::execFontDialog(QWidget* parent, const QString& title, const QFont& font, bool fixedPitchOnly,
                                  bool& ok)
{
    FontDialog dialog(font, fixedPitchOnly, parent);
    dialog.setWindowTitle(title);
    // The call blocks until the dialog closes, and ok is written in both cases.
    ok = dialog.exec() == QDialog::Accepted;
    return dialog.selectedFont();
}

FormWidget* WidgetUtils::createPreferencesPageForm(PreferencesDialogPage* page)
{
    auto* form = new FormWidget(nullptr);
    // A margin of -1 hands that side back to the style's default.
    form->layout()->setContentsMargins(-1, -1, -1, -1);
    // The form becomes the page's parent and deletes it with itself. The form has no parent yet,
    // so the caller must give it one or delete it.
    page->setParent(form);
    // The items are read only after the page has been initialized.
    page->initialize();
    for (const PreferencesDialogItem& item : page->dialogItems())
        form->addRow(item.label, item.widget);
    return form;
}

void WidgetUtils::setWidgetHandlesZoom(QObject* object, bool handles)
{
    object->setProperty(zoomProperty, handles);
}

bool WidgetUtils::widgetHandlesZoom(const QObject* object)
{
    for (; object; object = object->parent()) {
        const QVariant value = object->property(zoomProperty);
        // An object never marked yields an invalid value and the search goes on. An explicit false
        // ends it, so an inner widget can opt out under a marked parent.
        if (value.isValid())
            return value.toBool();
    }
    return false;
}

Action* WidgetUtils::createHelpAction(QWidget* widget)
{
    // The preference is read only now; an action made earlier is not removed when it changes.
    if (!Preferences::showHelpButtons.value())
        return nullptr;
    auto* action = new Action(QStringLiteral("help.svg"), widget);
    if (ShortcutManager* manager = ShortcutManager::instance())
        action->bindShortcut(&manager->m_help);
    // Help follows the keyboard focus at the moment of triggering, not the widget passed in, which
    // is only the action's parent.
    QObject::connect(action, &QAction::triggered, [] { HelpManager::openHelpForFocusedWidget(); });
    // Without the help site it shows the key shortcuts, and says so.
    const auto retranslate = [action] {
        action->setText(Texts::get(Texts::Id::Help));
        if (!HelpManager::hasHelpSite())
            action->setToolTip(HelpManager::localHelpText());
    };
    // The text and tooltip are set only in this callback, which is registered together with the
    // action it captures.
    Translator::install(action, retranslate);
    return action;
}

ActionButton* WidgetUtils::createHelpActionButton(QWidget* widget)
{
    Action* action = createHelpAction(widget);
    // Null is passed on when help buttons are off, so callers must check, as showWidgetInDialog
    // does.
    return action ? new ActionButton(action, widget) : nullptr;
}

Dialog* WidgetUtils::showWidgetInDialog(QWidget* widget, const QString& title, const QString& helpContext,
                                        bool heightFixed, QWidget* parent)
{
    auto* dialog = new Dialog(helpContext, parent);
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Adding the widget to the layout makes it a child of the dialog, so it is deleted along with
    // it on closing.
    dialog->layout()->addWidget(widget);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    if (ActionButton* help = createHelpActionButton(dialog))
        row->addWidget(help);
    QDialogButtonBox* buttons = dialog->createButtonBox();
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    row->addWidget(buttons);
    dialog->layout()->addLayout(row);
    // The content's class is used because the dialogs made here are all of class Dialog and would
    // share one stored size. Two contents of the same class do share it.
    const QString name = QString::fromLatin1(widget->metaObject()->className());
    if (heightFixed) {
        dialog->setHeightFixed(true);
        WindowSizePersistor::watchWidth(dialog, 0.3, name);
    } else {
        WindowSizePersistor::watchSize(dialog, 0.3, 0.3, name);
    }
    // Default and focus both go to Close, so Enter or Space dismisses the dialog straight away.
    close->setDefault(true);
    close->setFocus();
    // Opened last, so the dialog first appears with its restored size. The call does not wait, and
    // the returned pointer is valid only until the dialog closes.
    dialog->open();
    return dialog;
}

WidgetUtils::MacItemActivator::MacItemActivator(QAbstractItemView* view)
    : QObject(view)
{
    view->installEventFilter(this);
}

bool WidgetUtils::MacItemActivator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        // Enter on the number pad carries KeypadModifier, so that bit is ignored. Ctrl+Return and
        // other combinations pass on to the view.
        if (view && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The current index may be invalid when the view has no current item, so receivers
            // must expect that. Returning true keeps the view from handling the key and activating
            // the item again.
            emit view->activated(view->currentIndex());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

EscapeKeyWindowCloser::EscapeKeyWindowCloser(QObject* parent)
    : QObject(parent)
{
}

void EscapeKeyWindowCloser::install(QWidget* widget)
{
    // The filter is a child of the widget it watches and goes with it.
    widget->installEventFilter(new EscapeKeyWindowCloser(widget));
}

bool EscapeKeyWindowCloser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            // The event is consumed even if the widget refuses to close, so a dialog's own Escape
            // handling does not run as well.
            widget->close();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}
