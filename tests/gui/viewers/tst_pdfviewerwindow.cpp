/*
 * Drives the PDF viewer window from opening to closing with documents the tests write into a
 * temporary tree. Pages with text come from QPdfWriter; files whose page count, page size or
 * locking matters are put together by hand. Loading and drawing run in helper processes, so a
 * window just opened may still be loading, and the tests wait for its status, a label or a picture
 * before they compare. Some tests put a shell script in the helper's place, which writes down the
 * pages requested and draws in its own way. The helper program and the time limits are shared by
 * the whole process, so scope guards put them back for the next test.
 */
#include "gui/viewers/pdfviewerwindow.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/path.h"
#include "core/services/command.h"
#include "core/services/commands.h"
#include "gui/foundation/action.h"
#include "gui/foundation/imageutils.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/pdfhelper.h"
#include "gui/viewers/pdfpagesource.h"
#include "gui/viewers/pdfpagesview.h"

#include "archivertesthelpers.h"
#include "commandrecorder.h"
#include "guitestmain.h"
#include "looktest.h"
#include "processes.h"
#include "scopedenvironmentvariable.h"
#include "stallprobe.h"
#include "temptree.h"
#include "testfiles.h"
#include "treeguitest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolBar>

#include <memory>
#include <optional>

using OB::Path;
using OB::PdfPageSource;
using OB::PdfPagesView;
using OB::PdfViewerWindow;

