/*
 * Checks the form that sets where four toolbar buttons appear, from the preferences to the form
 * and back. Stored positions must show up as selected entries, and a choice must reach the
 * preference, the settings and the toolbarsChanged signal at once, with no confirming step. The
 * tests reach the combo boxes through rows(), which walks the form layout, and pair them by index
 * with the preferences from values(). The last test opens the whole dialog and grabs a picture of
 * it in several looks.
 */
#include "core/tasks/coreobjects.h"
#include "core/services/translator.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/operations.h"
#include "gui/operations/toolbarspreferences.h"

#include "guitestmain.h"
#include "looktest.h"

#include <QFormLayout>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>

using OB::ActionPositionComboBox;
using OB::Preferences;
using OB::ToolBarsPreferences;

namespace {

using Position = Preferences::ActionPosition;
using Value = OB::PreferencesValue<Position, int>;

// Every text of the editor's two classes, marked, as a catalogue of another language would give it.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator with no file loaded counts as empty, and installTranslator() sends no
    // LanguageChange event for an empty one, so the editor would never be told to rename its
    // texts.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // Wrapped in a QByteArray so that the comparisons below look at the characters, not at
        // pointers.
        const QByteArray name(context);
        if (name != "OB::ToolBarsPreferences" && name != "OB::ActionPositionComboBox")
            return QString();
        // "Do not show" becomes "Xx Do not show". For other classes the null string above means no
        // translation, so Qt goes on to other translators or the source text.
        return QStringLiteral("Xx ") + QString::fromUtf8(sourceText);
    }
};

// The form's rows: label text and combo box.
QList<QPair<QString, ActionPositionComboBox*>> rows(const ToolBarsPreferences& editor)
{
    QList<QPair<QString, ActionPositionComboBox*>> result;
    // Each row must have both a label and a field item, because itemAt() gives null for a missing
    // one. A widget of another type gives an empty text or a null box, which callers must check
    // before using the box.
    for (int row = 0; row < editor.layout()->rowCount(); ++row) {
        auto* label = qobject_cast<OB::FormLabel*>(editor.layout()->itemAt(row, QFormLayout::LabelRole)->widget());
        auto* box =
            qobject_cast<ActionPositionComboBox*>(editor.layout()->itemAt(row, QFormLayout::FieldRole)->widget());
        result.append({label ? label->text() : QString(), box});
    }
    return result;
}

QStringList entries(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

}

class TestToolBarsPreferences : public OB::Test::GuiTest
{
    Q_OBJECT

private:

    // The order must match the rows of the form and the key list in choiceIsStoredAtOnce_data(),
    // since one row number selects from all three.
    static QList<Value*> values()
    {
        return {&Preferences::changeLocationActionPosition, &Preferences::backwardAndForwardActionsPosition,
                &Preferences::goToParentActionPosition, &Preferences::bookmarkActionPosition};
    }

private slots:
    void rowsShowTheStoredPositions()
    {
        // Set before the editor is built, and to a value other than this preference's default of
        // 0, so index 2 can only come from the stored position.
        Preferences::goToParentActionPosition.setValue(Position::MainToolBar);
        ToolBarsPreferences editor(nullptr);
        const auto shown = rows(editor);
        QStringList labels;
        QList<int> selected;
        for (const auto& [label, box] : shown) {
            QVERIFY(box);
            labels.append(label);
            selected.append(box->currentIndex());
            QCOMPARE(entries(box), (QStringList{"Do not show", "In panel toolbar", "In main toolbar"}));
        }
        QCOMPARE(labels, (QStringList{"\"Change location\" button", "\"Go to next / previous location\" buttons",
                                      "\"Go to parent folder\" button", "\"Edit bookmark\" button"}));
        QCOMPARE(selected, (QList<int>{1, 1, 2, 1}));
        // Building the editor stores nothing.
        QVERIFY(!OB::CoreObjects::settings()->contains(Preferences::changeLocationActionPosition.key()));
    }

