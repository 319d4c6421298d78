#pragma once

#include "gui/foundation/lineedit.h"

namespace OB {

class Path;
class PathCompleter;

// The panel's location editor: reports the raw text for the panel to read
// and offers a folder search for a typed term.
class DirPathLineEdit : public LineEdit
{
    Q_OBJECT

public:
    explicit DirPathLineEdit(QWidget* parent);

    void setPath(const Path& path);
    void showPopup();
    void setHistoryPreferred(bool preferred);
    void highlightPathInPopup(const Path& path);
    PathCompleter* completer() const { return m_completer; }

signals:
    void confirmed(const QString& text);
    void searchRequested(const QString& text);
    void canceled();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    PathCompleter* m_completer;
};

}
