/*
 * Builds the about box: a rich-text label above a Close button, with program title, slogan,
 * optional home page link, toolkit and compiler details, and a line on the archiver. The
 * constructor shows a general archiver line first, then starts the archiver as a child process.
 * Its answer arrives later through signals, which replace that one line and have the whole label
 * text built again.
 */
#include "gui/app/aboutdialog.h"

#include "core/paths/serviceaddresses.h"
#include "core/paths/texts.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "cpputils/qtut.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>

namespace OB {

namespace {

const QString archiverSite = QStringLiteral("https://www.7-zip.org");

// The markers are filled in rising order, so %4 takes the address and %5 the text. Neither is
// escaped here: callers pass HTML-ready text.
QString link(const QString& address, const QString& text)
{
    return QStringLiteral("<a href='%4'>%5</a>").arg(address, text);
}

// The archiver's name and version from the first line it prints when started
// without a command ("7-Zip [64] 26.02 : Copyright ..."); empty when there is none.
QString archiverVersion(const QByteArray& output)
{
    const QList<QByteArray> lines = output.split('\n');
    for (const QByteArray& line : lines) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty())
            return text.section(QStringLiteral(" : "), 0, 0).trimmed();
    }
    return QString();
}

// Clang is tested first because it defines __GNUC__ too and would otherwise be reported as GCC.
QString compiler()
{
#if defined(__clang__)
    return QStringLiteral("Clang ") + QStringLiteral(__clang_version__);
#elif defined(__GNUC__)
    return QStringLiteral("GCC ") + QStringLiteral(__VERSION__);
#else
    return QStringLiteral("C++");
#endif
}

}

AboutDialog::AboutDialog(QWidget* parent)
    : StandardDialog(QStringLiteral("about_ombrix"), parent)
{
    setWindowTitle(Texts::get(Texts::Id::AboutOmbrix));
    setImageIcon(QStringLiteral("icons/Ombrix.png"), 4);

    m_label = new MultilineLabel(this);
    m_label->setTextFormat(Qt::RichText);
    // Stays in place when the archiver runs but prints nothing usable. It must be set before the
    // first updateText(), which reads it.
    m_archiverText = QStringLiteral("Uses %1 archiver.").arg(link(archiverSite, QStringLiteral("7-zip")));

    auto* closeButton = new PushButton(Texts::get(Texts::Id::Close), this);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(m_label);
    if (Spacing::large() > 0)
        content->addSpacing(Spacing::large());
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(closeButton);
    content->addLayout(buttons);
    setContent(content);
    updateText();
    askArchiverVersion();
}

// The process is a child object, deleted by the base class only after this class's own members are
// gone, so its signals must not reach the lambdas that write m_archiverText.
AboutDialog::~AboutDialog()
{
    // An archiver still at work is ended without telling this half-gone dialog.
    if (m_archiver)
        m_archiver->disconnect(this);
}

void AboutDialog::askArchiverVersion()
{
    m_archiver = new QProcess(this);
    m_archiver->setProgram(SevenZipArchiver::defaultArchiverPath());
    // With an empty input the archiver cannot sit waiting for something to be typed.
    m_archiver->setStandardInputFile(QProcess::nullDevice());
    m_archiver->setStandardErrorFile(QProcess::nullDevice());
    QtUt::connect(m_archiver, &QProcess::finished, this, [this] {
        const QString version = archiverVersion(m_archiver->readAllStandardOutput());
        if (!version.isEmpty()) {
            m_archiverText = QStringLiteral("Uses %1 archiver.").arg(link(archiverSite, version.toHtmlEscaped()));
            updateText();
        }
    });
    // Other errors are passed over: after a crash, finished still comes and whatever was printed
    // is used. Both connections are made before start(), so an early failure is not missed.
    QtUt::connect(m_archiver, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        m_archiverText = tr("The archiver %1 cannot be started.").arg(m_archiver->program().toHtmlEscaped());
        updateText();
    });
    m_archiver->start(QIODevice::ReadOnly);
}

// Callers change m_archiverText first, since the text is put together from scratch each time.
void AboutDialog::updateText()
{
    const QString paragraphBreak = QStringLiteral("<br><br>");
    const QString title = QStringLiteral("<h3>Ombrix %1</h3>").arg(QCoreApplication::applicationVersion());
    const QString slogan = QStringLiteral("<h4>%1</h4>").arg(tr("The best file manager at your service"));
    // A build without the maker's service has no home page to name.
    const QString homePage = ServiceAddresses::hasWebService()
        ? link(ServiceAddresses::homePageUrl().toString(), QCoreApplication::organizationDomain().toHtmlEscaped())
            + paragraphBreak
        : QString();
    // The toolkit this process runs on, which may be newer than the one it was built against.
    const QString build = tr("Built with <a href='https://www.qt.io'>Qt</a> %1 (%2 %3) under "
                             "<a href='%4'>LGPL v3.0</a> license.")
                              .arg(QString::fromLatin1(qVersion()), compiler(),
                                   QStringLiteral("%1-bit").arg(QSysInfo::WordSize),
                                   QStringLiteral("https://www.gnu.org/licenses/lgpl-3.0.html"));
    m_label->setText(title + slogan + homePage + build + paragraphBreak + m_archiverText);
    // Fixed to what it shows now, again when the archiver's answer came.
    setFixedSize(sizeHint());
}

}
