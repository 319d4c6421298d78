#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QIODevice;

namespace OB {

// One edited page of the device: its current bytes and which of them an edit
// wrote (1) or which were read as they are (0).
struct Chunk
{
    QByteArray data;
    QByteArray dataChanged;
    qint64 absPos = 0;
};

// The bytes of a device of any size, read range by range with the device
// opened around each read only, so that no handle stays open while a view
// looks at them. Edits live in copies of the touched pages until `write`.
class Chunks : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 pageSize = 0x1000;
    static constexpr qint64 blockSize = 0x10000;

    explicit Chunks(QObject* parent);
    Chunks(QIODevice& device, QObject* parent);

    // Drops all edits. False when the device cannot be opened for reading:
    // an empty buffer of this object takes its place.
    bool setIODevice(QIODevice& device);

    QByteArray data(qint64 pos = 0, qint64 maxSize = -1) const;
    // count is where the last 64 KiB block may start; -1 means the size.
    bool write(QIODevice& device, qint64 pos = 0, qint64 count = -1) const;

    qint64 indexOf(const QByteArray& ba, qint64 from) const;
    // The occurrence found ends at or before `from`.
    qint64 lastIndexOf(const QByteArray& ba, qint64 from) const;

    bool insert(qint64 pos, char b);
    bool overwrite(qint64 pos, char b);
    bool removeAt(qint64 pos);

    // pos must lie below the size.
    char operator[](qint64 pos) const;

    qint64 pos() const { return m_pos; }
    qint64 size() const { return m_size; }

private:
    int getChunkIndex(qint64 absPos);

    QIODevice* m_device = nullptr;
    qint64 m_pos = 0;
    qint64 m_size = 0;
    QList<Chunk> m_chunks;
};

}
