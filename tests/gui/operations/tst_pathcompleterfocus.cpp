/*
 * Checks on a shown window that the completion popup can open over a path edit without the edit
 * seeing a loss of focus, and that its height and picture follow the font and the pixel ratio. The
 * tests fill an edit with the path of the folder sub, wait for the popup and inspect it through
 * the edit's completer. The rows come from the folders made in initFunction, so the expected popup
 * height depends on that list. The main window is made before the tree and also released before
 * it.
 */
#include "gui/app/mainwindow.h"
#include "gui/operations/pathcompleter.h"
#include "gui/operations/pathlineedit.h"

#include "fakemainwindow.h"
#include "guitestmain.h"
#include "pathcompletiontesting.h"
#include "scaledchild.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QListView>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

using namespace OB;
using namespace OB::Test;

namespace {

// Counts the focus-out events that reach the edit itself.
class FocusEdit : public PathLineEdit
{
public:
    FocusEdit() : PathLineEdit(nullptr) {}
    int focusOuts = 0;

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        // The event still goes on to the base class, so the edit behaves as it would without the
        // counter.
        ++focusOuts;
        PathLineEdit::focusOutEvent(event);
    }
};

}

class TestPathCompleterFocus : public OB::Test::TreeGuiTest
{
    Q_OBJECT

protected:
    void initFunction() override
    {
        m_window = std::make_unique<MainWindow>();
        TreeGuiTest::initFunction();
        // These four folders are the child rows of the popup; adding or removing one changes the
        // row count used in scaledPopupWithLargeFont.
        for (const char* dir : {"sub/local", "sub/blob", "sub/clone", "sub/other"})
            QVERIFY(m_tree->makeDir(QString::fromUtf8(dir)));
        FakeMainWindow::setCurrentDir(dirPath(m_tree->root()));
    }

    void cleanupFunction() override
    {
        m_window.reset();
        TreeGuiTest::cleanupFunction();
    }

private slots:
    void popupTakingFocusIsSwallowed()
    {
        QWidget top;
        auto* layout = new QVBoxLayout(&top);
        auto* edit = new FocusEdit;
        auto* other = new PathLineEdit(nullptr);
        layout->addWidget(edit);
        layout->addWidget(other);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        // Focus is given only inside an active window, so the test waits for activation before it
        // sets the focus.
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());

        QTest::keyClicks(edit, m_tree->path(QStringLiteral("sub/")));
        PathCompleter* completer = edit->completer();
        QTRY_VERIFY(completer->popup()->isVisible());
        // The popup is visible by now, and still no focus-out event may have reached the edit.
        QCOMPARE(edit->focusOuts, 0);

        const QString path = qEnvironmentVariable("OB_GRAB_PATHCOMPLETER");
        if (!path.isEmpty())
            completer->popup()->grab().save(path);

        // Any other loss of focus closes the popup and reaches the edit.
        QTest::keyClick(completer->popup(), Qt::Key_Escape);
        QTRY_VERIFY(!completer->popup()->isVisible());
        // The spy starts after Escape has closed the popup, so it counts only what the move to the
        // other edit causes.
        QSignalSpy canceled(edit, &PathLineEdit::canceled);
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(other->hasFocus());
        // The counter is never set back, so 1 also proves that opening and closing the popup added
        // nothing.
        QCOMPARE(edit->focusOuts, 1);
        QCOMPARE(canceled.size(), 1);
    }

    // At twice the pixel ratio and with a large font the popup keeps one row
    // height per row, and the rows stay readable (set OB_GRAB_PATHCOMPLETER to look).
    void scaledPopupWithLargeFont()
    {
        OB_RUN_SCALED(2.0);
        QFont font = QApplication::font();
        font.setPointSize(20);
        QApplication::setFont(font);
        PathLineEdit edit(nullptr);
        // The application font is already the large one here, so the size hint gives an edit tall
        // enough for it.
        edit.resize(500, edit.sizeHint().height());
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setText(m_tree->path(QStringLiteral("sub/")));
        edit.showPopup();
        PathCompleter* completer = edit.completer();
        QTRY_VERIFY(completer->popup()->isVisible());
        // Five rows are expected: the folder sub itself, then local, blob, clone and other.
        QCOMPARE(completer->popup()->height(), completer->view()->sizeHintForRow(0) * 5 + 6);
        QVERIFY(completer->view()->sizeHintForRow(0) >= QFontMetrics(font).height());
        const QPixmap pixmap = completer->popup()->grab();
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        const QString path = qEnvironmentVariable("OB_GRAB_PATHCOMPLETER");
        // A name such as popup.png becomes popup-scaled.png, so this picture does not overwrite
        // the one from popupTakingFocusIsSwallowed, which reads the same variable.
        if (!path.isEmpty())
            pixmap.save(QString(path).replace(QLatin1String(".png"), QLatin1String("-scaled.png")));
    }

private:
    std::unique_ptr<MainWindow> m_window;
};

OB_GUI_DISPLAY_TEST_MAIN(TestPathCompleterFocus)
#include "tst_pathcompleterfocus.moc"