    // Gives twelve rows: for each of the four preferences, the two entries that are not its
    // default and then the default itself. For row 2, with default 0, these are entries 1 and 2,
    // expected in the settings as such, and entry 0, which must remove the key.
    void choiceIsStoredAtOnce_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");   // invalid: no key
        // Written out rather than taken from key(), so that a renamed key fails the test;
        // positions saved under the old name would no longer be found.
        const QStringList keys{"Preferences/ChangeLocationActionPosition",
                               "Preferences/BackwardAndForwardActionsPosition",
                               "Preferences/GoToParentActionPosition", "Preferences/BookmarkActionPosition"};
        const QList<int> defaults{1, 1, 0, 1};
        for (int row = 0; row < 4; ++row) {
            for (int choice = 0; choice < 3; ++choice) {
                if (choice == defaults.at(row))
                    continue;
                QTest::addRow("row %d, entry %d", row, choice) << row << choice << keys.at(row) << QVariant(choice);
            }
            QTest::addRow("row %d, back to the default", row) << row << defaults.at(row) << keys.at(row)
                                                              << QVariant();
        }
    }

    void choiceIsStoredAtOnce()
    {
        QFETCH(int, row);
        QFETCH(int, choice);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        Value* value = values().at(row);
        QCOMPARE(value->key(), key);
        // Start away from the choice, so that choosing it is a change.
        value->setValue(Position((choice + 1) % 3));
        ToolBarsPreferences editor(nullptr);
        // Created after the starting value is set, so that only the signal caused by the choice is
        // counted. The starting value is the next entry, wrapping round: choice 2 starts from 0.
        QSignalSpy toolbarsChanged(Preferences::instance(), &Preferences::toolbarsChanged);
        rows(editor).at(row).second->setCurrentIndex(choice);
        QCOMPARE(int(value->value()), choice);
        // A missing key also reads as 0, so this line cannot tell a removed key from a stored 0.
        // The contains() check that follows does.
        QCOMPARE(OB::CoreObjects::settings()->value(key).toInt(), stored.isValid() ? stored.toInt() : 0);
        QCOMPARE(OB::CoreObjects::settings()->contains(key), stored.isValid());
        QCOMPARE(toolbarsChanged.count(), 1);
    }

    void choosingTheSelectedEntryDoesNothing()
    {
        ToolBarsPreferences editor(nullptr);
        QSignalSpy toolbarsChanged(Preferences::instance(), &Preferences::toolbarsChanged);
        ActionPositionComboBox* box = rows(editor).first().second;
        box->setCurrentIndex(box->currentIndex());
        QCOMPARE(toolbarsChanged.count(), 0);
    }

    // Renaming the entries must neither move the selection nor count as a choice. Position 2 is
    // used because it is neither the first entry nor the default 1, so a selection reset to either
    // would show.
    void languageChangeRenamesWithoutChoosing()
    {
        Preferences::bookmarkActionPosition.setValue(Position::MainToolBar);
        ToolBarsPreferences editor(nullptr);
        QSignalSpy toolbarsChanged(Preferences::instance(), &Preferences::toolbarsChanged);
        MarkingTranslator catalogue;
        QCoreApplication::installTranslator(&catalogue);
        const auto marked = rows(editor);
        QCOMPARE(marked.last().first, QStringLiteral("Xx \"Edit bookmark\" button"));
        QCOMPARE(entries(marked.last().second),
                 (QStringList{"Xx Do not show", "Xx In panel toolbar", "Xx In main toolbar"}));
        QCOMPARE(marked.last().second->currentIndex(), 2);
        // Succeeds only if the translator was installed, and the source texts must then return. If
        // an earlier check fails, the QTranslator destructor removes the local catalogue instead.
        QVERIFY(QCoreApplication::removeTranslator(&catalogue));
        QCOMPARE(rows(editor).first().first, QStringLiteral("\"Change location\" button"));
        QCOMPARE(toolbarsChanged.count(), 0);
        QCOMPARE(Preferences::bookmarkActionPosition.value(), Position::MainToolBar);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        // Declared before the dialog so that it is destroyed after it. The unique_ptr then deletes
        // the dialog first, and an owner that is its parent has nothing left to delete twice.
        QWidget owner;
        std::unique_ptr<OB::Dialog> dialog(OB::Operations::showToolBarPreferences(&owner));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Toolbars"));
        QVERIFY(dialog->isHeightFixed());
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Delivers layout requests still waiting in the queue, for all objects, so that the grab
        // shows the final arrangement.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog->grab();
        // The grab must have the pixel ratio of the look, or the picture kept below would not show
        // the scale it is filed under.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("toolbarspreferences"), look));
        QCOMPARE(OB::Test::widgetsOutside(*dialog), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestToolBarsPreferences)

#include "tst_toolbarspreferences.moc"
