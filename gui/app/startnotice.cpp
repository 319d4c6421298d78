/*
 * Gathers the findings of a start in one record shared by the whole process and turns them into a
 * single rich text. The noting functions only add to the record, while show() empties it, so what
 * is noted after show() waits for another call. text() works on the findings it is given and
 * leaves the record alone.
 */
#include "gui/app/startnotice.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/serviceaddresses.h"
#include "gui/app/application.h"
#include "gui/app/crashreporting.h"
#include "gui/foundation/widgetutils.h"

#include <QCoreApplication>

#include <utility>

namespace OB {

namespace {

StartNotice::Findings& noticeFindings()
{
    // Made on first use, so it does not depend on the order in which static objects are set up.
    static StartNotice::Findings findings;
    return findings;
}

// Plain text in the rich text of the box, as it is: names from outside keep
// every character and blank, and each line its own.
QString plainParagraph(const QString& text)
{
    // Only the text is escaped, before the tags go around it; escaping the whole would show the
    // tags themselves.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}

void StartNotice::noteCrash()
{
    noticeFindings().crashed = true;
}

// Adds to earlier findings instead of replacing them: calls with 2 and 3 removed items give 5.
// Paths noted twice are listed twice.
void StartNotice::noteCleanUp(const QStringList& leftovers, qsizetype removed,
                              const ArchiveUpdater::KeptCopies& keptCopies, const QStringList& restored,
                              const QStringList& keptAside)
{
    Findings& findings = noticeFindings();
    findings.leftovers += leftovers;
    findings.removed += removed;
    findings.keptCopies += keptCopies;
    findings.restored += restored;
    findings.keptAside += keptAside;
}

const StartNotice::Findings& StartNotice::findings()
{
    // The live record, not a copy: a reference held across show() then refers to empty findings.
    return noticeFindings();
}

QString StartNotice::text(const Findings& findings)
{
    QString text;
    // Appended without plainParagraph(), whose escaping would turn its link into visible markup.
    if (findings.crashed)
        text += CrashReporting::messageText(ServiceAddresses::reportIssuesUrl());
    const auto listed = [](const QStringList& items) {
        QStringList lines;
        for (const QString& item : items)
            lines << FileNameCodec::displayText(item);
        // One paragraph for the whole list; its pre-wrap style turns the line feeds into line
        // breaks.
        return plainParagraph(lines.join(QLatin1Char('\n')));
    };
    if (!findings.leftovers.isEmpty()) {
        text += plainParagraph(Application::tr("The previous run ended before it had finished writing these items. "
                                               "They may be incomplete:"))
                + listed(findings.leftovers);
    }
    if (!findings.keptAside.isEmpty()) {
        text += plainParagraph(Application::tr("The previous run ended while it replaced items, and their names "
                                               "could not be given back. The old items are kept under these names:"))
                + listed(findings.keptAside);
    }
    if (!findings.restored.isEmpty()) {
        text += plainParagraph(Application::tr("The previous run ended while it replaced these items. They are as "
                                               "they were before:"))
                + listed(findings.restored);
    }
    if (findings.removed > 0) {
        // The count picks the plural form of the translation and replaces %n.
        text += plainParagraph(Application::tr("%n unfinished item(s) that the previous run left beside your files "
                                               "have been removed.",
                                               nullptr, int(findings.removed)));
    }
    if (!findings.keptCopies.isEmpty()) {
        // Blank lines separate paragraphs here, so a text with two of them gives three; single
        // line feeds stay inside theirs.
        const QStringList paragraphs = ArchiveUpdater::keptCopiesText(findings.keptCopies).split(QStringLiteral("\n\n"));
        for (const QString& paragraph : paragraphs)
            text += plainParagraph(paragraph);
    }
    return text;
}

void StartNotice::show(QWidget* parent)
{
    // Emptied before the box opens, so a call made while it is up finds nothing to show again.
    const Findings findings = std::exchange(noticeFindings(), Findings());
    if (findings.isEmpty())
        return;
    // A warning when the user's work may be incomplete or waits elsewhere.
    if (findings.leftovers.isEmpty() && findings.keptCopies.isEmpty() && findings.keptAside.isEmpty())
        WidgetUtils::informationWithLinks(parent, text(findings));
    else
        WidgetUtils::warningWithLinks(parent, QCoreApplication::applicationName(), text(findings));
}

}