namespace {

// A PDF file of the objects, numbered from 1 (the first the catalog), with
// its table of them and a trailer that adds `trailer` to its dictionary.
QByteArray pdfOf(const QList<QByteArray>& objects, const QByteArray& trailer = QByteArray())
{
    // The table at the end holds the byte position of the objects, so the file is built in one go
    // and positions are read off its growing size. The header is 9 bytes long, hence object 1
    // starts at offset 9.
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended: the table must point at the "N 0 obj" line, not
        // behind it.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    // The position of the table itself goes after "startxref", where a reader begins, so it is
    // kept before the table is appended.
    const qsizetype table = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list. With 3 objects it says "0 4".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // An entry must be 20 bytes long: ten digits padded with zeros, then ten more characters, the
    // blank before the newline included. Without that blank a reader that computes positions in
    // the table would miss.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The catalog is referred to as object 1, so a caller must put it first in the list. Its extra
    // entries land inside the dictionary, just before the closing brackets.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailer
           + ">>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

// A document of empty pages of one size, in points, written out by hand: a
// file of many thousand pages in a moment.
QByteArray plainPdf(int pages, const QSizeF& size)
{
    const QByteArray box = "[0 0 " + QByteArray::number(size.width()) + " " + QByteArray::number(size.height()) + "]";
    // Object 2, the page tree, stays an empty placeholder until the loop has collected the
    // references to the pages; it has to keep its place, since the pages name it as their parent.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray()};
    QByteArray kids;
    for (int page = 0; page < pages; ++page) {
        // Pages follow the catalog and the page tree, so page 0 is object 3 and the last of 20000
        // pages is object 20002.
        kids += QByteArray::number(page + 3) + " 0 R ";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    return pdfOf(objects);
}

}

// The test slots work on m_tree, the temporary tree of the base class, and on helpers that find
// the window's parts by type or text. A change to a label, an action text or an object name in the
// window therefore has to be followed here.
class TestPdfViewerWindow : public OB::Test::TreeGuiTest
{
    Q_OBJECT

protected:
    void initFunction() override
    {
        OB::Test::TreeGuiTest::initFunction();
    }

    void cleanupFunction() override
    {
        OB::Test::TreeGuiTest::cleanupFunction();
    }

private:
    // A document of `pages` pages, each saying its number.
    Path makePdf(const QString& name, int pages)
    {
        const QString path = m_tree->path(name);
        QPdfWriter writer(path);
        // At 72 dots per inch one painter unit is one point, so the text rectangle below is 400 by
        // 200 points. The resolution is set before the painter begins on the writer.
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(48);
        painter.setFont(font);
        for (int page = 1; page <= pages; ++page) {
            // The painter begins on a first page that is already there; a new page before page 1
            // would leave an empty one in front and make the count one too high.
            if (page > 1)
                writer.newPage();
            painter.drawText(QRect(0, 0, 400, 200), Qt::AlignCenter, QStringLiteral("Page %1").arg(page));
        }
        // Ending the painter completes the file, which must be whole before a caller opens it.
        painter.end();
        return Path::fromString(path, false);
    }

    // One empty page, locked with a user password that nobody knows.
    static QByteArray encryptedPdf()
    {
        // Object 4 is the encryption dictionary that the trailer points to. Its /O and /U entries
        // are 64 hex digits, that is 32 bytes, the length the standard handler expects; they are
        // filler and derived from no password.
        const QList<QByteArray> objects{
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
            "<< /Filter /Standard /V 1 /R 2 /O <" + QByteArray(64, 'a') + "> /U <" + QByteArray(64, 'b')
                + "> /P -4 >>",
        };
        // The standard encryption takes the file identifier into its key, so the trailer carries
        // one, given twice as the format wants a pair.
        const QByteArray id = "<00112233445566778899aabbccddeeff>";
        return pdfOf(objects, "/Encrypt 4 0 R /ID [" + id + " " + id + "] ");
    }

    // Returns as soon as openFile() does, perhaps with the load still running. A caller that needs
    // pages waits for them or uses loadedWindow().
    std::unique_ptr<PdfViewerWindow> openWindow(const Path& file)
    {
        auto window = std::make_unique<PdfViewerWindow>();
        window->resize(500, 400);
        window->show();
        window->openFile(file);
        return window;
    }

    // The window with the file's pages laid out.
    std::unique_ptr<PdfViewerWindow> loadedWindow(const Path& file)
    {
        auto window = openWindow(file);
        // Waits for the status to leave Loading, so a file that was refused ends the wait as well
        // and its message can be read. After a timeout there is only a warning; the caller's own
        // checks have to fail then.
        const bool settled = QTest::qWaitFor(
            [&window] { return window->source()->status() != PdfPageSource::Status::Loading; }, OB::Test::waitTimeoutMs);
        if (!settled)
            qWarning("the file did not load");
        return window;
    }

    // The name is given as bytes, since it may not be valid UTF-8, and decoded with the file name
    // codec to make the path. An empty path comes back when the file could not be made.
    Path rawFile(const QByteArray& name, const QByteArray& content) const
    {
        if (!m_tree->makeFileRaw(name, content))
            return Path();
        return Path::fromString(OB::FileNameCodec::decode(m_tree->rawPath(name)), false);
    }

    // The real helper for a layout; a page is drawn by `page` (shell, its
    // arguments in "$@"), after the arguments went to the file "pages".
    QString standInHelper(const QByteArray& page)
    {
        // The current helper's path is written into the script, so this must run before the script
        // is set as the helper. Done the other way round, the script would run itself for
        // "--layout" without end.
        const QString real = OB::ImageUtils::pdfPreviewProgram();
        const QString pages = m_tree->path(QStringLiteral("pages"));
        return OB::Test::writeScript(m_tree->path(QStringLiteral("stand-in-helper")),
                                     "if [ \"$1\" = --layout ]; then exec '" + real.toUtf8() + "' \"$@\"; fi\n"
                                     "echo \"$@\" >> '" + pages.toUtf8() + "'\n" + page + "\n");
    }

    // Reads back what the script noted: one request a line, its arguments split at blanks. The
    // newline at the end of the file gives an empty last piece, which is skipped.
    QList<QStringList> requestedPages() const
    {
        QList<QStringList> requests;
        for (const QByteArray& line : OB::Test::readFile(m_tree->path(QStringLiteral("pages"))).split('\n')) {
            if (!line.isEmpty())
                requests.append(QString::fromUtf8(line).split(QLatin1Char(' ')));
        }
        return requests;
    }

    static OB::LineEdit* pageField(const PdfViewerWindow& window)
    {
        // Takes the first line edit found in the window, so a second one added there could be
        // returned instead.
        return window.findChild<OB::LineEdit*>();
    }

    // Recognizes the label by its leading slash, as in "/ 3", and gives an empty string when there
    // is none. It does not ask whether the label is visible, so a hidden count is found too.
    static QString countLabel(const PdfViewerWindow& window)
    {
        for (const OB::LineLabel* label : window.findChildren<OB::LineLabel*>()) {
            if (label->text().startsWith(QLatin1Char('/')))
                return label->text();
        }
        return QString();
    }

    // Looks the action up by its exact text and returns null when none has it.
    static QAction* action(const PdfViewerWindow& window, const QString& text)
    {
        for (QAction* candidate : window.findChildren<OB::Action*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

private slots:
    void showsTheDocument()
    {
        const Path pdf = makePdf(QStringLiteral("three.pdf"), 3);
        auto window = openWindow(pdf);
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Ombrix - PDF viewer (experimental) - %1").arg(pdf.toFormattedPath()));
        // The load goes on after openFile() returned, so the count is waited for; the checks after
        // it rely on the pages being there.
        QTRY_COMPARE(countLabel(*window), QStringLiteral("/ 3"));
        QCOMPARE(window->view()->pageCount(), 3);
        QCOMPARE(pageField(*window)->text(), QStringLiteral("1"));
        // One below the other.
        PdfPagesView* view = window->view();
        QVERIFY(view->pageRect(1).top() > view->pageRect(0).bottom());
        QCOMPARE(view->pageRect(1).left(), view->pageRect(0).left());
        // The pictures of the pages in sight arrive from the helper.
        QTRY_VERIFY(!window->source()->picture(0).isNull());
        const QImage first = window->source()->picture(0);
        // A picture is measured in device pixels, the page rectangle in logical ones. At a ratio
        // of 2, a page of 100 by 150 needs a picture of 200 by 300 to look sharp.
        QCOMPARE(first.size(), view->pageRect(0).size() * view->devicePixelRatioF());
    }

    void fileThatDoesNotLoadSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("leaksReported");
        const QString damaged = QStringLiteral("This file is damaged or is not a PDF file. No page can be shown.");
        const QString locked = QStringLiteral("This PDF file is protected by a password. It cannot be shown.");
        QTest::newRow("damaged") << QByteArray("%PDF-1.4 nothing more") << damaged << false;
        QTest::newRow("protected by a password") << encryptedPdf() << locked << false;
        // What the PDF library keeps of a refused file is no failure of the
        // helper, whose leaks a sanitizer build reports at its end.
        QTest::newRow("protected by a password, leaks reported") << encryptedPdf() << locked << true;
        QTest::newRow("empty") << QByteArray() << damaged << false;
    }

    void fileThatDoesNotLoadSaysWhy()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(bool, leaksReported);
        // Set before the window starts its helper, which inherits the environment. The optional is
        // declared before the window, so the variable is put back only after the window is gone.
        std::optional<OB::Test::ScopedEnvironmentVariable> leaks;
        if (leaksReported)
            leaks.emplace("LSAN_OPTIONS", QStringLiteral("detect_leaks=1"));
        QVERIFY(m_tree->makeFile("broken.pdf", content));
        auto window = openWindow(Path::fromString(m_tree->path("broken.pdf"), false));
        auto* failure = window->findChild<QLabel*>(QStringLiteral("loadFailure"));
        QVERIFY(failure);
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(), message);
        // No empty view with a count of no pages.
        QVERIFY(!window->view()->isVisible());
        QVERIFY(!pageField(*window)->isVisible());
        // The text is there but must not be seen: countLabel() finds the hidden label as well, so
        // the loop below checks separately that no visible label begins with a slash.
        QCOMPARE(countLabel(*window), QStringLiteral("/ 0"));
        for (const OB::LineLabel* label : window->findChildren<OB::LineLabel*>())
            QVERIFY2(!label->isVisible() || !label->text().startsWith(QLatin1Char('/')), qPrintable(label->text()));
        QVERIFY(!action(*window, QStringLiteral("Fit to width"))->isEnabled());
    }

    void goesToTheTypedPage_data()
    {
        // Typed numbers count from 1 and pages from 0, so "2" means page 1. The document opens at
        // page 0, where text that is no usable number leaves it. A number past the end goes to the
        // last page, "9" of 5 giving page 4, but one too large for int counts as unusable and
        // gives page 0.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");
        QTest::newRow("second") << "2" << 1;
        QTest::newRow("last") << "5" << 4;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-3" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("beyond the count") << "9" << 4;
        QTest::newRow("beyond int") << "99999999999" << 0;
        QTest::newRow("blanks around") << " 3 " << 2;
    }

    void goesToTheTypedPage()
    {
        QFETCH(QString, typed);
        QFETCH(int, page);
        auto window = loadedWindow(makePdf(QStringLiteral("five.pdf"), 5));
        QCOMPARE(countLabel(*window), QStringLiteral("/ 5"));
        OB::LineEdit* field = pageField(*window);
        field->setFocus();
        field->setText(typed);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(window->view()->currentPage(), page);
        // The field is rewritten with the page really shown: after "9" it reads "5", after "abc"
        // it reads "1".
        QCOMPARE(field->text(), QString::number(page + 1));
        // Return hands the focus to the view. An inactive window has no focus widget to check,
        // which depends on the platform the test runs on, so that case passes.
        QVERIFY(window->view()->hasFocus() || !window->isActiveWindow());
    }

    void scrollingUpdatesThePageField()
    {
        auto window = loadedWindow(makePdf(QStringLiteral("five.pdf"), 5));
        QScrollBar* bar = window->view()->verticalScrollBar();
        // The scroll range exists only once the pages are laid out. With a maximum of 0 the next
        // step would scroll nowhere and the field would stay at 1.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(pageField(*window)->text(), QStringLiteral("5"));
    }

    void zoomModesAreAPair()
    {
        auto window = loadedWindow(makePdf(QStringLiteral("one.pdf"), 1));
        QAction* inView = action(*window, QStringLiteral("Fit in view"));
        QAction* toWidth = action(*window, QStringLiteral("Fit to width"));
        QVERIFY(inView && toWidth);
        QVERIFY(inView->isChecked() && !toWidth->isChecked());
        QCOMPARE(window->view()->zoomMode(), PdfPagesView::ZoomMode::FitInView);
        toWidth->trigger();
        QVERIFY(!inView->isChecked() && toWidth->isChecked());
        QCOMPARE(window->view()->zoomMode(), PdfPagesView::ZoomMode::FitToWidth);
        // Triggering the mode that is already on must not switch it off, as an ordinary checkable
        // action would; one of the two stays checked.
        toWidth->trigger();
        QVERIFY(!inView->isChecked() && toWidth->isChecked());
        inView->trigger();
        QVERIFY(inView->isChecked() && !toWidth->isChecked());
        QCOMPARE(window->view()->zoomMode(), PdfPagesView::ZoomMode::FitInView);
    }

    void userCommandKeysRunForTheShownFile()
    {
        const OB::Test::CommandRecorder recorder(QStringLiteral("pdf keys"));
        // The command is added before the window is made, and the window is not waited for: the
        // key has to work whether or not the pages are there yet.
        OB::Commands::append(recorder.command(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), QStringLiteral("Print it")));
        const Path pdf = makePdf(QStringLiteral("one.pdf"), 1);
        auto window = openWindow(pdf);
        // Another key is no command.
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(recorder.settlesAt(1));
        QCOMPARE(recorder.runs().value(0).item, pdf.toString());
        // The folder is compared in its canonical form, with symbolic links resolved, because the
        // temporary directory may be reached through one.
        QCOMPARE(recorder.runs().value(0).folder, QFileInfo(pdf.parent().toString()).canonicalFilePath());
    }

