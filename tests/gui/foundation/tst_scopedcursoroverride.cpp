/*
 * Checks, through the application's real override cursor, that a ScopedCursorOverride pushes one
 * override at a time and takes back only its own. The cases read the top of the stack with
 * overrideShape() while a guard lives and after it ends, and expect what was there before to
 * return. The stack belongs to the whole application, so an override left by one case would show
 * in the next.
 */
#include "gui/foundation/scopedcursoroverride.h"

#include "guitestmain.h"

#include <QCursor>
#include <QGuiApplication>

#include <memory>

namespace {

// The shape on top of the override stack, or -1 without an override.
int overrideShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

}

class TestScopedCursorOverride : public OB::Test::GuiTest
{
    Q_OBJECT

protected:
    void cleanupFunction() override
    {
        // A failed QCOMPARE returns at once and in earlyReset() skips its restoreOverrideCursor(),
        // so this pops until no override is left.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

private slots:
    void setTwiceKeepsTheFirst()
    {
        {
            ScopedCursorOverride guard(Qt::WaitCursor);
            QCOMPARE(overrideShape(), int(Qt::WaitCursor));
            guard.set(Qt::CrossCursor);
            QCOMPARE(overrideShape(), int(Qt::WaitCursor));
        }
        QCOMPARE(overrideShape(), -1);
    }

    void nestedGuards()
    {
        // Held by pointer, so that the outer guard can be ended by hand before the last check.
        auto outer = std::make_unique<ScopedCursorOverride>(Qt::WaitCursor);
        {
            ScopedCursorOverride inner(Qt::BusyCursor);
            QCOMPARE(overrideShape(), int(Qt::BusyCursor));
        }
        QCOMPARE(overrideShape(), int(Qt::WaitCursor));
        outer.reset();
        QCOMPARE(overrideShape(), -1);
    }

    // After an early reset the destructor leaves an override of someone else.
    void earlyReset()
    {
        QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
        {
            ScopedCursorOverride guard(Qt::WaitCursor);
            guard.reset();
            QCOMPARE(overrideShape(), int(Qt::PointingHandCursor));
            // A second reset() has nothing of its own to pop and must not take the hand cursor
            // below.
            guard.reset();
            QCOMPARE(overrideShape(), int(Qt::PointingHandCursor));
        }
        QCOMPARE(overrideShape(), int(Qt::PointingHandCursor));
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(overrideShape(), -1);
    }

    void setAgainAfterReset()
    {
        {
            ScopedCursorOverride guard(Qt::WaitCursor);
            guard.reset();
            guard.set(Qt::CrossCursor);
            QCOMPARE(overrideShape(), int(Qt::CrossCursor));
        }
        QCOMPARE(overrideShape(), -1);
    }
};

OB_GUI_TEST_MAIN(TestScopedCursorOverride)

#include "tst_scopedcursoroverride.moc"
