#include "core/paths/namefilter.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"
#include "core/paths/patternsplitter.h"

namespace OB {

namespace {

const QLatin1Char quote('"');
const QLatin1Char star('*');

// The wildcard pattern of one term.
QString termPattern(QString term)
{
    term = term.trimmed();
    bool quoted = false;
    if (term.size() >= 2 && term.startsWith(quote) && term.endsWith(quote)) {
        term = term.mid(1, term.size() - 2);
        quoted = true;
    } else if (term == QString(quote)) {
        term.clear();
        quoted = true;
    }

    // An unquoted term without wildcards finds names that contain its words.
    if (!quoted && !term.contains(star) && !term.contains(QLatin1Char('?'))) {
        for (QChar& c : term) {
            if (c.isSpace())
                c = star;
        }
        term = QStringLiteral("*%1*").arg(term);
    }

    for (qsizetype size = -1; size != term.size();) {
        size = term.size();
        term.replace(QStringLiteral("**"), QStringLiteral("*"));
    }
    // 'name.*' also finds 'name' itself, and '*.*' every name.
    if (term.endsWith(QLatin1String(".*")))
        term.remove(term.size() - 2, 1);
    if (term.endsWith(QLatin1String("**")))
        term.chop(1);
    return term;
}

}

NameFilter::NameFilter(const QString& pattern, bool caseSensitive)
{
    PatternSplitter splitter(pattern);
    const QStringList terms = splitter.split();
    if (splitter.isMalformed()) {
        m_malformed = true;
        return;
    }
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString& term : terms) {
        const QString wildcard = termPattern(term);
        Term compiled{QRegularExpression::fromWildcard(wildcard, cs), wildcard.endsWith(QLatin1Char('.'))};
        // An unclosed '[' makes no expression; such a term would match nothing
        // while the rest of the pattern went on, so the pattern as a whole is
        // malformed.
        if (!compiled.expression.isValid()) {
            m_terms.clear();
            m_malformed = true;
            return;
        }
        m_terms.append(compiled);
    }
}

bool NameFilter::hasMatch(const Path& path) const
{
    if (m_terms.isEmpty())
        return true;
    // A byte that is not UTF-8 is matched as a replacement character: the
    // expression engine finds nothing at all in text that is not valid UTF-16.
    const QString name = FileNameCodec::validText(path.name());
    // '*.' selects files without an extension. Only such terms see the added
    // dot: with it, a quoted 'README' or a pattern '*e' would miss the files
    // README and Makefile.
    const bool withoutExtension = path.isFile() && !name.contains(QLatin1Char('.'));
    const QString dotted = withoutExtension ? name + QLatin1Char('.') : name;
    for (const Term& term : m_terms) {
        if (term.expression.match(term.endsWithDot ? dotted : name).hasMatch())
            return true;
    }
    return false;
}

}
