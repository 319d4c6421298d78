/*
 * Builds the dialog that tells the user about another version, shows its message as HTML and
 * offers to act on it. The constructor lays everything out once, and two flags shape it: whether
 * the user asked for the check, and whether an installer is on offer. Nothing is downloaded or
 * stored as ignored in the code here: the update and ignore handlers emit a signal and then accept
 * the dialog. Both end in the same accepted result, so a caller has to connect to the signals to
 * tell the choices apart.
 */
#include "gui/app/versionupdaterdialog.h"

#include "core/paths/texts.h"
#include "core/services/translator.h"
#include "cpputils/qtut.h"
#include "gui/foundation/buttonbox.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/preferences/preferencesutils.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPalette>
#include <QScrollBar>
#include <QTextBrowser>

namespace OB {

VersionUpdaterDialog::VersionUpdaterDialog(bool userRequest, const QString& version, const QString& message,
                                           bool installerOffered, QWidget* parent)
    : StandardDialog(QStringLiteral("version_update"), parent)
    , m_version(version)
{
    setWindowTitle(Texts::get(Texts::Id::UpdateOmbrix));
    setHeightFixed(false);
    setInformationIcon();

    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(Spacing::large());

    // The version texts come from outside: shown as text.
    auto* available = new MultilineLabel(
        tr("Ombrix %1 is available. Your current version is %2.").arg(version, QCoreApplication::applicationVersion()),
        this);
    available->setTextFormat(Qt::PlainText);
    content->addWidget(available);

    auto* browser = new QTextBrowser(this);
    browser->setReadOnly(true);
    browser->setHtml(message);
    // palette() gives a copy, so the changed colours take effect only once set back. The bar's
    // background takes the Base colour, the one text areas are drawn on, and auto-fill makes Qt
    // paint it.
    QPalette barPalette = browser->verticalScrollBar()->palette();
    barPalette.setColor(QPalette::Window, barPalette.color(QPalette::Base));
    browser->verticalScrollBar()->setPalette(barPalette);
    browser->verticalScrollBar()->setAutoFillBackground(true);
    // The stretch of 1 gives the browser the spare height when the dialog is enlarged.
    content->addWidget(browser, 1);

    content->addWidget(new MultilineLabel(
        installerOffered ? tr("Do you want to download and install the new version and restart the application?")
                         : tr("Automatic download and installation is currently not available. You need to visit "
                              "download web page and download and install the new version manually."),
        this));

    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(Spacing::normal());
    auto* periodLabel = new LineLabel(this);
    Translator::install(periodLabel,
                        [periodLabel] { periodLabel->setText(Texts::get(Texts::Id::CheckForUpdates)); });
    bottom->addWidget(periodLabel);
    m_periodicityCombo = PreferencesUtils::createUpdatesCheckPeriodicityCombo();
    m_periodicityCombo->setParent(this);
    // A stored period that is none of the entries leaves none current.
    m_periodicityCombo->setCurrentIndex(m_periodicityCombo->findData(Preferences::updatesCheckPeriodicity.value()));
    bottom->addWidget(m_periodicityCombo);
    bottom->addStretch();

    auto* equalizer = new WidthEqualizer(this);
    // Without an installer the button leads to the download page.
    m_updateButton = new PushButton(installerOffered ? tr("Update") : tr("Download page"), this);
    m_updateButton->setWidthEqualizer(equalizer);
    QtUt::connect(m_updateButton, &PushButton::clicked, this, &VersionUpdaterDialog::onUpdateButtonClicked);
    // Ignoring a version affects only the automatic checks, so a check the user asked for creates
    // no such button.
    if (!userRequest) {
        m_ignoreButton = new PushButton(Texts::get(Texts::Id::Ignore), this);
        m_ignoreButton->setWidthEqualizer(equalizer);
        QtUt::connect(m_ignoreButton, &PushButton::clicked, this, &VersionUpdaterDialog::onIgnoreButtonClicked);
    }
    auto* closeButton = new PushButton(Texts::get(Texts::Id::Close), this);
    closeButton->setWidthEqualizer(equalizer);
    QtUt::connect(closeButton, &PushButton::clicked, this, &VersionUpdaterDialog::reject);
    ButtonBox buttons;
    buttons << m_updateButton << m_ignoreButton << closeButton;
    bottom->addLayout(buttons.layout());
    content->addLayout(bottom);
    setContent(content);

    WindowSizePersistor::watchSize(this, 0.4, 0.4);

    // Being the default button, it is also triggered by Enter.
    m_updateButton->setDefault(true);
    m_updateButton->setFocus();
}

void VersionUpdaterDialog::onUpdateButtonClicked()
{
    // Emitted before accept(), so directly connected slots run while the dialog is still open.
    emit updateButtonClicked();
    accept();
}

void VersionUpdaterDialog::onIgnoreButtonClicked()
{
    // The version goes into the first text only, since .arg() binds tighter than +; the closing
    // question is appended afterwards.
    const QString question =
        tr("Version %1 will be ignored in automatic update checks at application startup. You will however see this "
           "version when update check is requested by user.")
            .arg(m_version)
        + QStringLiteral("\n\n") + tr("Do you want to continue?");
    // Declining leaves the dialog open with no signal sent, so the user can still update or close.
    if (!WidgetUtils::yesNoQuestion(this, windowTitle(), question, true))
        return;
    emit ignoreButtonClicked();
    accept();
}

}
