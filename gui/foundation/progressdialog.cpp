/*
 * Shows a text and a percentage while work runs elsewhere, and passes on the wish to abort as a
 * signal. The caller feeds it through setProgress. The button and reject() both emit abortClicked,
 * but the button leaves the dialog open, while reject() goes on to close it.
 */
#include "gui/foundation/progressdialog.h"

#include "core/paths/texts.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/windowsizepersistor.h"

#include <QBoxLayout>
#include <QProgressBar>

namespace OB {

ProgressDialog::ProgressDialog(QWidget* parent)
    : Dialog(parent)
    , m_label(new ElidedLabel(this))
    , m_progressBar(new QProgressBar(this))
{
    // CustomizeWindowHint drops the default title bar buttons, so just the title remains.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    m_progressBar->setRange(0, 100);
    layout()->addWidget(m_label);
    layout()->addWidget(m_progressBar);
    auto* abortButton = new PushButton(Texts::get(Texts::Id::Abort), this);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(abortButton);
    layout()->addLayout(row);
    connect(abortButton, &PushButton::clicked, this, &ProgressDialog::abortClicked);
    setHeightFixed(true);
    WindowSizePersistor::watchSize(this, 0.3, 0.2);
}

// The product is formed in 64 bits and the division truncates: 1 of 3 gives 33, 199 of 200 gives
// 99. The bar ignores a result outside 0 to 100 and keeps its former value.
void ProgressDialog::setProgress(const QString& text, qint64 done, qint64 total)
{
    m_label->setText(text);
    // A total of 0 would divide by zero: nothing is known to be done yet.
    m_progressBar->setValue(total > 0 ? int(done * 100 / total) : 0);
}

// Gives -1 until the first setProgress, the bar's value before it has started.
int ProgressDialog::value() const
{
    return m_progressBar->value();
}

QString ProgressDialog::text() const
{
    return m_label->text();
}

void ProgressDialog::reject()
{
    emit abortClicked();
    Dialog::reject();
}

}
