/*
 * Checks that loading the preferences without the widget style logs exactly one critical message,
 * leaves the application's style and palette as they were and still ends with the default font.
 */
#include "gui/foundation/preferences.h"

#include "guitestmain.h"
#include "messagelog.h"
#include "preferencestesting.h"

#include <QApplication>
#include <QStyle>

using OB::Preferences;
using OB::Test::MessageLog;

// A program into which the widget style is not built.
class WithoutStyleTest : public OB::Test::PreferencesTest
{
    Q_OBJECT

private slots:
    void loadKeepsStyleAndPalette()
    {
        QPalette palette = QApplication::palette();
        // A colour no usual palette has, so that a palette replaced during the load would show in
        // the comparison.
        palette.setColor(QPalette::Window, QColor(1, 2, 3));
        QApplication::setPalette(palette);
        const QString styleName = QApplication::style()->name();
        QStringList critical;
        {
            MessageLog log;
            loadPreferences();
            // Copied out here because the log ends with this scope.
            critical = log.messages(QtCriticalMsg);
        }
        QCOMPARE(critical, QStringList({"Error: loading of style \"phantommodern\" failed"}));
        QCOMPARE(QApplication::style()->name(), styleName);
        QCOMPARE(QApplication::palette(), palette);
        // The program goes on.
        QCOMPARE(QApplication::font(), Preferences::defaultFont());
    }
};

OB_GUI_TEST_MAIN_WITHOUT_STYLE(WithoutStyleTest)

#include "tst_withoutstyle.moc"
