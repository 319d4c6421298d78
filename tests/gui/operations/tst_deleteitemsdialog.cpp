/*
 * Checks the question asked before items go to the Trash or are permanently deleted: its wording,
 * icon, information form, remembered width and look. initFunction builds a small tree and installs
 * a translator for the item count, and cleanupFunction undoes both. The tests turn names from that
 * tree into paths, build the dialog from them and read its child widgets back through the label
 * and form helpers. Expected form rows come from a second widget built from the same items, not
 * from a fixed list.
 */
#include "core/paths/filesystem.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/iconlabel.h"
#include "gui/operations/basetaskdialog.h"
#include "gui/operations/deleteitemsdialog.h"
#include "gui/tasks/iteminfowidget.h"

#include "guitestmain.h"
#include "looktest.h"
#include "temptree.h"

#include <QFormLayout>
#include <QLabel>
#include <QSettings>
#include <QTranslator>

using OB::DeleteItemsDialog;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::Paths;

namespace {

// The English plural forms of the dialog's count.
class PluralTranslator : public QTranslator
{
public:
    // A null string tells Qt that this translator has no entry, so the search goes on and at last
    // falls back to the source text. Qt puts the number in for %n afterwards: n = 3 picks "%n
    // items", which becomes "3 items".
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "OB::DeleteItemsDialog") == 0 && qstrcmp(source, "%n item(s)") == 0
            && qstrcmp(disambiguation, "4th declination") == 0)
            return n == 1 ? QStringLiteral("%n item") : QStringLiteral("%n items");
        return QString();
    }
    // The base class calls itself empty until a file is loaded. The texts here live in code, so it
    // has to be said that there are some.
    bool isEmpty() const override { return false; }
};

// The texts of every label the dialog shows, the question first.
QStringList labelTexts(const QWidget& dialog)
{
    // findChildren searches the whole widget tree, so labels inside the information form are
    // included; those without text are left out.
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

// The row titles of an information form, which tell its kind apart.
QStringList formTitles(const OB::ItemInfoWidget* info)
{
    // A missing widget or a missing form gives an empty list, and rows without a label of their
    // own are skipped.
    QStringList titles;
    const auto* form = info ? info->findChild<QFormLayout*>() : nullptr;
    for (int row = 0; form && row < form->rowCount(); ++row) {
        const QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
        if (const auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr)
            titles.append(label->text());
    }
    return titles;
}

QStringList formTitles(const QWidget& dialog)
{
    return formTitles(dialog.findChild<OB::ItemInfoWidget*>());
}

}

class TestDeleteItemsDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_dir;
    std::unique_ptr<PluralTranslator> m_plural;

    Path pathOf(const QString& name) const
    {
        // The caller gives no file or folder flag, as the lists mix both, such as a.txt and d.
        return OB::FileSystem::getPathInfoFromStr(m_dir->path(name)).path;
    }
    Paths pathsOf(const QStringList& names) const
    {
        Paths paths;
        for (const QString& name : names)
            paths.append(pathOf(name));
        return paths;
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        QVERIFY(m_dir->makeFile("a.txt", "a"));
        QVERIFY(m_dir->makeFile("b.txt", "b"));
        // Making the inner file makes d as well, a folder that is not empty.
        QVERIFY(m_dir->makeFile("d/inner.txt", "i"));
        m_plural = std::make_unique<PluralTranslator>();
        // The application keeps only the pointer; m_plural stays the owner.
        QCoreApplication::installTranslator(m_plural.get());
    }

    void cleanupFunction() override
    {
        // The translator is uninstalled while it still exists, and only then destroyed.
        QCoreApplication::removeTranslator(m_plural.get());
        m_plural.reset();
        m_dir.reset();
    }

