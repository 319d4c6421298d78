#pragma once

#include <QObject>
#include <QSize>
#include <QString>

class QWidget;

namespace OB {

// Remembers the size (or only the width) of a dialog under "<name>/Size" in
// device pixels, so that it reopens as large on the screen as the user left
// it whatever the scale. Read once when made, written when the window is
// destroyed. A child of its window.
class WindowSizePersistor : public QObject
{
    Q_OBJECT

public:
    // An empty name takes the class name of the window as it is now.
    WindowSizePersistor(QWidget* window, const QString& name);
    ~WindowSizePersistor() override;

    QWidget* window() const;
    // Whether restoreSize found a size of the user's.
    bool hasStoredSize() const { return m_stored; }

    // Nothing usable stored: the fractions of the primary screen.
    void restoreSize(double widthFactor, double heightFactor);
    void applySize();
    void applyWidth();
    void applyHeight();
    void setCaptureWidth(bool capture) { m_captureWidth = capture; }
    void setCaptureHeight(bool capture) { m_captureHeight = capture; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    static WindowSizePersistor* watchSize(QWidget* window, double widthFactor, double heightFactor,
                                          const QString& name = QString());
    // For dialogs whose height follows their content; the stored height is
    // carried over unchanged.
    static WindowSizePersistor* watchWidth(QWidget* window, double widthFactor, const QString& name = QString());

private:
    QString m_name;
    QSize m_size{-1, -1};
    bool m_stored = false;
    bool m_captureWidth = true;
    bool m_captureHeight = true;
};

}