    void escapeClosesTheWindow()
    {
        // Made with new, as closing deletes the window through WA_DeleteOnClose; the QPointer
        // turns null when that has happened.
        auto* window = new PdfViewerWindow();
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<PdfViewerWindow> guard(window);
        window->show();
        window->openFile(makePdf(QStringLiteral("one.pdf"), 1));
        // The key goes to the view, not to the window itself, so it has to find its way up from
        // the child.
        QTest::keyClick(window->view(), Qt::Key_Escape);
        QTRY_VERIFY(guard.isNull());
    }

    // A received file of many tiny pages: its loading and layout take the
    // helper seconds, while the window keeps answering (its thread never
    // works for long between two turns of its event loop), within the time
    // limit or past it, and Escape closes it while it loads.
    void heavyFileLeavesTheWindowAnswering_data()
    {
        // A limit of 0 stands for the usual one; the scope guard of the test resets the limits
        // with the same value.
        QTest::addColumn<int>("loadLimitMs");
        QTest::addColumn<bool>("escapeWhileLoading");
        QTest::newRow("loads") << 0 << false;
        QTest::newRow("past the time limit") << 300 << false;
        QTest::newRow("escape while it loads") << 0 << true;
    }

    void heavyFileLeavesTheWindowAnswering()
    {
        QFETCH(int, loadLimitMs);
        QFETCH(bool, escapeWhileLoading);
        constexpr int pages = 20000;
        PdfPageSource::setTimeLimits(loadLimitMs, 0);
        const auto resetLimits = qScopeGuard([] { PdfPageSource::setTimeLimits(0, 0); });
        const Path file = rawFile("tiny pages.pdf", plainPdf(pages, QSizeF(20, 20)));
        auto* window = new PdfViewerWindow();
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<PdfViewerWindow> guard(window);
        window->resize(500, 400);
        window->show();
        // The window is on the screen before the probe starts, so the work of showing it for the
        // first time is not measured as a stall.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        OB::Test::StallProbe probe;
        probe.start();
        window->openFile(file);
        // Kept now, while the load has just begun: the window may be deleted before the processes
        // are checked.
        const QList<qint64> helpers = window->source()->helperProcessIds();
        if (escapeWhileLoading) {
            QCOMPARE(window->source()->status(), PdfPageSource::Status::Loading);
            QCOMPARE(helpers.size(), 1);
            QTest::keyClick(window->view(), Qt::Key_Escape);
            QTRY_VERIFY(guard.isNull());
            // No waiting here: by the time the window is gone its helper must have ended too.
            QVERIFY(OB::Test::processEnded(helpers.first()));
        } else if (loadLimitMs > 0) {
            auto* failure = window->findChild<QLabel*>(QStringLiteral("loadFailure"));
            QTRY_VERIFY(failure->isVisible());
            QCOMPARE(failure->text(), QStringLiteral("This PDF file takes too long to open. No page can be shown."));
        } else {
            // A generous 120 seconds, because only the helper's work is slow here; the window's
            // own turns are what the probe limits.
            QTRY_COMPARE_WITH_TIMEOUT(countLabel(*window), QStringLiteral("/ %1").arg(pages), 120000);
            OB::LineEdit* field = pageField(*window);
            field->setText(QString::number(pages));
            QTest::keyClick(field, Qt::Key_Return);
            // Jumps from the first page to the last, index 19999, whose picture must arrive though
            // the pages between were not shown.
            QCOMPARE(window->view()->currentPage(), pages - 1);
            QTRY_VERIFY(!window->source()->picture(pages - 1).isNull());
        }
        // Stopped before the window is closed below, so only in the Escape row does the measured
        // time include the closing.
        probe.stop();
        QVERIFY2(probe.longestBusyMs() < 100,
                 qPrintable(QStringLiteral("the window's thread worked %1 ms without a turn of its event loop")
                                .arg(probe.longestBusyMs())));
        // In the Escape row the window is already deleted and the guard null; the other rows close
        // it here and wait for the deletion.
        if (guard) {
            window->close();
            QTRY_VERIFY(guard.isNull());
        }
        for (qint64 helper : helpers)
            QVERIFY(OB::Test::processEnded(helper));
    }

