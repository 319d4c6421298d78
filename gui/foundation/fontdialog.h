#pragma once

#include "gui/foundation/dialog.h"

#include <QFont>

class QListWidget;
class QPlainTextEdit;

namespace OB {

// Chooses a font family and style, optionally among fixed-pitch families
// only; the size is always that of the application font.
class FontDialog : public Dialog
{
    Q_OBJECT

public:
    FontDialog(const QFont& font, bool fixedPitchOnly, QWidget* parent);

    // A default font until accepted.
    QFont selectedFont() const { return m_font; }

    void accept() override;

private:
    void onFontChanged();
    void updateSample();
    void fillFontStyles(const QString& family);
    void setCurrentFontStyle(const QFont& font);
    static void setFontStyle(QFont& font, const QString& style);

    QFont m_font;
    QListWidget* m_families;
    QListWidget* m_styles;
    QPlainTextEdit* m_sample;
};

}
