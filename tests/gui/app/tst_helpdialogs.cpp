/*
 * Drives the introduction and about dialogs with page calls, wheel turns and keys, and reads the
 * outcome back from their labels and buttons. The helpers find a button by its text and a page by
 * its heading, so the tests depend on the wording the user sees. The about tests replace the
 * archiver with a fake program before the dialog is made, then wait for its answer to arrive in
 * the text. The last test grabs pictures of both dialogs in several looks and measures their
 * buttons.
 */
#include "core/tasks/archives/sevenziparchiver.h"
#include "gui/app/aboutdialog.h"
#include "gui/app/introductiondialog.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"

#include "fakeprogram.h"
#include "guitestmain.h"
#include "looktest.h"
#include "scopedenvironmentvariable.h"
#include "servicestandin.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QWheelEvent>

using OB::AboutDialog;
using OB::IntroductionDialog;
using OB::PushButton;

namespace {

// Compares the exact text, so a changed caption gives null. Hidden buttons are found too, which
// introductionPages needs: it fetches all three before the page that shows Close is reached.
PushButton* button(QWidget* dialog, const QString& text)
{
    for (PushButton* candidate : dialog->findChildren<PushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// A page is either a MultilineLabel itself or a widget that contains one; the cast tries the first
// and findChild the second. The heading is what stands between the h3 tags: start lies four
// characters, the length of the opening tag, past the place where that tag begins. It needs a page
// that has both label and heading.
QString pageHeading(IntroductionDialog& dialog)
{
    QWidget* page = dialog.findChild<QStackedWidget*>()->currentWidget();
    auto* label = qobject_cast<OB::MultilineLabel*>(page);
    if (!label)
        label = page->findChild<OB::MultilineLabel*>();
    const QString text = label->text();
    const qsizetype start = text.indexOf(QLatin1String("<h3>")) + 4;
    return text.mid(start, text.indexOf(QLatin1String("</h3>")) - start);
}

// Delivers the event straight to the widget and returns once it is handled. A delta of 120 is one
// notch of an ordinary wheel; positive values turn away from the user.
void wheel(QWidget* widget, int delta)
{
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

}

class TestHelpDialogs : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    // The first run has one page more, so the totals in the window title are five and four.
    void introductionPages_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<QStringList>("headings");
        const QStringList common{"Overview", "Easy navigation and filtering", "Two panels and folder tabs", "Let's start"};
        QTest::newRow("first run") << true << (QStringList{"Welcome to Ombrix"} + common);
        QTest::newRow("from the menu") << false << common;
    }

    void introductionPages()
    {
        QFETCH(bool, firstRun);
        QFETCH(QStringList, headings);
        IntroductionDialog dialog(firstRun, nullptr);
        dialog.show();
        PushButton* previous = button(&dialog, QStringLiteral("Previous"));
        PushButton* next = button(&dialog, QStringLiteral("Next"));
        PushButton* close = button(&dialog, QStringLiteral("Close"));
        QVERIFY(previous && next && close);
        const int count = int(headings.size());
        // Each turn checks one page and then steps on. The step after the last page already tries
        // to go past the end, which the check behind the loop relies on.
        for (int page = 0; page < count; ++page) {
            QCOMPARE(pageHeading(dialog), headings.at(page));
            // Only what this program is: a Linux program with one row of
            // folder tabs for both panels.
            const auto* label = qobject_cast<const QLabel*>(dialog.findChild<QStackedWidget*>()->currentWidget());
            const QString text = label ? label->text() : QString();
            QVERIFY2(!text.contains(QLatin1String("Windows")) && !text.contains(QLatin1String("Each panel")),
                     qPrintable(text));
            QCOMPARE(dialog.windowTitle(),
                     QStringLiteral("Ombrix - Introduction - Page %1 of %2").arg(page + 1).arg(count));
            const bool last = page == count - 1;
            QCOMPARE(previous->isVisible(), page > 0);
            QCOMPARE(previous->isEnabled(), page > 0);
            QCOMPARE(next->isVisible(), !last);
            QCOMPARE(next->isEnabled(), !last);
            QCOMPARE(close->isVisible(), last);
            QCOMPARE(close->isEnabled(), last);
            // Next is hidden on the last page, so the focus has to be on Close there.
            QCOMPARE(dialog.focusWidget(), last ? close : next);
            dialog.goToNextPage();
        }
        // Past the end and before the start nothing moves.
        QCOMPARE(pageHeading(dialog), headings.last());
        dialog.goToPage(0);
        dialog.goToPreviousPage();
        QCOMPARE(pageHeading(dialog), headings.first());
        // Widths must agree for hidden buttons too: on this first page only Next is visible.
        QCOMPARE(previous->width(), next->width());
        QCOMPARE(next->width(), close->width());
    }

    // The direction counts, not the amount. On the first page 120 finds nothing before it; -1200,
    // ten notches, moves on by one page; 0 moves nothing; and 15, an eighth of a notch, is enough
    // to go back.
    void introductionWheelMovesOnePage()
    {
        IntroductionDialog dialog(false, nullptr);
        wheel(&dialog, 120);
        QCOMPARE(pageHeading(dialog), QStringLiteral("Overview"));
        wheel(&dialog, -1200);
        QCOMPARE(pageHeading(dialog), QStringLiteral("Easy navigation and filtering"));
        wheel(&dialog, 0);
        QCOMPARE(pageHeading(dialog), QStringLiteral("Easy navigation and filtering"));
        wheel(&dialog, 15);
        QCOMPARE(pageHeading(dialog), QStringLiteral("Overview"));
    }

    void introductionPageKeys()
    {
        IntroductionDialog dialog(false, nullptr);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Five presses on four pages: three reach the last one and two more must stay there.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(&dialog, Qt::Key_PageDown);
            // Waits until Next is no longer held down, so that each key meets a button that is
            // ready for it.
            QTRY_VERIFY(!button(&dialog, QStringLiteral("Next"))->isDown());
        }
        QCOMPARE(pageHeading(dialog), QStringLiteral("Let's start"));
        QTest::keyClick(&dialog, Qt::Key_PageUp);
        QTRY_COMPARE(pageHeading(dialog), QStringLiteral("Two panels and folder tabs"));
    }

