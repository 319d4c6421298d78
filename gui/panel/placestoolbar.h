#pragma once

#include "core/paths/path.h"
#include "gui/foundation/linetoolbutton.h"
#include "gui/foundation/toolbar.h"

#include <QList>

#include <memory>

class QMenu;

namespace OB {

class ElidedLabel;
class Navigator;
class PlacesToolButton;

// The row of drive and bookmark buttons below the panels. Rebuilt whole on
// every change of the drives, the bookmarks or the GUI preferences.
class PlacesToolBar : public ToolBar
{
    Q_OBJECT

public:
    enum Type { BookmarkType = 0, DriveType = 1 };

    PlacesToolBar(Navigator* mainWindow, QWidget* parent);

    const QList<PlacesToolButton*>& buttons() const { return m_buttons; }

    void updateButtons();
    void addDrives();
    void addBookmarks();
    PlacesToolButton* addButton(const QString& text, const Path& path, Type type);

    void showTooltip(const QPoint& globalPos, const Path& path);
    void openContextMenu(const QPoint& globalPos, const Path& path);
    // The menu of a place as it would open; null when the place offers none.
    // The entries carry what they do; the caller runs the menu.
    std::unique_ptr<QMenu> createContextMenu(const Path& path);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    bool event(QEvent* event) override;

private:
    void onButtonClicked();

    Navigator* m_mainWindow;
    QList<PlacesToolButton*> m_buttons;
};

// One place: a flat button whose text elides to share the bar's width.
class PlacesToolButton : public LineToolButton
{
    Q_OBJECT

public:
    PlacesToolButton(const QString& text, const Path& path, QWidget* parent);

    QString text() const;
    Path path() const { return m_path; }
    ElidedLabel* label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    ElidedLabel* m_label;
    const Path m_path;
};

// The class tells a click and a drag what the button stands for.
class BookmarkButton : public PlacesToolButton
{
    Q_OBJECT

public:
    using PlacesToolButton::PlacesToolButton;
};

class DriveButton : public PlacesToolButton
{
    Q_OBJECT

public:
    using PlacesToolButton::PlacesToolButton;
};

// Copies or moves items dropped on a widget into one folder. A child of the widget.
class DirPathDropTarget : public QObject
{
    Q_OBJECT

public:
    DirPathDropTarget(QWidget* widget, const Path& path);

    Path path() const { return m_path; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Path m_path;
};

}