    // The name's bytes open the file, not its look-alike: a name that is not
    // UTF-8 beside one that shows the same.
    void opensExactlyTheFileChosen()
    {
        // The bytes EF BF BD are the UTF-8 form of U+FFFD, the character commonly shown for an
        // invalid byte such as the FF in the other name. The files differ in page count, 1 against
        // 3, so the label tells which one was opened.
        const Path twin = rawFile("doc\xef\xbf\xbd.pdf", plainPdf(1, QSizeF(200, 300)));
        const Path chosen = rawFile("doc\xff.pdf", plainPdf(3, QSizeF(200, 300)));
        QVERIFY(chosen != twin);
        auto window = loadedWindow(chosen);
        QCOMPARE(countLabel(*window), QStringLiteral("/ 3"));
        auto other = loadedWindow(twin);
        QCOMPARE(countLabel(*other), QStringLiteral("/ 1"));
        // A FIFO under the name is never opened: nobody would write to it.
        QVERIFY(m_tree->makeFifo(QStringLiteral("pipe.pdf")));
        auto fifo = loadedWindow(Path::fromString(m_tree->path(QStringLiteral("pipe.pdf")), false));
        QCOMPARE(fifo->findChild<QLabel*>(QStringLiteral("loadFailure"))->text(),
                 QStringLiteral("The file cannot be read."));
    }