    void introductionSetupPage()
    {
        IntroductionDialog dialog(true, nullptr);
        // Index 0 is the setup page only because the dialog is made for a first run.
        QWidget* page = dialog.findChild<QStackedWidget*>()->widget(0);
        QStringList labels;
        // Running text in multiline labels and labels without text are passed over, which leaves
        // the captions of the settings.
        for (QLabel* label : page->findChildren<QLabel*>())
            if (!qobject_cast<OB::MultilineLabel*>(label) && !label->text().isEmpty())
                labels.append(label->text());
        QVERIFY(labels.contains(QStringLiteral("Language")));
        QVERIFY(labels.contains(QStringLiteral("Color theme")));
        QVERIFY(labels.contains(QStringLiteral("Zoom")));
    }

    void aboutText_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("archiver"); // the fake's output; empty: no archiver at all
        QTest::addColumn<QString>("archiverText");
        // The version stands on the second line, after an empty one. The dialog is expected to
        // show what precedes the first colon, here 7-Zip (test) 99.01.
        const QString output = QStringLiteral("\n7-Zip (test) 99.01 : Copyright (c) 1999-2030 Somebody : 2030-01-01\n\n"
                                              "Usage: 7z <command> [<switches>...]\n");
        QTest::newRow("no service") << false << output << ">7-Zip (test) 99.01</a> archiver.";
        QTest::newRow("service") << true << output << ">7-Zip (test) 99.01</a> archiver.";
        QTest::newRow("no archiver") << false << "" << "The archiver /nonexistent/7z cannot be started.";
    }

    // The versions in use, as the toolkit and the archiver tell them.
    void aboutText()
    {
        QFETCH(bool, service);
        QFETCH(QString, archiver);
        QFETCH(QString, archiverText);
        if (service)
            OB_SKIP_WITHOUT_SERVICE_STAND_IN();
        OB::Test::ScopedEnvironmentVariable home("OMBRIX_TEST_HOME_PAGE_URL",
                                                 service ? QStringLiteral("https://ombrix.example.org") : QString());
        OB::Test::FakeProgram fake(QStringLiteral("7z-about"), archiver.toUtf8());
        // Has to come before the dialog is made, as that is what asks the archiver for its
        // version.
        OB::SevenZipArchiver::setDefaultProgram(archiver.isEmpty() ? QStringLiteral("/nonexistent/7z") : fake.path());
        // The program is a setting of the whole process, so it is reset even when a failed check
        // leaves the test early.
        const auto restore = qScopeGuard([] { OB::SevenZipArchiver::setDefaultProgram(QString()); });
        AboutDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About Ombrix"));
        // Reads the label anew at each use, because the text changes once the archiver has
        // answered.
        const auto text = [&dialog] { return dialog.findChild<OB::MultilineLabel*>()->text(); };
        QTRY_VERIFY2(text().endsWith(archiverText), qPrintable(text()));
        QVERIFY(text().startsWith(QStringLiteral("<h3>Ombrix %1</h3><h4>The best file manager at your service</h4>")
                                      .arg(QCoreApplication::applicationVersion())));
        // qVersion names the Qt library that is loaded, which can differ from the one the program
        // was built with.
        QVERIFY2(text().contains(QStringLiteral(">Qt</a> %1 (").arg(QString::fromLatin1(qVersion()))), qPrintable(text()));
        QVERIFY(text().contains(QStringLiteral(">LGPL v3.0</a> license.")));
        QCOMPARE(text().contains(QStringLiteral("<a href='https://ombrix.example.org'>")), service);
        PushButton* close = button(&dialog, QStringLiteral("Close"));
        QVERIFY(close && close->isDefault());
        // Fixed at its size, also after the archiver's answer.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.size(), dialog.sizeHint());
    }

    void aboutEnterCloses()
    {
        // Made on the heap because WA_DeleteOnClose lets the dialog delete itself. The deletion
        // waits for the event loop, so the guarded pointer becomes null only some time after the
        // key.
        auto* dialog = new AboutDialog(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<AboutDialog> guarded(dialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(!guarded);
        // The static instance must not go on pointing to the deleted dialog.
        QVERIFY(!AboutDialog::instance());
    }

    void looksRight_data()
    {
        OB::Test::addLookColumns();
        QTest::addColumn<QString>("window");
        // Three looks of four windows each make twelve rows.
        for (const OB::Test::Look& look : {OB::Test::plainLook, OB::Test::scaledLook, OB::Test::twentyPointLook}) {
            for (const char* window : {"introduction", "setup", "folder tabs page", "about"})
                OB::Test::newLookRow(QStringLiteral("%1, %2").arg(window, look.tag), look) << QString(window);
        }
    }

    void looksRight()
    {
        // Supplies look, which keepGrab takes below.
        OB_TAKE_LOOK();
        QFETCH(QString, window);
        // Only the setup window asks for the first-run form; the other two introduction windows
        // open without the setup page.
        std::unique_ptr<QDialog> dialog;
        if (window == QLatin1String("about"))
            dialog = std::make_unique<AboutDialog>(nullptr);
        else
            dialog = std::make_unique<IntroductionDialog>(window == QLatin1String("setup"), nullptr);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        if (auto* introduction = qobject_cast<IntroductionDialog*>(dialog.get())) {
            if (window == QLatin1String("folder tabs page")) {
                // Goes by the heading, so pages may be added before this one. The page must exist:
                // at the last page goToNextPage stays where it is, and the loop would not end.
                while (pageHeading(*introduction) != QLatin1String("Two panels and folder tabs"))
                    introduction->goToNextPage();
            }
            introduction->resize(introduction->sizeHint());
        } else {
            // With the archiver's own version line, which comes a moment later.
            QTRY_VERIFY(!dialog->findChild<OB::MultilineLabel*>()->text().contains(QLatin1String(">7-zip</a>")));
        }
        const QPixmap picture = dialog->grab();
        QVERIFY(OB::Test::keepGrab(picture, window, look));
        // Every button whole inside the window and wide enough for its text.
        const QFontMetrics metrics(dialog->font());
        for (PushButton* button : dialog->findChildren<PushButton*>()) {
            if (!button->isVisible())
                continue;
            // A button's position is relative to its parent, which may be a nested widget; mapTo
            // turns it into the dialog's coordinates, where it can be compared with the dialog's
            // rectangle.
            const QRect area(button->mapTo(dialog.get(), QPoint()), button->size());
            QVERIFY2(dialog->rect().contains(area), qPrintable(button->text()));
            QVERIFY(button->width() >= metrics.horizontalAdvance(button->text()));
        }
    }
};

OB_GUI_TEST_MAIN(TestHelpDialogs)

#include "tst_helpdialogs.moc"
