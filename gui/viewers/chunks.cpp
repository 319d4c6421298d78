/*
 * Serves the bytes of a device as if all edits were already in it, while reading leaves the device
 * as it is. Touched pages are copied into a list sorted by edited position; the gaps between them
 * are read from the device. A page that has grown or shrunk moves the bytes behind it, so data and
 * getChunkIndex both add up these differences as they walk the list. Searching and writing go
 * through data and so see the edits too.
 */
#include "gui/viewers/chunks.h"

#include <QBuffer>

#include <limits>

namespace OB {

namespace {

// Opened and closed around every single access so that no handle stays open.
class ReadSession
{
public:
    explicit ReadSession(QIODevice* device) : m_device(device), m_open(device->open(QIODevice::ReadOnly)) {}
    ~ReadSession()
    {
        if (m_open)
            m_device->close();
    }
    bool isOpen() const { return m_open; }

private:
    QIODevice* m_device;
    bool m_open;
};

}

Chunks::Chunks(QObject* parent) : QObject(parent)
{
    auto* buffer = new QBuffer(this);
    setIODevice(*buffer);
}

Chunks::Chunks(QIODevice& device, QObject* parent) : QObject(parent)
{
    setIODevice(device);
}

// Takes no ownership: later reads use the kept pointer, so the device has to live as long as it is
// set here. The trial opening also fixes the size, which afterwards changes only by edits.
bool Chunks::setIODevice(QIODevice& device)
{
    m_device = &device;
    const bool ok = device.open(QIODevice::ReadOnly);
    if (ok) {
        m_size = device.size();
        device.close();
    } else {
        m_device = new QBuffer(this);
        m_size = 0;
    }
    m_chunks.clear();
    m_pos = 0;
    return ok;
}

// A negative size, or one that reaches past the end, is cut to what is left; a start outside the
// bytes gives an empty array. The loop takes bytes by turns from edited pages and from the gaps
// between them.
QByteArray Chunks::data(qint64 pos, qint64 maxSize) const
{
    QByteArray result;
    if (pos >= m_size || pos < 0)
        return result;
    if (maxSize < 0 || pos + maxSize > m_size)
        maxSize = m_size - pos;

    ReadSession session(m_device);
    // What to add to an edited position to get the device position. With one byte inserted into
    // the first page, its length is 4097, shift becomes 4096 - 4097 = -1, and position 5000 is
    // read from 4999.
    qint64 shift = 0;
    int index = 0;
    while (maxSize > 0) {
        qint64 nextChunkStart = std::numeric_limits<qint64>::max();
        while (index < m_chunks.size()) {
            const Chunk& chunk = m_chunks.at(index);
            if (chunk.absPos > pos) {
                nextChunkStart = chunk.absPos;
                break;
            }
            ++index;
            const qint64 offset = pos - chunk.absPos;
            const qint64 length = chunk.data.size();
            qint64 count = 0;
            // Also true for a page that ends before pos: count is then negative and nothing is
            // copied, but the page's change in length still enters shift.
            if (maxSize > length - offset) {
                count = length - offset;
                shift += pageSize - length;
            } else {
                count = maxSize;
            }
            if (count > 0) {
                result += chunk.data.mid(offset, count);
                pos += count;
                maxSize -= count;
            }
        }
        if (maxSize > 0 && pos < nextChunkStart) {
            const qint64 count = qMin(maxSize, nextChunkStart - pos);
            maxSize -= count;
            QByteArray read;
            if (session.isOpen() && m_device->seek(pos + shift))
                read = m_device->read(count);
            result += read;
            pos += read.size();
            // A short read means the device ended early; what was read is all.
            if (read.size() < count)
                break;
        }
    }
    return result;
}

bool Chunks::write(QIODevice& device, qint64 pos, qint64 count) const
{
    if (count == -1)
        count = m_size;
    if (!device.open(QIODevice::WriteOnly))
        return false;
    for (qint64 block = pos; block < count; block += blockSize)
        device.write(data(block, blockSize));
    device.close();
    return true;
}

qint64 Chunks::indexOf(const QByteArray& ba, qint64 from) const
{
    if (from >= m_size || ba.isEmpty())
        return -1;
    // Each block reads ba.size() - 1 bytes more, so that a match across the border is found. For
    // three bytes, the first block reads 65538, which holds a match at 65535 whole.
    for (qint64 block = qMax<qint64>(from, 0); block < m_size; block += blockSize) {
        const qsizetype found = data(block, blockSize + ba.size() - 1).indexOf(ba);
        if (found >= 0)
            return block + found;
    }
    return -1;
}

qint64 Chunks::lastIndexOf(const QByteArray& ba, qint64 from) const
{
    if (from < 1 || ba.isEmpty())
        return -1;
    for (qint64 blockEnd = qMin(from, m_size); blockEnd > 0; blockEnd -= blockSize) {
        // The overlap lies at the front here, since the blocks run backwards: a match that ends
        // just inside this block may start before it.
        const qint64 start = qMax<qint64>(0, blockEnd - blockSize - ba.size() + 1);
        const qsizetype found = data(start, blockEnd - start).lastIndexOf(ba);
        if (found >= 0)
            return start + found;
    }
    return -1;
}

bool Chunks::insert(qint64 pos, char b)
{
    if (pos < 0 || pos > m_size)
        return false;
    // Past the end the byte joins the last page; empty data makes an empty one.
    const int index = getChunkIndex(pos == m_size && pos > 0 ? pos - 1 : pos);
    Chunk& chunk = m_chunks[index];
    const qint64 offset = pos - chunk.absPos;
    chunk.data.insert(offset, b);
    chunk.dataChanged.insert(offset, char(1));
    // Later pages now start one byte further on. Without this the list would no longer tell where
    // an edited position lies.
    for (int i = index + 1; i < m_chunks.size(); ++i)
        ++m_chunks[i].absPos;
    ++m_size;
    m_pos = pos;
    return true;
}

bool Chunks::overwrite(qint64 pos, char b)
{
    if (pos < 0 || pos >= m_size)
        return false;
    Chunk& chunk = m_chunks[getChunkIndex(pos)];
    const qint64 offset = pos - chunk.absPos;
    chunk.data[offset] = b;
    chunk.dataChanged[offset] = char(1);
    m_pos = pos;
    return true;
}

bool Chunks::removeAt(qint64 pos)
{
    if (pos < 0 || pos >= m_size)
        return false;
    const int index = getChunkIndex(pos);
    Chunk& chunk = m_chunks[index];
    const qint64 offset = pos - chunk.absPos;
    chunk.data.remove(offset, 1);
    chunk.dataChanged.remove(offset, 1);
    for (int i = index + 1; i < m_chunks.size(); ++i)
        --m_chunks[i].absPos;
    --m_size;
    m_pos = pos;
    return true;
}

char Chunks::operator[](qint64 pos) const
{
    const QByteArray byte = data(pos, 1);
    return byte.isEmpty() ? char(0) : byte.at(0);
}

// Gives the page that holds absPos and copies it from the device first if no edit has touched it.
// That insertion can move the list's elements, so a Chunk reference taken earlier must not be used
// afterwards.
int Chunks::getChunkIndex(qint64 absPos)
{
    int insertAt = int(m_chunks.size());
    qint64 shift = 0;
    for (int i = 0; i < m_chunks.size(); ++i) {
        const Chunk& chunk = m_chunks.at(i);
        if (absPos < chunk.absPos) {
            insertAt = i;
            break;
        }
        if (absPos < chunk.absPos + chunk.data.size())
            return i;
        shift += chunk.data.size() - pageSize;
    }

    // Pages are aligned on the device, not in edited positions. After one insert into the first
    // page, position 5000 is device position 4999, its page starts at 4096, and the chunk's absPos
    // is 5000 - 903 = 4097.
    const qint64 devicePos = absPos - shift;
    const qint64 pageStart = devicePos & ~(pageSize - 1);
    Chunk chunk;
    {
        ReadSession session(m_device);
        if (session.isOpen() && m_device->seek(pageStart))
            chunk.data = m_device->read(pageSize);
    }
    chunk.dataChanged = QByteArray(chunk.data.size(), char(0));
    chunk.absPos = absPos - (devicePos - pageStart);
    m_chunks.insert(insertAt, chunk);
    return insertAt;
}

}
