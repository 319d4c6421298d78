/*
 * Builds a window that shows one PDF file and ties together a source that loads it, a view of its
 * pages and a row of controls. openFile() only starts the loading; a status the source tells
 * arrives in takeStatus(), which sets the page count or puts a message in place of the pages. The
 * page number runs both ways: goToPage() turns the typed text into a page for the view, and the
 * view's page changes come back into the field through updatePageNumber(). Closing or destroying
 * the window stops the source.
 */
#include "gui/viewers/pdfviewerwindow.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/services/commands.h"
#include "core/services/translator.h"
#include "gui/foundation/action.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pdfhelper.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/toolbar.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowstatepersistor.h"
#include "gui/operations/operations.h"
#include "gui/viewers/pdfpagesource.h"
#include "gui/viewers/pdfpagesview.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>

#include <limits>

namespace OB {

PdfViewerWindow::PdfViewerWindow()
{
    m_fitInViewAction = new Action(QStringLiteral("fit-in-view.svg"), this);
    m_fitInViewAction->setCheckable(true);
    m_fitToWidthAction = new Action(QStringLiteral("fit-to-width.svg"), this);
    m_fitToWidthAction->setCheckable(true);

    auto* toolBar = new ToolBar(this);
    toolBar->addAction(m_fitInViewAction);
    toolBar->addAction(m_fitToWidthAction);

    m_pageLabel = new LineLabel(this);
    m_pageField = new LineEdit(this);
    m_pageCountLabel = new LineLabel(this);
    connect(m_pageField, &QLineEdit::editingFinished, this, &PdfViewerWindow::goToPage);

    m_source = new PdfPageSource(this);
    m_view = new PdfPagesView(this);
    m_view->setSource(m_source);
    // Connected after setSource(): Qt runs slots in the order they were connected, and
    // takeStatus() reads the page count from the view, so a slot the view has on the same signal
    // must run first.
    connect(m_source, &PdfPageSource::statusChanged, this, &PdfViewerWindow::takeStatus);

    connect(m_fitInViewAction, &QAction::triggered, this, &PdfViewerWindow::fitInView);
    connect(m_fitToWidthAction, &QAction::triggered, this, &PdfViewerWindow::fitToWidth);
    connect(m_view, &PdfPagesView::currentPageChanged, this, &PdfViewerWindow::updatePageNumber);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(Spacing::small(), Spacing::small(), Spacing::small(), Spacing::small());
    layout->setSpacing(Spacing::small());
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(toolBar);
    topRow->addStretch();
    topRow->addWidget(m_pageLabel);
    topRow->addWidget(m_pageField);
    topRow->addWidget(m_pageCountLabel);
    layout->addLayout(topRow);
    layout->addWidget(m_view);
    m_failureLabel = new MultilineLabel(central);
    m_failureLabel->setObjectName(QStringLiteral("loadFailure"));
    m_failureLabel->setTextFormat(Qt::PlainText);
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->hide();
    layout->addWidget(m_failureLabel, 1);
    setCentralWidget(central);

    // Ctrl with the wheel zooms the pages, not the application's font.
    WidgetUtils::setWidgetHandlesZoom(m_view, true);
    m_view->setAttribute(Qt::WA_AcceptTouchEvents, false);

    WindowStatePersistor::watchGeometry(this, 0.5, 0.5);

    Translator::install(this, [this] {
        m_fitInViewAction->setText(tr("Fit in view"));
        m_fitToWidthAction->setText(tr("Fit to width"));
        m_pageLabel->setText(tr("Page"));
        // Worked out again from the state, so that a change of language during the loading keeps
        // the notice. A null path means that openFile() was not called yet.
        m_view->setNotice(m_source->status() == PdfPageSource::Status::Loading && !m_filePath.isNull()
                              ? tr("Reading the file...")
                              : QString());
        retranslate();
    });
    HelpManager::installContextHelpEventFilter(this, QStringLiteral("pdf_viewer"));
    EscapeKeyWindowCloser::install(this);

    fitInView();
    m_view->setFocus();
}

PdfViewerWindow::~PdfViewerWindow()
{
    // While the children go, the field loses the focus and finishes its editing
    // and the view tells its page: by then this window takes no calls.
    m_pageField->disconnect(this);
    m_view->disconnect(this);
    m_source->disconnect(this);
    m_source->stop();
}

bool PdfViewerWindow::openFile(const Path& file)
{
    m_filePath = file;
    // The labels and the notice are set before open(), which may tell a failure at once:
    // takeStatus() clears the notice, and setting it afterwards would bring it back.
    m_pageCountLabel->setText(QStringLiteral("/ 0"));
    m_view->setNotice(tr("Reading the file..."));
    updateWindowTitle();
    updatePageNumber();
    // What the file gives arrives later; a file that cannot be opened at all
    // is told at once.
    m_source->open(file);
    return true;
}

void PdfViewerWindow::takeStatus()
{
    m_view->setNotice(QString());
    m_pageCountLabel->setText(QStringLiteral("/ %1").arg(m_view->pageCount()));
    updatePageNumber();
    const QString failure = loadFailureText();
    if (!failure.isEmpty())
        showLoadFailure(failure);
}

QString PdfViewerWindow::loadFailureText() const
{
    // There is no default, so a compiler can warn of a status without a case. Damaged leaves the
    // switch for the last text.
    switch (m_source->status()) {
    case PdfPageSource::Status::Loading:
    case PdfPageSource::Status::Loaded:
    case PdfPageSource::Status::Stopped:
        return QString();
    case PdfPageSource::Status::Locked:
        return tr("This PDF file is protected by a password. It cannot be shown.");
    case PdfPageSource::Status::Unsupported:
        return tr("This PDF file is protected in a way that cannot be opened here.");
    case PdfPageSource::Status::Unreadable:
        return tr("The file cannot be read.");
    case PdfPageSource::Status::TooLong:
        return tr("This PDF file takes too long to open. No page can be shown.");
    case PdfPageSource::Status::TooManyPages:
        return tr("This PDF file has more than %1 pages. It cannot be shown.")
            .arg(QLocale().toString(PdfHelper::largestPageCount));
    case PdfPageSource::Status::Damaged:
        break;
    }
    return tr("This file is damaged or is not a PDF file. No page can be shown.");
}

void PdfViewerWindow::showLoadFailure(const QString& text)
{
    // In place of an empty view and a page count of 0.
    m_view->hide();
    for (QWidget* pageRow : std::initializer_list<QWidget*>{m_pageLabel, m_pageField, m_pageCountLabel})
        pageRow->hide();
    m_fitInViewAction->setEnabled(false);
    m_fitToWidthAction->setEnabled(false);
    m_failureLabel->setText(text);
    m_failureLabel->show();
}

void PdfViewerWindow::fitInView()
{
    // A click on a checked action unchecks it before triggered() comes, so the mark is set again
    // here. setChecked() does not emit triggered(), so the two methods do not call each other.
    m_fitInViewAction->setChecked(true);
    m_fitToWidthAction->setChecked(false);
    m_view->setZoomMode(PdfPagesView::ZoomMode::FitInView);
}

void PdfViewerWindow::fitToWidth()
{
    m_fitToWidthAction->setChecked(true);
    m_fitInViewAction->setChecked(false);
    m_view->setZoomMode(PdfPagesView::ZoomMode::FitToWidth);
}

void PdfViewerWindow::goToPage()
{
    bool ok = false;
    const qlonglong typed = m_pageField->text().toLongLong(&ok, 10);
    // Text that is no number, or one outside the range of int, counts as 0 and leads to the first
    // page. With 10 pages, "3" gives index 2, "50" gives 9, and "abc", "0" and "99999999999" give
    // 0. With no pages the index starts at -1 and is raised to 0.
    const qlonglong number = ok && typed >= std::numeric_limits<int>::min() && typed <= std::numeric_limits<int>::max()
                                 ? typed
                                 : 0;
    const int pageCount = m_view->pageCount();
    qlonglong index = number <= pageCount ? number - 1 : pageCount - 1;
    if (index < 0)
        index = 0;
    m_view->jumpToPage(int(index));
    // An entry such as "abc" on the first page changes no page, so the field is reset here without
    // waiting for the view's signal. This comes before the focus moves, because losing it may
    // finish the editing again and call this method once more.
    updatePageNumber();
    m_view->setFocus();
}

void PdfViewerWindow::updatePageNumber()
{
    m_pageField->setText(QString::number(m_view->currentPage() + 1));
}

void PdfViewerWindow::updateWindowTitle()
{
    // One arg() call replaces all four places in a single pass, so a path that contains "%1" or
    // "%4" comes out unchanged.
    setWindowTitle(QStringLiteral("%1 - %2 (%4) - %3")
                       .arg(QApplication::applicationName(), tr("PDF viewer"),
                            FileNameCodec::displayText(m_filePath.toFormattedPath()),
                            Texts::get(Texts::Id::Experimental)));
}

void PdfViewerWindow::retranslate()
{
    updateWindowTitle();
}

void PdfViewerWindow::keyPressEvent(QKeyEvent* event)
{
    const QKeySequence sequence(QKeyCombination(event->modifiers(), Qt::Key(event->key())));
    const Command command = Commands::findByShortcut(sequence);
    // The command works on the open file and its parent folder. Without a file, or for keys that
    // belong to no command, the base class gets the event.
    if (command.isValid() && !m_filePath.isNull()) {
        Operations::runCommand(m_filePath, m_filePath.parent(), command, this);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void PdfViewerWindow::closeEvent(QCloseEvent* event)
{
    // The base class goes first, because only afterwards is it known whether the close was
    // accepted; a window that stays open keeps its source running.
    QMainWindow::closeEvent(event);
    // Nothing is drawn for a window nobody sees, until it goes.
    if (event->isAccepted())
        m_source->stop();
}

}
