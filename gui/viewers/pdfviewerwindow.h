#pragma once

#include "core/paths/path.h"

#include <QMainWindow>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>

namespace OB {

class Action;
class LineEdit;
class LineLabel;
class MultilineLabel;

// A top-level window that shows a PDF document: all pages in one scrolling
// column, fitted into the view or to its width, with a field to jump to a page.
class PdfViewerWindow : public QMainWindow
{
    Q_OBJECT

public:
    PdfViewerWindow();
    ~PdfViewerWindow() override;

    // Always true: a file that does not load shows why in place of its pages.
    bool openFile(const Path& file);

    Path filePath() const { return m_filePath; }
    QPdfDocument* document() const { return m_document; }
    QPdfView* view() const { return m_view; }

public slots:
    void fitInView();
    void fitToWidth();
    void goToPage();
    void updatePageNumber();
    void updateWindowTitle();
    void retranslate();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Why the file shows no pages; empty when it loaded.
    static QString loadFailureText(QPdfDocument::Error error);
    void showLoadFailure(const QString& text);

    Path m_filePath;
    QPointer<QPdfDocument> m_document;
    QPointer<QPdfView> m_view;
    LineLabel* m_pageLabel = nullptr;
    LineEdit* m_pageField = nullptr;
    LineLabel* m_pageCountLabel = nullptr;
    Action* m_fitInViewAction = nullptr;
    Action* m_fitToWidthAction = nullptr;
    MultilineLabel* m_failureLabel = nullptr;
};

}
