#include "gui/viewers/pdfviewerwindow.h"

#include "core/paths/path.h"
#include "core/services/command.h"
#include "core/services/commands.h"
#include "gui/foundation/action.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"

#include "commandrecorder.h"
#include "guitestmain.h"
#include "looktest.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPdfWriter>
#include <QPointer>
#include <QScrollBar>
#include <QToolBar>

#include <memory>

using OB::Path;
using OB::PdfViewerWindow;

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
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(48);
        painter.setFont(font);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(QRect(0, 0, 400, 200), Qt::AlignCenter, QStringLiteral("Page %1").arg(page));
        }
        painter.end();
        return Path::fromString(path, false);
    }

    // One empty page, locked with a user password that nobody knows.
    static QByteArray encryptedPdf()
    {
        const QList<QByteArray> objects{
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
            "<< /Filter /Standard /V 1 /R 2 /O <" + QByteArray(64, 'a') + "> /U <" + QByteArray(64, 'b')
                + "> /P -4 >>",
        };
        QByteArray pdf("%PDF-1.4\n");
        QList<qsizetype> offsets;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            offsets.append(pdf.size());
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
        }
        const qsizetype table = pdf.size();
        pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (qsizetype offset : offsets)
            pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        const QByteArray id = "<00112233445566778899aabbccddeeff>";
        pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Encrypt 4 0 R /ID ["
            + id + " " + id + "] >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
        return pdf;
    }

    std::unique_ptr<PdfViewerWindow> openWindow(const Path& file)
    {
        auto window = std::make_unique<PdfViewerWindow>();
        window->resize(500, 400);
        window->show();
        window->openFile(file);
        return window;
    }

    static OB::LineEdit* pageField(const PdfViewerWindow& window)
    {
        return window.findChild<OB::LineEdit*>();
    }

    static QString countLabel(const PdfViewerWindow& window)
    {
        for (const OB::LineLabel* label : window.findChildren<OB::LineLabel*>()) {
            if (label->text().startsWith(QLatin1Char('/')))
                return label->text();
        }
        return QString();
    }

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
        QCOMPARE(window->document()->pageCount(), 3);
        QCOMPARE(countLabel(*window), QStringLiteral("/ 3"));
        QCOMPARE(pageField(*window)->text(), QStringLiteral("1"));
        QCOMPARE(window->view()->pageMode(), QPdfView::PageMode::MultiPage);
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Ombrix - PDF viewer (experimental) - %1").arg(pdf.toFormattedPath()));
    }

    void fileThatDoesNotLoadSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged") << QByteArray("%PDF-1.4 nothing more")
                                 << QStringLiteral("This file is damaged or is not a PDF file. No page can be shown.");
        QTest::newRow("protected by a password")
            << encryptedPdf() << QStringLiteral("This PDF file is protected by a password. It cannot be shown.");
    }

    void fileThatDoesNotLoadSaysWhy()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QVERIFY(m_tree->makeFile("broken.pdf", content));
        auto window = openWindow(Path::fromString(m_tree->path("broken.pdf"), false));
        auto* failure = window->findChild<QLabel*>(QStringLiteral("loadFailure"));
        QVERIFY(failure);
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->text(), message);
        // No empty view with a count of no pages.
        QVERIFY(!window->view()->isVisible());
        QVERIFY(!pageField(*window)->isVisible());
        QCOMPARE(countLabel(*window), QStringLiteral("/ 0"));
        for (const OB::LineLabel* label : window->findChildren<OB::LineLabel*>())
            QVERIFY2(!label->isVisible() || !label->text().startsWith(QLatin1Char('/')), qPrintable(label->text()));
        QVERIFY(!action(*window, QStringLiteral("Fit to width"))->isEnabled());
    }

    void goesToTheTypedPage_data()
    {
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
        auto window = openWindow(makePdf(QStringLiteral("five.pdf"), 5));
        OB::LineEdit* field = pageField(*window);
        field->setFocus();
        field->setText(typed);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(window->view()->pageNavigator()->currentPage(), page);
        QCOMPARE(field->text(), QString::number(page + 1));
        QVERIFY(window->view()->hasFocus() || !window->isActiveWindow());
    }

    void scrollingUpdatesThePageField()
    {
        auto window = openWindow(makePdf(QStringLiteral("five.pdf"), 5));
        QScrollBar* bar = window->view()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(pageField(*window)->text(), QStringLiteral("5"));
    }

    void zoomModesAreAPair()
    {
        auto window = openWindow(makePdf(QStringLiteral("one.pdf"), 1));
        QAction* inView = action(*window, QStringLiteral("Fit in view"));
        QAction* toWidth = action(*window, QStringLiteral("Fit to width"));
        QVERIFY(inView && toWidth);
        QVERIFY(inView->isChecked() && !toWidth->isChecked());
        QCOMPARE(window->view()->zoomMode(), QPdfView::ZoomMode::FitInView);
        toWidth->trigger();
        QVERIFY(!inView->isChecked() && toWidth->isChecked());
        QCOMPARE(window->view()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
        toWidth->trigger();
        QVERIFY(!inView->isChecked() && toWidth->isChecked());
        inView->trigger();
        QVERIFY(inView->isChecked() && !toWidth->isChecked());
        QCOMPARE(window->view()->zoomMode(), QPdfView::ZoomMode::FitInView);
    }

    void userCommandKeysRunForTheShownFile()
    {
        const OB::Test::CommandRecorder recorder(QStringLiteral("pdf keys"));
        OB::Commands::append(recorder.command(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), QStringLiteral("Print it")));
        const Path pdf = makePdf(QStringLiteral("one.pdf"), 1);
        auto window = openWindow(pdf);
        // Another key is no command.
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(recorder.settlesAt(1));
        QCOMPARE(recorder.runs().value(0).item, pdf.toString());
        QCOMPARE(recorder.runs().value(0).folder, QFileInfo(pdf.parent().toString()).canonicalFilePath());
    }

    void escapeClosesTheWindow()
    {
        auto* window = new PdfViewerWindow();
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<PdfViewerWindow> guard(window);
        window->show();
        window->openFile(makePdf(QStringLiteral("one.pdf"), 1));
        QTest::keyClick(window->view(), Qt::Key_Escape);
        QTRY_VERIFY(guard.isNull());
    }

    void looksRight_data()
    {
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
        auto window = openWindow(file);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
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