    // A page is drawn within the bounds of a helper: never larger than the
    // helper may draw, stopped past its time or when it writes more than its
    // picture; and the drawing ends when the window closes.
    void pagesAreDrawnWithinBounds_data()
    {
        // `drawing` is the shell line that stands for drawing a page, with "%1" for the real
        // helper's path. `shown` tells whether a picture is expected or a failed page.
        QTest::addColumn<QByteArray>("drawing");
        QTest::addColumn<QSizeF>("pageSize");
        QTest::addColumn<bool>("shown");
        // This page is 720 times as tall as wide: drawn whole at 400 pixels across it would be
        // 288000 pixels high, over 115 million pixels. The request has to ask for less and still
        // give a picture.
        QTest::newRow("a page too tall to draw whole")
            << QByteArray("exec '%1' \"$@\"") << QSizeF(20, 14400) << true;
        QTest::newRow("past the time limit")
            << QByteArray("exec sleep 30") << QSizeF(200, 300) << false;
        QTest::newRow("more than the picture")
            << QByteArray("exec cat /dev/zero") << QSizeF(200, 300) << false;
        QTest::newRow("broken") << QByteArray("exit 1") << QSizeF(200, 300) << false;
    }

    void pagesAreDrawnWithinBounds()
    {
        QFETCH(QByteArray, drawing);
        QFETCH(QSizeF, pageSize);
        QFETCH(bool, shown);
        // Short for the page that takes minutes; the real helper's page gets
        // all the time it may take.
        PdfPageSource::setTimeLimits(0, drawing.contains("sleep") ? 500 : 0);
        // Declared before the window, so it runs after the window is destroyed, and also when a
        // check leaves the function early.
        const auto resetProgram = qScopeGuard([] {
            OB::ImageUtils::setPdfPreviewProgram(QString());
            PdfPageSource::setTimeLimits(0, 0);
        });
        // The real path is read twice here, for "%1" and inside standInHelper(), both before the
        // next line replaces the program.
        const QString helper = standInHelper(drawing.replace("%1", OB::ImageUtils::pdfPreviewProgram().toUtf8()));
        OB::ImageUtils::setPdfPreviewProgram(helper);
        QVERIFY(m_tree->makeFile(QStringLiteral("one.pdf"), plainPdf(1, pageSize)));
        auto window = loadedWindow(Path::fromString(m_tree->path(QStringLiteral("one.pdf")), false));
        QCOMPARE(countLabel(*window), QStringLiteral("/ 1"));
        window->fitToWidth();
        PdfPageSource* source = window->source();
        // Waits for either outcome, so that a wrong one shows up in the comparisons below instead
        // of as a timeout.
        QTRY_VERIFY(!source->picture(0).isNull() || source->hasFailed(0));
        QCOMPARE(source->picture(0).isNull(), !shown);
        QCOMPARE(source->hasFailed(0), !shown);
        // The drawing process must be gone whichever way it ended: finished, stopped for its time
        // or its output, or failed by itself.
        QVERIFY(source->helperProcessIds().isEmpty());
        const QList<QStringList> requests = requestedPages();
        QVERIFY(!requests.isEmpty());
        for (const QStringList& request : requests) {
            QCOMPARE(request.value(0), QStringLiteral("--page"));
            QCOMPARE(request.value(1), QStringLiteral("0"));
            // The third and fourth arguments are the width and height in pixels. They are
            // multiplied as 64-bit numbers, which large sizes cannot overflow; a missing or
            // unreadable one counts as 0 and fails the check.
            const qint64 pixels = request.value(2).toLongLong() * request.value(3).toLongLong();
            QVERIFY2(pixels > 0 && pixels <= OB::PdfHelper::largestPagePixels, qPrintable(request.join(' ')));
        }
        QVERIFY(source->keptBytes() <= PdfPageSource::keptByteLimit);
        // A page that failed is not asked for again; one shown is drawn again
        // at its new size.
        window->fitInView();
        // repaint() paints at once instead of posting an event, so a request for the new size has
        // its process running when the next line looks.
        window->view()->viewport()->repaint();
        QCOMPARE(source->helperProcessIds().isEmpty(), !shown);
    }

