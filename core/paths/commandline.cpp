#include "core/paths/commandline.h"

#include "core/paths/filenamecodec.h"

#include <QProcess>

#include <vector>

namespace OB {

namespace {

// A line that sets the shell's first positional parameter to the text, as
// bash and a plain POSIX sh both read it. The word is bare when every
// character is harmless, otherwise in single quotes, each ' written as '\''.
// A name with bytes that are not UTF-8 cannot travel through the toolkit's
// process arguments unchanged, so its bytes are written out as printf octal
// escapes; the "x" after them keeps a trailing newline from being cut off by
// the command substitution.
QString positionalParameterLine(const QString& text)
{
    if (!FileNameCodec::hasRawBytes(text))
        return QStringLiteral("set -- ") + CommandLine::shellWord(text) + QLatin1Char('\n');
    QString format;
    const QByteArray bytes = FileNameCodec::encode(text);
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (b == '%')
            format += QLatin1String("%%");
        else if (b == '\\')
            format += QLatin1String("\\\\");
        else if (b >= 0x20 && b < 0x7f && b != '\'')
            format += QLatin1Char(c);
        else
            format += QStringLiteral("\\%1").arg(b, 3, 8, QLatin1Char('0'));
    }
    return QStringLiteral("set -- \"$(printf -- '") + format + QStringLiteral("x')\"\nset -- \"${1%x}\"\n");
}

// The command text with each "$1" turned into an expansion of the first
// positional parameter that fits where it stands, so that the value is data
// however the command quotes it: quoted when bare, as it is inside double
// quotes, and with the single quotes closed around it inside single quotes.
// The value itself never enters the text.
QString withPositionalParameter(const QString& command)
{
    enum class Context { Bare, Double, Single, AnsiC };
    struct Frame
    {
        Context context;
        QChar closer; // of a command substitution; null otherwise
    };
    std::vector<Frame> frames{{Context::Bare, QChar()}};
    QString out;
    out.reserve(command.size() + 16);
    const qsizetype n = command.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = command.at(i);
        const QChar next = i + 1 < n ? command.at(i + 1) : QChar();
        const Context context = frames.back().context;
        if (c == QLatin1Char('$') && next == QLatin1Char('1')) {
            switch (context) {
            case Context::Bare:
                out += QStringLiteral("\"${1}\"");
                break;
            case Context::Double:
                out += QStringLiteral("${1}");
                break;
            case Context::Single:
                out += QStringLiteral("'\"${1}\"'");
                break;
            case Context::AnsiC:
                out += QStringLiteral("'\"${1}\"$'");
                break;
            }
            ++i;
            continue;
        }
        out += c;
        switch (context) {
        case Context::Single:
            if (c == QLatin1Char('\''))
                frames.pop_back();
            break;
        case Context::AnsiC:
            if (c == QLatin1Char('\\') && !next.isNull()) {
                out += next;
                ++i;
            } else if (c == QLatin1Char('\'')) {
                frames.pop_back();
            }
            break;
        case Context::Bare:
        case Context::Double:
            if (c == QLatin1Char('\\') && !next.isNull()) {
                out += next;
                ++i;
            } else if (c == QLatin1Char('$') && next == QLatin1Char('$')) {
                out += next;
                ++i;
            } else if (c == QLatin1Char('$') && next == QLatin1Char('(')) {
                out += next;
                ++i;
                frames.push_back({Context::Bare, QLatin1Char(')')});
            } else if (c == QLatin1Char('`') && frames.back().closer != QLatin1Char('`')) {
                frames.push_back({Context::Bare, QLatin1Char('`')});
            } else if (!frames.back().closer.isNull() && c == frames.back().closer && context == Context::Bare) {
                frames.pop_back();
            } else if (context == Context::Double && c == QLatin1Char('"')) {
                frames.pop_back();
            } else if (context == Context::Bare && c == QLatin1Char('"')) {
                frames.push_back({Context::Double, QChar()});
            } else if (context == Context::Bare && c == QLatin1Char('$') && next == QLatin1Char('\'')) {
                out += next;
                ++i;
                frames.push_back({Context::AnsiC, QChar()});
            } else if (context == Context::Bare && c == QLatin1Char('\'')) {
                frames.push_back({Context::Single, QChar()});
            } else if (context == Context::Bare && c == QLatin1Char('#')
                       && (i == 0 || QStringView(u" \t\n;&|(").contains(command.at(i - 1)))) {
                // A comment: its quotes open nothing.
                while (i + 1 < n && command.at(i + 1) != QLatin1Char('\n'))
                    out += command.at(++i);
            }
            break;
        }
        // Unbalanced text ends a frame too many; the outermost one stays.
        if (frames.empty())
            frames.push_back({Context::Bare, QChar()});
    }
    return out;
}

}

QString CommandLine::shellWord(const QString& text)
{
    static const QString safe = QStringLiteral("/._-+,:@%=");
    bool plain = !text.isEmpty();
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !safe.contains(c)) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString CommandLine::splitCommandWord(const QString& text)
{
    bool quote = false;
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('"')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CommandLine::preEvaluateCommand(QString command, const Path& item, CommandReader reader)
{
    const QString placeholder = QStringLiteral("$1");
    if (!command.contains(placeholder))
        return command;
    if (item.isNull())
        return command.replace(placeholder, QString());
    const QString path = item.toNativePath();
    if (reader == CommandReader::Shell) {
        // The path becomes the shell's first positional parameter, set in a
        // line of its own that nothing of the command can reach into.
        return positionalParameterLine(path) + withPositionalParameter(command);
    }
    // The toolkit's process arguments cannot carry such bytes unchanged.
    if (FileNameCodec::hasRawBytes(path))
        return QString();
    // Put in by position once the line is split, as the shell's positional
    // parameter is: whatever quotes stand around "$1" ("$1", x"$1"y), the path
    // becomes part of that one word and never ends or adds one.
    QStringList words = QProcess::splitCommand(command);
    for (QString& word : words)
        word = splitCommandWord(word.replace(placeholder, path));
    return words.join(QLatin1Char(' '));
}

}
