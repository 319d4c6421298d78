#pragma once

#include "core/paths/dircontentinfo.h"
#include "core/paths/pathinfo.h"

#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

class QFormLayout;
class QLabel;

namespace OB {

class ContentInfoWorker;
class ElidedLabel;
class ItemInfo;
class LineEdit;
class LineLabel;
class LinePushButton;

// The read-only description of one item, one drive or a selection, shown in
// dialogs: a picture beside a form. The content of folders is counted on a
// thread of its own and the rows grow while it counts; times are rendered
// again every 10 s. The target of a link can be edited in place.
class ItemInfoWidget : public QWidget
{
    Q_OBJECT

public:
    ItemInfoWidget(const PathInfo& info, bool showFolderContent, bool linkTargetEditable, bool showType,
                   QWidget* parent);
    ItemInfoWidget(const PathInfos& infos, QWidget* parent);
    explicit ItemInfoWidget(QWidget* parent);
    ~ItemInfoWidget() override;

    // Commits an open link-target edit. False only when replacing the link
    // failed; then the link on disk is the one it was.
    bool saveLinkEdit();
    // Shows the permissions now on disk.
    void updatePermissions();
    // Shows the name and location with every character but ASCII written as
    // its code point: beside an item whose name looks alike.
    void writeOutPath();

    // Whether the content is being counted.
    bool isCounting() const { return m_contentThread.isRunning(); }
    static constexpr int refreshIntervalMs = 10000;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initialize();
    void addRow(const QString& title, QWidget* field);
    void addTranslatedRow(int textId, QWidget* field);
    void addContentWidgets();
    void updateFolderContentInfo();
    void onDirInfoCollected(const DirContentInfo& info);
    void addAttributesWidget(const QString& attributes);
    void addOwnerWidget(const QString& owner);
    void addGroupWidget(const QString& group);
    void addLinkTargetRow(const ItemInfo& info, bool editable);
    void loadThumbnail();
    void onThumbnailReady(const PathInfo& info, const QPixmap& pixmap, const QSize& size);
    void editLink();
    void cancelLinkEdit();
    bool replaceLink(const QString& newTarget);

    PathInfos m_infos;
    QFormLayout* m_formLayout = nullptr;
    QPointer<LineLabel> m_attributesLabel;
    QPointer<ElidedLabel> m_nameLabel;
    QPointer<ElidedLabel> m_locationLabel;
    // The link's target as it is; the label shows it.
    QString m_linkTarget;
    QPointer<ElidedLabel> m_linkTargetLabel;
    QPointer<LineEdit> m_linkTargetEdit;
    QPointer<LinePushButton> m_editLinkButton;
    QPointer<LineLabel> m_contentLabel;
    QPointer<LineLabel> m_contentSizeLabel;
    QPointer<LineLabel> m_contentModifiedLabel;
    QPointer<QLabel> m_thumbnailLabel;
    QThread m_contentThread;
    QPointer<ContentInfoWorker> m_worker;
    QTimer m_refreshTimer;
    DirContentInfo m_itemsContentInfo;
    DirContentInfo m_collectedContentInfo;
};

}
