#pragma once

#include "core/paths/filehandle.h"
#include "core/paths/path.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QSizeF>

#include <utility>

namespace OB {

class PdfHelper;

// The pages of a PDF file for the viewer: their sizes and pictures, all made
// by the PDF helper program (PdfHelper) from the file as it was opened, within
// limits of time and memory. Nothing of the file is read on the GUI thread and
// no helper is waited for: the signals tell what arrived.
class PdfPageSource : public QObject
{
    Q_OBJECT

public:
    enum class Status
    {
        Loading,
        Loaded,
        Unreadable,
        Damaged,
        Locked,
        Unsupported,
        TooLong,
        TooManyPages,
        // Stopped before the layout came.
        Stopped,
    };

    // The longest the layout of a file (its pages and their sizes) and the
    // drawing of one page may take.
    static constexpr int loadTimeLimitMs = 30000;
    static constexpr int pageTimeLimitMs = 20000;
    // Pages drawn at once.
    static constexpr int helperCount = 2;
    // The most bytes the pictures kept for the view take, and the most
    // pictures, whatever their size.
    static constexpr qint64 keptByteLimit = qint64(256) * 1024 * 1024;
    static constexpr qsizetype keptCountLimit = 64;
    // For tests: other time limits; 0 puts back the one above.
    static void setTimeLimits(int loadMs, int pageMs);

    explicit PdfPageSource(QObject* parent = nullptr);
    ~PdfPageSource() override;

    // Opens the file, exactly the bytes of its name, and starts its layout.
    // The file stays open: the pages come from it whatever is done to its
    // name meanwhile.
    void open(const Path& file);
    Status status() const { return m_status; }
    // In points, once loaded; a page without a usable size gets a letter page's.
    const QList<QSizeF>& pageSizes() const { return m_pageSizes; }

    // The size in device pixels a page wanted at `wanted` is drawn at: that,
    // or less where the page would take more than a helper draws.
    static QSize drawnSize(const QSize& wanted);
    // The latest picture of the page, at the size it was drawn at; null while
    // there is none.
    QImage picture(int page) const;
    // The page cannot be drawn (too long, too large, refused by the library);
    // it is not asked for again.
    bool hasFailed(int page) const { return m_failed.contains(page); }
    // The pages shown and their sizes in device pixels, most wanted first:
    // their pictures are drawn in this order, the helpers of other pages are
    // stopped, and pictures of other pages go first when room is short.
    void want(const QList<std::pair<int, QSize>>& pages);
    // Ends every helper at once; nothing is drawn any more.
    void stop();

    QList<qint64> helperProcessIds() const;
    qint64 keptBytes() const;
    qsizetype keptCount() const { return m_kept.size(); }

signals:
    void statusChanged();
    void pageReady(int page);

private:
    struct Kept
    {
        QImage picture;
        quint64 lastUse = 0;
    };

    void setStatus(Status status);
    void layoutFinished();
    void pageFinished(PdfHelper* helper);
    void startHelpers();
    void makeRoom(int keptPage);
    bool isWanted(int page) const;

    FileHandle m_file;
    Status m_status = Status::Loading;
    QList<QSizeF> m_pageSizes;
    PdfHelper* m_layout = nullptr;
    QList<std::pair<int, QSize>> m_wanted;
    QHash<PdfHelper*, std::pair<int, QSize>> m_drawing;
    QHash<int, Kept> m_kept;
    QSet<int> m_failed;
    quint64 m_uses = 0;
    bool m_stopped = false;
};

}
