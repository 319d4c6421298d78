#pragma once

#include "core/paths/path.h"

#include <QMainWindow>

namespace OB {

class Action;
class LineEdit;
class LineLabel;
class MultilineLabel;
class PdfPageSource;
class PdfPagesView;

// A top-level window that shows a PDF document: all pages in one scrolling
// column, fitted into the view or to its width, with a field to jump to a page.
// The file is read, laid out and drawn by helper processes (PdfPageSource),
// never on the GUI thread: the window answers while a file of a million pages
// loads, and closing it ends every helper.
class PdfViewerWindow : public QMainWindow
{
    Q_OBJECT

public:
    PdfViewerWindow();
    ~PdfViewerWindow() override;

    // Always true: a file that does not load shows why in place of its pages.
    bool openFile(const Path& file);

    Path filePath() const { return m_filePath; }
    PdfPageSource* source() const { return m_source; }
    PdfPagesView* view() const { return m_view; }

public slots:
    void fitInView();
    void fitToWidth();
    void goToPage();
    void updatePageNumber();
    void updateWindowTitle();
    void retranslate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Why the file shows no pages; empty while it loads and once it loaded.
    QString loadFailureText() const;
    void showLoadFailure(const QString& text);
    void takeStatus();

    Path m_filePath;
    PdfPageSource* m_source = nullptr;
    PdfPagesView* m_view = nullptr;
    LineLabel* m_pageLabel = nullptr;
    LineEdit* m_pageField = nullptr;
    LineLabel* m_pageCountLabel = nullptr;
    Action* m_fitInViewAction = nullptr;
    Action* m_fitToWidthAction = nullptr;
    MultilineLabel* m_failureLabel = nullptr;
};

}
