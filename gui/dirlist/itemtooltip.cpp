/*
 * Shows an item's information as a tool tip at once and shows it again with a better preview if
 * one arrives while the tip is still up. Both show() overloads build an ItemInfo and pass it to
 * showInfo(), which puts up the HTML and, when the preview is absent or small, leaves position,
 * information and HTML with one shared watcher. The watcher compares that HTML with the visible
 * tip before it replaces it.
 */
#include "gui/dirlist/itemtooltip.h"

#include "gui/dirlist/iteminfo.h"
#include "gui/foundation/pathlookup.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/thumbnailprovider.h"

#include "cpputils/qtut.h"

#include <QPointer>
#include <QToolTip>

#include <utility>

namespace OB {

namespace {

// The tool tip last shown with a preview on its way: when the thumbnail
// provider has made it, the tip is shown again with it, as long as it still
// shows that item. Lives with the provider.
class PendingToolTipPreview : public QObject
{
public:
    static void watch(const QPoint& globalPos, const ItemInfo& info, const QString& shown)
    {
        ThumbnailProvider* provider = ThumbnailProvider::instance();
        if (!provider)
            return;
        // The provider owns the watcher as its parent, so the pointer turns null when the provider
        // is deleted, and a new provider gets a new watcher. A later tip overwrites the one waited
        // for.
        static QPointer<PendingToolTipPreview> pending;
        if (!pending || pending->parent() != provider)
            pending = new PendingToolTipPreview(provider);
        pending->m_globalPos = globalPos;
        pending->m_info = info;
        pending->m_shown = shown;
    }

private:
    explicit PendingToolTipPreview(ThumbnailProvider* provider)
        : QObject(provider)
    {
        QtUt::connect(provider, &ThumbnailProvider::thumbnailReady, this, &PendingToolTipPreview::onReady);
    }

    void onReady(const PathInfo& info, const QPixmap& pixmap)
    {
        if (m_shown.isEmpty() || !(info == m_info.pathInfo))
            return;
        // The text is taken out before the checks, so the first answer for the item ends the wait,
        // even with a null picture or a changed tip.
        const QString shown = std::exchange(m_shown, QString());
        if (pixmap.isNull() || !QToolTip::isVisible() || QToolTip::text() != shown)
            return;
        m_info.preview = ItemInfo::fittedPreview(pixmap);
        QToolTip::showText(m_globalPos, m_info.toHtml());
    }

    QPoint m_globalPos;
    ItemInfo m_info{PathInfo(), DirContentInfo(), false};
    QString m_shown;
};

void showInfo(const QPoint& globalPos, const ItemInfo& info, bool preview)
{
    const QString html = info.toHtml();
    QToolTip::showText(globalPos, html);
    // A preview that reaches the box in one direction is good enough: for a box of 200 by 200, 200
    // by 90 is kept and 96 by 96 is waited on.
    const QSize box = ItemInfo::previewSize();
    if (preview && QToolTip::isVisible() && info.path.isFile() && Preferences::providesThumbnail(info.path)
        && (info.preview.isNull() || (info.preview.width() < box.width() && info.preview.height() < box.height())))
        PendingToolTipPreview::watch(globalPos, info, html);
}

}

void ItemToolTip::show(const QPoint& globalPos, const PathInfo& item, DirContentInfo content, bool preview)
{
    if (item.isNull())
        return;
    // The collected count includes the folder itself.
    if (item.isRealDir() && content.dirs > 0)
        --content.dirs;
    showInfo(globalPos, ItemInfo(item, content, preview), preview);
}

void ItemToolTip::show(const QPoint& globalPos, const Path& item, bool preview, QWidget* parent)
{
    const PathInfo info = PathLookup::getPathInfo(item, parent);
    showInfo(globalPos, ItemInfo(item, info, DirContentInfo(), preview), preview);
}

}