private slots:
    void asksAboutWhatIsAffected_data()
    {
        QTest::addColumn<bool>("toTrash");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("question");
        // Stored as an int because QFETCH has to name exactly the type of its column.
        QTest::addColumn<int>("icon");
        QTest::newRow("one to trash") << true << QStringList{"a.txt"} << "Move item to Trash" << "Move 1 item to Trash?"
                                      << int(QStyle::SP_MessageBoxQuestion);
        // Only the chosen items count: a.txt, b.txt and d make 3, and the file inside d adds
        // nothing.
        QTest::newRow("three to trash") << true << QStringList{"a.txt", "b.txt", "d"} << "Move items to Trash"
                                        << "Move 3 items to Trash?" << int(QStyle::SP_MessageBoxQuestion);
        QTest::newRow("one deleted") << false << QStringList{"d"} << "Delete item" << "Permanently delete 1 item?"
                                     << int(QStyle::SP_MessageBoxWarning);
        QTest::newRow("three deleted") << false << QStringList{"a.txt", "b.txt", "d"} << "Delete items"
                                       << "Permanently delete 3 items?" << int(QStyle::SP_MessageBoxWarning);
    }

    void asksAboutWhatIsAffected()
    {
        QFETCH(bool, toTrash);
        QFETCH(QStringList, items);
        QFETCH(QString, title);
        QFETCH(QString, question);
        QFETCH(int, icon);

        const Paths paths = pathsOf(items);
        DeleteItemsDialog dialog(toTrash, paths, nullptr);
        QCOMPARE(dialog.windowTitle(), title);
        QVERIFY(labelTexts(dialog).contains(question));
        QCOMPARE(int(dialog.findChild<OB::IconLabel*>()->standardPixmap()), icon);

        // One item gets its full form, as the item constructor gives it; several the summary.
        if (paths.size() == 1) {
            const DeleteItemsDialog single(toTrash, OB::FileSystem::getPathInfo(paths.first()), nullptr);
            QCOMPARE(single.windowTitle(), title);
            QCOMPARE(formTitles(dialog), formTitles(single));
            QVERIFY(labelTexts(single).contains(question));
        } else {
            PathInfos infos;
            for (const Path& path : paths)
                infos.append(OB::FileSystem::getPathInfo(path));
            const OB::ItemInfoWidget summary(infos, nullptr);
            QCOMPARE(formTitles(dialog), formTitles(&summary));
        }
        // Two empty lists would compare equal above, so this makes sure that there were rows to
        // compare.
        QVERIFY(!formTitles(dialog).isEmpty());
    }

    void remembersItsOwnWidth()
    {
        int chosen = 0;
        {
            DeleteItemsDialog dialog(true, pathsOf({"a.txt"}), nullptr);
            dialog.show();
            // The added 77 pixels set the width apart from the one the dialog opens with: 400
            // would become 477.
            chosen = dialog.width() + 77;
            dialog.resize(chosen, dialog.height());
        }
        // The inner block has destroyed the dialog, so its size must be stored by now, under its
        // own class name and not under the base class's, which other dialogs could pick up.
        QVERIFY(OB::CoreObjects::settings()->contains(QStringLiteral("OB::DeleteItemsDialog/Size")));
        QVERIFY(!OB::CoreObjects::settings()->contains(QStringLiteral("OB::BaseDialog/Size")));
        // Built with the other mode and another number of items: the width belongs to the class,
        // not to what is asked.
        const DeleteItemsDialog next(false, pathsOf({"a.txt", "b.txt"}), nullptr);
        QCOMPARE(next.width(), chosen);
        const OB::BaseTaskDialog task(QStringLiteral("copy_to"), nullptr);
        QVERIFY(task.width() != chosen);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        // The first round moves one folder to the Trash, the second permanently deletes three
        // items, so both modes and both kinds of form are seen.
        for (const bool several : {false, true}) {
            DeleteItemsDialog dialog(!several, pathsOf(several ? QStringList{"a.txt", "b.txt", "d"}
                                                               : QStringList{"d"}),
                                     nullptr);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // Pending layout requests are handled now, so that the picture and the measurements
            // below show the final geometry.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QPixmap picture = dialog.grab();
            QCOMPARE(picture.devicePixelRatio(), look.scale);
            QVERIFY(OB::Test::keepGrab(picture, several ? QStringLiteral("deleteitemsdialog-several")
                                                        : QStringLiteral("deleteitemsdialog-one"),
                                       look));
            // Every label inside the window and tall enough for its text.
            const QFontMetrics metrics(dialog.font());
            for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                if (!label->isVisible() || label->text().isEmpty())
                    continue;
                // A label's position is relative to its parent, so it is mapped to the dialog
                // before being compared with the dialog's own rectangle.
                const QRect area(label->mapTo(&dialog, QPoint(0, 0)), label->size());
                QVERIFY2(dialog.rect().contains(area), qPrintable(label->text()));
                QVERIFY2(label->height() >= metrics.height(), qPrintable(label->text()));
            }
        }
    }
};

OB_GUI_TEST_MAIN(TestDeleteItemsDialog)

#include "tst_deleteitemsdialog.moc"
