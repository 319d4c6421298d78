#include "pngtesting.h"

#include <array>

namespace OB::Test {

namespace {

quint32 crc32(const QByteArray& data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> values{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            values[n] = c;
        }
        return values;
    }();
    quint32 c = 0xffffffffu;
    for (char byte : data)
        c = table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void appendBigEndian(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

}

// A black picture as a PNG of grey (1 channel) or colour (3), 8 or 16 bits a
// channel, of a few hundred kilobytes, however large it declares itself: its
// data are zeros, compressed by hand as one zero and copies of the byte before.
QByteArray blackPng(int width, int height, int channels, int bitDepth)
{
    QByteArray stream("\x78\x01", 2);
    quint32 buffer = 0;
    int count = 0;
    const auto put = [&](quint32 value, int bits) {
        buffer |= value << count;
        count += bits;
        for (; count >= 8; count -= 8, buffer >>= 8)
            stream.append(char(buffer & 0xff));
    };
    // Fixed codes go in from their first bit on.
    const auto code = [&](quint32 value, int bits) {
        for (int bit = bits - 1; bit >= 0; --bit)
            put((value >> bit) & 1, 1);
    };
    const qint64 total = qint64(height) * (qint64(width) * channels * (bitDepth / 8) + 1);
    put(1, 1); // the last block
    put(1, 2); // with the fixed codes
    code(0x30, 8); // the byte 0
    qint64 left = total - 1;
    for (; left >= 258; left -= 258) {
        code(0xc5, 8); // 258 bytes
        code(0, 5);    // one back
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7); // end of the block
    if (count > 0)
        put(0, 8 - count);
    appendBigEndian(stream, quint32(total % 65521) << 16 | 1);

    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out;
        appendBigEndian(out, quint32(data.size()));
        out += type + data;
        appendBigEndian(out, crc32(type + data));
        return out;
    };
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    header += char(bitDepth) + QByteArray(1, char(channels == 3 ? 2 : 0)) + QByteArray("\x00\x00\x00", 3);
    return QByteArray("\x89PNG\r\n\x1a\n") + chunk("IHDR", header) + chunk("IDAT", stream) + chunk("IEND", {});
}

}
