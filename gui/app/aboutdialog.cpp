#include "gui/app/aboutdialog.h"

#include "core/paths/coreutils.h"
#include "core/services/texts.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"

#include <QBoxLayout>
#include <QCoreApplication>

namespace OB {

namespace {

QString link(const QString& address, const QString& text)
{
    return QStringLiteral("<a href='%4'>%5</a>").arg(address, text);
}

}

AboutDialog::AboutDialog(QWidget* parent)
    : StandardDialog(QStringLiteral("about_ombrix"), parent)
{
    setWindowTitle(Texts::get(Texts::Id::AboutOmbrix));
    setImageIcon(QStringLiteral("icons/Ombrix.png"), 4);

    const QString paragraphBreak = QStringLiteral("<br><br>");
    const QString title = QStringLiteral("<h3>Ombrix %1</h3>").arg(QCoreApplication::applicationVersion());
    const QString slogan = QStringLiteral("<h4>%1</h4>").arg(tr("The best file manager at your service"));
    const QString homePage =
        link(CoreUtils::homePageUrl().toString(), QCoreApplication::organizationDomain().toHtmlEscaped());
    const QString build = tr("Built with <a href='https://www.qt.io'>Qt</a> %1 (%2 %3) under "
                             "<a href='%4'>LGPL v3.0</a> license.")
                              .arg(QStringLiteral("6.8.0"), QStringLiteral("GCC"), QStringLiteral("64-bit"),
                                   QStringLiteral("https://www.gnu.org/licenses/lgpl-3.0.html"));
    const QString archiver =
        QStringLiteral("Uses %1 24.08 archiver.").arg(link(QStringLiteral("https://www.7-zip.org"), QStringLiteral("7-zip")));
    auto* label = new MultilineLabel(title + slogan + homePage + paragraphBreak + build + paragraphBreak + archiver,
                                     this);
    label->setTextFormat(Qt::RichText);

    auto* closeButton = new PushButton(Texts::get(Texts::Id::Close), this);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(label);
    if (Spacing::large() > 0)
        content->addSpacing(Spacing::large());
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(closeButton);
    content->addLayout(buttons);
    setContent(content);
    setFixedSize(sizeHint());
}

}