    // Pictures of pages out of sight go: a long document read to its end
    // keeps a bounded number of them, the page shown among them.
    void keptPicturesAreBounded()
    {
        // A white picture of the size asked for, at once.
        const QString helper = standInHelper(
            "le() { printf \"\\\\$(printf %03o $(($1 & 255)))\\\\$(printf %03o $((($1 >> 8) & 255)))"
            "\\\\$(printf %03o $((($1 >> 16) & 255)))\\\\$(printf %03o $((($1 >> 24) & 255)))\"; }\n"
            "le $3; le $4; head -c $(($3 * $4 * 4)) /dev/zero | tr '\\000' '\\377'");
        // The script answers with the width and height, four bytes each and the lowest first, then
        // four bytes of 255 for a pixel. A width of 300 is sent as the bytes 44, 1, 0, 0, printed
        // through the octal escapes 054, 001, 000, 000.
        OB::ImageUtils::setPdfPreviewProgram(helper);
        const auto resetProgram = qScopeGuard([] { OB::ImageUtils::setPdfPreviewProgram(QString()); });
        constexpr int pages = 100;
        QVERIFY(m_tree->makeFile(QStringLiteral("long.pdf"), plainPdf(pages, QSizeF(200, 300))));
        auto window = loadedWindow(Path::fromString(m_tree->path(QStringLiteral("long.pdf")), false));
        QCOMPARE(countLabel(*window), QStringLiteral("/ %1").arg(pages));
        PdfPageSource* source = window->source();
        for (int page = 0; page < pages; ++page) {
            window->view()->jumpToPage(page);
            // Waits at each page for its picture; jumping on at once could leave pages undrawn,
            // and the limits below would be checked against too few pictures.
            QTRY_VERIFY(!source->picture(page).isNull());
            QCOMPARE(source->picture(page).pixel(0, 0), qRgb(255, 255, 255));
        }
        QVERIFY2(source->keptCount() <= PdfPageSource::keptCountLimit, qPrintable(QString::number(source->keptCount())));
        QVERIFY(source->keptBytes() <= PdfPageSource::keptByteLimit);
        QVERIFY(!source->picture(pages - 1).isNull());
    }

