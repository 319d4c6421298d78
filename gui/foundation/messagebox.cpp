/*
 * Builds message boxes from three stacked areas: text, detail rows and buttons. The constructor
 * puts the areas in place with the details hidden, and the setters then fill them. Both ready-made
 * button rows end in setButtons(), which swaps out an earlier row. execPlain() makes and runs a
 * complete box in one call, while WarningMessageBox comes with its OK button and leaves text and
 * details to the caller.
 */
#include "gui/foundation/messagebox.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"
#include "core/paths/texts.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowsizepersistor.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace OB {

namespace {

// The row has no parent until setButtons() installs it, which also makes the button area the
// parent of the widget.
QHBoxLayout* buttonRow(QWidget* buttons)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(buttons);
    return row;
}

}

MessageBox::MessageBox(MessageBoxType type, QWidget* parent)
    : StandardDialog(QString(), parent)
    , m_textArea(new QWidget(this))
    , m_buttonArea(new QWidget(this))
    , m_detailArea(new QWidget(this))
{
    switch (type) {
    case Warning:
        setWarningIcon();
        break;
    case Information:
        setInformationIcon();
        break;
    case Question:
        setQuestionIcon();
        break;
    case Critical:
        setCriticalIcon();
        break;
    }
    m_textArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_detailArea->hide();
    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(m_textArea);
    content->addWidget(m_detailArea);
    if (Spacing::large() > 0)
        content->addSpacing(Spacing::large());
    // The stretch takes the spare height, so the buttons stay at the bottom when the box grows.
    content->addStretch(1);
    content->addWidget(m_buttonArea);
    setContent(content);
    // Made here, so that every subclass shares the key of this class.
    WindowSizePersistor::watchWidth(this, 0.3);
}

void MessageBox::setText(const QString& text, Qt::TextFormat format)
{
    WidgetUtils::clearLayout(m_textArea);
    if (text.isEmpty()) {
        m_textArea->hide();
        return;
    }
    auto* layout = new QVBoxLayout(m_textArea);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new MultilineLabel(m_textArea);
    // With Qt::PlainText, markup in a file name shows as typed instead of being formatted.
    label->setTextFormat(format);
    label->setText(text);
    layout->addWidget(label, 0, Qt::AlignTop);
    m_textArea->show();
}

// Each call builds a new form, and a widget accepts only one layout, so several rows have to come
// in one list. setLayout() also gives the row labels their parent.
void MessageBox::setDetails(const QList<std::pair<QString, QString>>& details)
{
    QFormLayout* form = WidgetUtils::createFormLayout();
    for (const auto& [label, value] : details)
        form->addRow(label, new ElidedLabel(value, m_detailArea));
    m_detailArea->setLayout(form);
    m_detailArea->show();
}

void MessageBox::setDetail(const QString& label, const QString& value)
{
    setDetails({{label, value}});
}

void MessageBox::setDetail(const QString& label, const Path& path)
{
    setDetail(label, FileNameCodec::displayText(path.toNativePath()));
}

void MessageBox::setButtons(QLayout* layout)
{
    // Set again, the new buttons take the place of the old ones: the area
    // takes no second layout, which would be left unowned.
    if (QLayout* old = m_buttonArea->layout()) {
        while (QLayoutItem* item = old->takeAt(0)) {
            // Deleting an item does not delete its widget, so the old button box goes first, and
            // its child buttons with it.
            delete item->widget();
            delete item;
        }
        delete old;
    }
    m_buttonArea->setLayout(layout);
}

int MessageBox::execPlain(MessageBoxType type, QWidget* parent, const QString& title, const QString& text,
                          const QList<std::pair<QString, QString>>& details)
{
    MessageBox box(type, parent);
    // Set before exec(), which would otherwise make the box modal to the whole application and not
    // only to its parent window.
    box.setWindowModality(Qt::WindowModal);
    box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    box.setText(text, Qt::PlainText);
    if (!details.isEmpty())
        box.setDetails(details);
    // A question asked from here starts on Yes; a caller that wants No as the default has to build
    // the box itself.
    if (type == Question)
        box.setYesNoButtons(true);
    else
        box.setOkButton();
    return box.exec();
}

void MessageBox::setOkButton()
{
    QDialogButtonBox* box = createButtonBox();
    box->addButton(new PushButton(Texts::get(Texts::Id::Ok), box), QDialogButtonBox::AcceptRole);
    setButtons(buttonRow(box));
}

void MessageBox::setYesNoButtons(bool yesIsDefault)
{
    auto* yes = new PushButton(Texts::get(Texts::Id::Yes), this);
    auto* no = new PushButton(Texts::get(Texts::Id::No), this);
    setButtons(buttonRow(createButtonBox(yes, no)));
    // With false, Enter answers No, and the focus makes Space do the same.
    PushButton* defaultButton = yesIsDefault ? yes : no;
    defaultButton->setDefault(true);
    defaultButton->setFocus();
}

WarningMessageBox::WarningMessageBox(QWidget* parent)
    : MessageBox(Warning, parent)
{
    setOkButton();
}

}
