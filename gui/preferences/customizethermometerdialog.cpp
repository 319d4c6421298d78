/*
 * Lets the user pick two colours and see their effect before storing them. The colours are read
 * from Preferences into members, and onValueChanged() copies each edit to those members and to the
 * preview. accept() writes the members back, so leaving the dialog any other way stores nothing.
 */
#include "gui/preferences/customizethermometerdialog.h"

#include "core/paths/texts.h"
#include "gui/foundation/coloredit.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/preferences/preferencesrows.h"
#include "gui/preferences/thermometerpreview.h"

#include <QBoxLayout>
#include <QDialogButtonBox>

namespace OB {

CustomizeThermometerDialog::CustomizeThermometerDialog(QWidget* parent)
    : Dialog(QStringLiteral("customize_time_thermometer"), parent)
{
    setWindowTitle(QStringLiteral("%1 (%2)").arg(tr("Customize time thermometer"),
                                                 Texts::get(Texts::Id::Experimental)));
    setHeightFixed(true);

    m_hottestColor = Preferences::thermometerHottestColor.value();
    m_coolestColor = Preferences::thermometerCoolestColor.value();

    // Connected after the first colour is set, which would report it box by box.
    m_hottestEdit = new ColorEdit(this);
    m_hottestEdit->setColor(m_hottestColor);
    connect(m_hottestEdit, &ColorEdit::colorChanged, this, &CustomizeThermometerDialog::onValueChanged);
    m_coolestEdit = new ColorEdit(this);
    m_coolestEdit->setColor(m_coolestColor);
    connect(m_coolestEdit, &ColorEdit::colorChanged, this, &CustomizeThermometerDialog::onValueChanged);

    m_preview = new ThermometerPreview(this);
    // QT_TR_NOOP only marks a text for translation and returns it unchanged, so label() receives
    // the source text along with the class name that tr() uses as its context.
    const char* context = metaObject()->className();
    auto* form = new FormWidget(this);
    form->addRow(PreferencesRows::label(context, QT_TR_NOOP("Hottest color")), m_hottestEdit);
    form->addRow(PreferencesRows::label(context, QT_TR_NOOP("Coolest color")), m_coolestEdit);
    form->addRow(PreferencesRows::label(context, QT_TR_NOOP("Preview")), m_preview);

    m_okButton = new PushButton(Texts::get(Texts::Id::Ok), this);
    auto* cancelButton = new PushButton(Texts::get(Texts::Id::Cancel), this);
    QDialogButtonBox* buttons = createButtonBox(m_okButton, cancelButton);

    layout()->addWidget(form);
    layout()->addWidget(buttons);

    // Called by hand because the edits were connected after their first colour was set. It has to
    // come after the preview and the OK button are made, as it uses both.
    onValueChanged();
    WindowSizePersistor::watchWidth(this, 0.25);
}

void CustomizeThermometerDialog::onValueChanged()
{
    m_hottestColor = m_hottestEdit->color();
    m_coolestColor = m_coolestEdit->color();
    m_preview->hottestColor = m_hottestColor;
    m_preview->coolestColor = m_coolestColor;
    // The preview's colours are plain fields, so changing them does not repaint it; update() has
    // to ask for that.
    m_preview->update();
    // One invalid colour is enough to disable OK, which keeps accept() from being reached through
    // the button with a colour that cannot be stored.
    m_okButton->setEnabled(m_hottestColor.isValid() && m_coolestColor.isValid());
}

void CustomizeThermometerDialog::accept()
{
    // The values write themselves, and drop their keys at the defaults.
    Preferences::thermometerHottestColor.setValue(m_hottestColor);
    Preferences::thermometerCoolestColor.setValue(m_coolestColor);
    // Sent once, after both values are set, so receivers do not meet a new hottest colour paired
    // with the old coolest one.
    emit Preferences::instance()->changed();
    Dialog::accept();
}

}
