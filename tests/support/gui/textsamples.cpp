/*
 * Supplies sample texts and encodes them in either UTF-16 byte order, each text paired with a word
 * that occurs in it.
 */
#include "textsamples.h"

#include <QStringEncoder>

namespace OB::Test {

QList<TextSample> textSamples()
{
    // In the ESC entry the hex escape ends at '[', which is no hex digit, so \x1b stays one
    // character.
    return {
        {"English", QStringLiteral("The quick brown fox jumps over the lazy dog.\n"), QStringLiteral("fox")},
        {"French", QStringLiteral("Où est la boîte à œufs ? Déjà vu, à bientôt.\n"), QStringLiteral("boîte")},
        {"Russian", QStringLiteral("Скидка 5 процентов, цена 100 рублей\n"), QStringLiteral("цена")},
        {"Russian with CR LF", QStringLiteral("Первая строка\r\nВторая строка\r\n"), QStringLiteral("строка")},
        {"Greek", QStringLiteral("Καλημέρα κόσμε, τι κάνεις σήμερα;\n"), QStringLiteral("κόσμε")},
        {"Czech", QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy.\n"), QStringLiteral("kůň")},
        {"Japanese", QStringLiteral("東京の天気は晴れです。明日は雨が降るでしょう。\n"), QStringLiteral("天気")},
        {"ESC", QStringLiteral("12:00:01 \x1b[1mdisk full, 5 retries left\n"), QStringLiteral("disk")},
        {"curly quotes and dashes", QStringLiteral("He said “hello” — it’s fine – really.\n"),
         QStringLiteral("hello")},
    };
}

QByteArray utf16(const QString& text, bool bigEndian)
{
    // Without the WriteBom flag the encoder puts no mark first: "A" becomes 41 00 in little-endian
    // order and 00 41 in big-endian.
    QStringEncoder encoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    return encoder.encode(text);
}

}
