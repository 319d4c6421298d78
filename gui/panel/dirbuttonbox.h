#pragma once

#include "core/paths/path.h"
#include "gui/foundation/linepushbutton.h"

#include <QList>
#include <QWidget>

namespace OB {

class PathMapping;

// One folder button: angled at its ends for the style, so that it is wider
// than a plain button by the angles' share.
class DirButton : public LinePushButton
{
    Q_OBJECT

public:
    explicit DirButton(QWidget* parent);
    QSize sizeHint() const override;
};

// The current folder of a panel as a row of overlapping folder buttons from
// the drive root down (a breadcrumb). A click goes to that folder; a right
// click opens a small menu for it.
class DirButtonBox : public QWidget
{
    Q_OBJECT

public:
    explicit DirButtonBox(QWidget* parent);

    // Rebuilds the buttons, also for the path shown.
    void setPath(const Path& path);
    Path path() const { return m_path; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    const QList<DirButton*>& buttons() const { return m_buttons; }
    void openContextMenu(const Path& path);

    // How far neighbouring buttons overlap, in pixels.
    static int overlap();

    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pathChanged(const OB::Path& path);
    void dirActivated(const OB::Path& path);

protected:
    bool event(QEvent* event) override;

private:
    void updateButtons();
    void layoutButtons();
    QSize hintOfButtons(QSize (QWidget::*hint)() const) const;
    void onButtonClicked();
    void onItemsRenamed(const PathMapping& mapping);

    QList<DirButton*> m_buttons;
    Path m_path;
    bool m_active = false;
};

}
