/*
 * Turns the command line of a desktop entry into the argument list for starting a program on a
 * file. splitWords() cuts the line into words and remembers which of them had quotes; split() then
 * drops field codes and unescapes percent signs, and withFile() adds the file.
 */
#include "gui/operations/execline.h"

namespace OB {

namespace {

// Codes that stand for the file, or for data we have no value for: the file
// is appended once, at the end, whatever the entry asks.
bool isDroppedFieldCode(const QString& word)
{
    static const QStringList codes = {
        QStringLiteral("%f"), QStringLiteral("%F"), QStringLiteral("%u"), QStringLiteral("%U"),
        QStringLiteral("%d"), QStringLiteral("%D"), QStringLiteral("%n"), QStringLiteral("%N"),
        QStringLiteral("%i"), QStringLiteral("%c"), QStringLiteral("%k"), QStringLiteral("%v"),
        QStringLiteral("%m"),
    };
    return codes.contains(word);
}

struct Word
{
    QString text;
    bool quoted = false;
};

// Walks the line once. Quotes may open or close inside a word, so a"b c"d gives the single word ab
// cd, and "" gives an empty word that still counts.
QList<Word> splitWords(const QString& line)
{
    QList<Word> words;
    Word word;
    bool inWord = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < line.size()
                       && QStringView(u"\"`$\\").contains(line.at(i + 1))) {
                word.text += line.at(++i);
            } else {
                word.text += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            inWord = true;
            word.quoted = true;
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            // Outside quotes a backslash takes any next character, so an escaped blank does not
            // end the word.
            word.text += line.at(++i);
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word = Word();
            inWord = false;
        } else {
            word.text += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

}

QStringList ExecLine::split(const QString& commandLine)
{
    QStringList result;
    const QList<Word> words = splitWords(commandLine);
    // The first word is the program and stays even if it looks like a field code.
    for (const Word& word : words) {
        // A quoted "%f" is text the entry wants to pass, not a field code.
        if (!result.isEmpty() && !word.quoted && isDroppedFieldCode(word.text))
            continue;
        QString text = word.text;
        // Comes after the field code test: %%f is not dropped and reaches the program as %f.
        if (!word.quoted)
            text.replace(QStringLiteral("%%"), QStringLiteral("%"));
        result.append(text);
    }
    // A line starting with an empty quoted word names no program; withFile() then appends nothing
    // either.
    if (!result.isEmpty() && result.first().isEmpty())
        return {};
    return result;
}

QStringList ExecLine::withFile(const QString& commandLine, const QString& file)
{
    QStringList result = split(commandLine);
    if (!result.isEmpty())
        result.append(file);
    return result;
}

}