    void closingEndsTheDrawing()
    {
        const QString started = m_tree->path(QStringLiteral("started"));
        // The shell writes its own process id and then becomes the sleep through exec, which keeps
        // the id. The number in the file is thus the process that draws.
        const QString helper = standInHelper("echo $$ > '" + started.toUtf8() + "'\nexec sleep 30");
        OB::ImageUtils::setPdfPreviewProgram(helper);
        const auto resetProgram = qScopeGuard([] { OB::ImageUtils::setPdfPreviewProgram(QString()); });
        QVERIFY(m_tree->makeFile(QStringLiteral("one.pdf"), plainPdf(1, QSizeF(200, 300))));
        auto* window = new PdfViewerWindow();
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<PdfViewerWindow> guard(window);
        window->resize(500, 400);
        window->show();
        window->openFile(Path::fromString(m_tree->path(QStringLiteral("one.pdf")), false));
        QTRY_VERIFY(!OB::Test::readFile(started).isEmpty());
        const qint64 pid = OB::Test::readFile(started).trimmed().toLongLong();
        QVERIFY(pid > 0);
        // Alive before the window closes; otherwise the check after close() would prove nothing.
        QVERIFY(!OB::Test::processEnded(pid));
        window->close();
        // At once, not when the window goes.
        QVERIFY(OB::Test::processEnded(pid));
        QTRY_VERIFY(guard.isNull());
    }

    void looksRight_data()
    {
        // The columns of the look come first and `locked` last, in the order in which newLookRow()
        // and the value after it fill a row.
        OB::Test::addLookColumns();
        QTest::addColumn<bool>("locked");
        for (const OB::Test::Look& look : {OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}) {
            OB::Test::newLookRow(QStringLiteral("pages, %1").arg(QLatin1String(look.tag)), look) << false;
            OB::Test::newLookRow(QStringLiteral("locked, %1").arg(QLatin1String(look.tag)), look) << true;
        }
    }

    void looksRight()
    {
        QFETCH(bool, locked);
        OB_TAKE_LOOK();
        Path file = makePdf(QStringLiteral("three.pdf"), 3);
        if (locked) {
            QVERIFY(m_tree->makeFile("locked.pdf", encryptedPdf()));
            file = Path::fromString(m_tree->path("locked.pdf"), false);
        }
        auto window = loadedWindow(file);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Waits until no helper runs as well, so that the grab does not catch a page in sight
        // still without its picture.
        if (!locked)
            QTRY_VERIFY(!window->source()->picture(0).isNull() && window->source()->helperProcessIds().isEmpty());
        // Layout changes wait as posted events; they are delivered now so that the grab shows the
        // widgets at their final places.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = window->grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("pdfviewerwindow-%1").arg(locked ? "locked" : "pages"),
                                   look));
        QCOMPARE(OB::Test::widgetsOutside(*window), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestPdfViewerWindow)

#include "tst_pdfviewerwindow.moc"
