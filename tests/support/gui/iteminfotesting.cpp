/*
 * Turns two displays of an item's details, an HTML table and a form of widgets, into the same list
 * of label and value rows. htmlRows matches the markup by pattern and formRows walks the form's
 * layout; labelsOf and valueOf then work on either result.
 */
#include "iteminfotesting.h"

#include "gui/foundation/elidedlabel.h"

#include <QFormLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace OB::Test {

namespace {

// The rich text parser drops tags and resolves entities, so "A&amp;B" comes out as "A&B".
QString unescape(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().replace(QChar::Nbsp, QLatin1Char(' '));
}

QString labelText(const QWidget* widget)
{
    // Tried before QLabel, so that an ElidedLabel gives the text of its own text().
    if (const auto* elided = qobject_cast<const ElidedLabel*>(widget))
        return elided->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    return QString();
}

}

Rows htmlRows(const QString& html)
{
    // The lazy groups end at the first closing part, which keeps two rows on one line apart. A
    // line break inside a cell prevents a match.
    static const QRegularExpression row(
        QStringLiteral("<tr><td style='text-align:left'>(.*?)&nbsp;&nbsp;&nbsp;</td><td>(.*?)</td></tr>"));
    Rows rows;
    for (auto it = row.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        rows.append({unescape(match.captured(1)), unescape(match.captured(2))});
    }
    return rows;
}

Rows formRows(const QWidget* widget)
{
    Rows rows;
    const auto* form = widget->findChild<QFormLayout*>();
    if (!form)
        return rows;
    for (int i = 0; i < form->rowCount(); ++i) {
        QLayoutItem* label = form->itemAt(i, QFormLayout::LabelRole);
        QLayoutItem* field = form->itemAt(i, QFormLayout::FieldRole);
        QString value;
        if (field && field->widget()) {
            value = labelText(field->widget());
        } else if (field && field->layout()) {
            for (int j = 0; j < field->layout()->count(); ++j) {
                const QWidget* part = field->layout()->itemAt(j)->widget();
                // isHidden, unlike a negated isVisible, does not turn true merely because a parent
                // is not visible.
                if (part && !part->isHidden() && qobject_cast<const QLabel*>(part)) {
                    value = labelText(part);
                    break;
                }
            }
        }
        rows.append({label && label->widget() ? labelText(label->widget()) : QString(), value});
    }
    return rows;
}

QStringList labelsOf(const Rows& rows)
{
    QStringList labels;
    for (const auto& row : rows)
        labels.append(row.first);
    return labels;
}

QString valueOf(const Rows& rows, const QString& label)
{
    for (const auto& row : rows) {
        // A row with a null value gives an empty text that is not null, so a null result means
        // only that the label is missing.
        if (row.first == label)
            return row.second.isNull() ? QStringLiteral("") : row.second;
    }
    return QString();
}

}
