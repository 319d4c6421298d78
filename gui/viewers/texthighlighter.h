#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>

// Colours every match of the searched expression; matches never span lines.
class TextHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit TextHighlighter(QObject* parent);

    // Takes effect at the next highlighting.
    void setSearchedText(const QRegularExpression& expression);

protected:
    void highlightBlock(const QString& text) override;

private:
    QRegularExpression m_expression;
};
