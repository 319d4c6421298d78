/*
 * Operates the image transformation dialog through its named child widgets and checks the size
 * arithmetic, the refusal of bad input, the questions before overwriting and the files written.
 * Pictures come from image(), which makes them 400 x 300 unless told otherwise, and the expected
 * sizes follow from that. accept() queues the answers and then accepts the dialog. Writing goes on
 * after the accept returns, so tests wait for the output or for the progress dialog under m_parent
 * to disappear. The dialog's static s_params carries settings from one dialog to the next and is
 * reset during setup.
 */
#include "gui/operations/transformimagesdialog.h"

#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/services/corepreferences.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/progressdialog.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"

#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPointer>

#include <memory>

using OB::Path;
using OB::PathInfo;
using OB::TransformImagesDialog;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

class TestTransformImagesDialog : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_parent;

    Path file(const QString& name) const { return Path::fromString(m_tree->path(name), false); }

    // Writes PNG data whatever the suffix, so "photo.jpg" here is a PNG inside. The info is read
    // after saving, when the file exists; a failed save gives a null info.
    PathInfo image(const QString& name, const QSize& size = QSize(400, 300))
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        if (!picture.save(m_tree->path(name), "PNG"))
            return PathInfo();
        return OB::FileSystem::getPathInfo(file(name));
    }

    // Finds a child by its object name, or null if there is none. The callers use the result
    // directly, so these names and the widget types have to stay in step with the dialog.
    template <class T>
    static T* field(const QDialog& dialog, const char* name)
    {
        return dialog.findChild<T*>(QLatin1String(name));
    }

    static OB::LineEdit* edit(const QDialog& dialog, const char* name) { return field<OB::LineEdit>(dialog, name); }

    static QString finalDimensions(const QDialog& dialog)
    {
        return field<OB::LineLabel>(dialog, "finalDimensions")->text();
    }

    // Types as the user does: the edit's handlers run.
    static void type(OB::LineEdit* target, const QString& text)
    {
        // With the old text selected the keys replace it: typing 50 over 100 gives 50, not a
        // longer number.
        target->selectAll();
        QTest::keyClicks(target, text);
    }

    static void setName(const QDialog& dialog, const char* box, const QString& name)
    {
        field<OB::ItemNameComboBox>(dialog, box)->setEditText(name);
    }

    // The dialog, answered as scripted, and what was seen.
    QList<OB::Test::SeenModal> accept(TransformImagesDialog& dialog, const QList<ModalAnswer>& answers)
    {
        // Answers are queued before the accept, since a box may come up while it runs. An answer
        // that was not used is only logged here; callers judge by the boxes that are returned, so
        // they check how many there were.
        ModalAnswerer answerer;
        for (const ModalAnswer& answer : answers)
            answerer.answer(answer);
        dialog.accept();
        if (!answerer.waitUntilDone())
            qWarning() << answerer.failures();
        return answerer.seen();
    }

protected:
    void initFunction() override
    {
        OB::Test::TreeGuiTest::initFunction();
        // The parameters are static and would otherwise still hold what an earlier test accepted,
        // so a first dialog would not show the defaults.
        TransformImagesDialog::s_params = OB::TransformImageParams();
        // Progress dialogs and message boxes are looked up below this widget. A fresh one keeps
        // those of an earlier test out of the search.
        m_parent = std::make_unique<QWidget>();
    }

    void cleanupFunction() override
    {
        // Windows still open below the parent go with it before the base class cleans up.
        m_parent.reset();
        OB::Test::TreeGuiTest::cleanupFunction();
    }

private slots:
    // The first dialog shows the defaults, and the one after a batch shows what was used last,
    // except the transformation, which starts at None again.
    void firstDialogAndTheOneAfterABatch()
    {
        const PathInfo current = image("a.png");
        {
            // The inner scope destroys the first dialog before the second is made, so the values
            // can reach the second only through the static parameters.
            TransformImagesDialog dialog(current, {}, m_parent.get());
            QCOMPARE(field<OB::LineComboBox>(dialog, "transformation")->currentText(), QStringLiteral("None"));
            QVERIFY(field<QCheckBox>(dialog, "keepAspectRatio")->isChecked());
            QCOMPARE(edit(dialog, "width")->text(), QStringLiteral("100"));
            QCOMPARE(edit(dialog, "height")->text(), QStringLiteral("100"));
            QCOMPARE(field<OB::LineComboBox>(dialog, "unit")->currentText(), QStringLiteral("%"));
            QCOMPARE(edit(dialog, "quality")->text(), QStringLiteral("80"));
            QCOMPARE(finalDimensions(dialog), QStringLiteral("400 x 300"));

            field<OB::LineComboBox>(dialog, "transformation")->setCurrentIndex(3);
            field<QCheckBox>(dialog, "keepAspectRatio")->setChecked(false);
            field<OB::LineComboBox>(dialog, "unit")->setCurrentIndex(1);
            edit(dialog, "width")->setText(QStringLiteral("80"));
            edit(dialog, "height")->setText(QStringLiteral("60"));
            edit(dialog, "quality")->setText(QStringLiteral("70"));
            setName(dialog, "singleName", QStringLiteral("b.png"));
            accept(dialog, {});
        }
        // The file may appear before it is complete. Its size is read only after the progress
        // dialog has gone.
        QTRY_VERIFY(QFile::exists(m_tree->path("b.png")));
        QTRY_VERIFY(m_parent->findChildren<OB::ProgressDialog*>().isEmpty());
        // The values typed in pixels are the size of the written file, even with the turn chosen
        // above.
        QCOMPARE(QImageReader(m_tree->path("b.png")).size(), QSize(80, 60));

        TransformImagesDialog next(current, {}, m_parent.get());
        QCOMPARE(field<OB::LineComboBox>(next, "transformation")->currentText(), QStringLiteral("None"));
        QVERIFY(!field<QCheckBox>(next, "keepAspectRatio")->isChecked());
        QCOMPARE(edit(next, "width")->text(), QStringLiteral("80"));
        QCOMPARE(edit(next, "height")->text(), QStringLiteral("60"));
        QCOMPARE(field<OB::LineComboBox>(next, "unit")->currentText(), QStringLiteral("pixels"));
        QCOMPARE(edit(next, "quality")->text(), QStringLiteral("70"));
        // The entry picked was number 3 in the list, yet the parameter is 4: list positions and
        // stored values are numbered differently. The old value is still stored here although the
        // new dialog already shows None; only the next accept replaces it.
        QCOMPARE(TransformImagesDialog::s_params.transformation, 4);
        setName(next, "singleName", QStringLiteral("c.png"));
        accept(next, {});
        QTRY_VERIFY(QFile::exists(m_tree->path("c.png")));
        // Not turned this time.
        QCOMPARE(TransformImagesDialog::s_params.transformation, 0);
        QCOMPARE(QImageReader(m_tree->path("c.png")).size(), QSize(80, 60));
    }

    // Unit 0 is percent and 1 is pixels. In percent the other side gets the same number, and 50
    // percent of 400 x 300 is 200 x 150. In pixels it follows the picture's proportions: width 80
    // gives 80 * 300 / 400 = 60, and height 30 gives 30 * 400 / 300 = 40.
    void keptAspectFollowsTheOtherSide_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("widthTyped");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("final");
        QTest::newRow("percent, width") << 0 << true << "50" << "50" << "200 x 150";
        QTest::newRow("percent, height") << 0 << false << "25" << "25" << "100 x 75";
        QTest::newRow("pixels, width") << 1 << true << "80" << "60" << "80 x 60";
        QTest::newRow("pixels, height") << 1 << false << "30" << "40" << "40 x 30";
    }

    void keptAspectFollowsTheOtherSide()
    {
        QFETCH(int, unit);
        QFETCH(bool, widthTyped);
        QFETCH(QString, typed);
        QFETCH(QString, other);
        QFETCH(QString, final);
        TransformImagesDialog dialog(image("a.png"), {}, m_parent.get());
        field<OB::LineComboBox>(dialog, "unit")->setCurrentIndex(unit);
        // The aspect ratio is kept by default, so typing into one side must fill in the other.
        type(edit(dialog, widthTyped ? "width" : "height"), typed);
        QCOMPARE(edit(dialog, widthTyped ? "height" : "width")->text(), other);
        QCOMPARE(finalDimensions(dialog), final);
    }

    // At 50 percent the picture is 200 x 150. Entry 3 exchanges the sides of the result and entry
    // 4 does not, so choosing 4 after 3 also shows that the exchange is worked out anew and does
    // not build up.
    void turningExchangesTheSides()
    {
        TransformImagesDialog dialog(image("a.png"), {}, m_parent.get());
        type(edit(dialog, "width"), QStringLiteral("50"));
        field<OB::LineComboBox>(dialog, "transformation")->setCurrentIndex(3);
        QCOMPARE(finalDimensions(dialog), QStringLiteral("150 x 200"));
        field<OB::LineComboBox>(dialog, "transformation")->setCurrentIndex(4);
        QCOMPARE(finalDimensions(dialog), QStringLiteral("200 x 150"));
    }

    // 30 percent of 400 x 300 is 120 x 90. Changing the unit rewrites the fields and not the
    // result: 120 and 90 in pixels, then 120 / 400 = 30 percent again, with nothing lost on the
    // way there and back.
    void unitChangeKeepsTheFinalDimensions()
    {
        TransformImagesDialog dialog(image("a.png"), {}, m_parent.get());
        type(edit(dialog, "width"), QStringLiteral("30"));
        QCOMPARE(finalDimensions(dialog), QStringLiteral("120 x 90"));
        auto* unit = field<OB::LineComboBox>(dialog, "unit");
        unit->setCurrentIndex(1);
        QCOMPARE(edit(dialog, "width")->text(), QStringLiteral("120"));
        QCOMPARE(edit(dialog, "height")->text(), QStringLiteral("90"));
        QCOMPARE(finalDimensions(dialog), QStringLiteral("120 x 90"));
        unit->setCurrentIndex(0);
        QCOMPARE(edit(dialog, "width")->text(), QStringLiteral("30"));
        QCOMPARE(finalDimensions(dialog), QStringLiteral("120 x 90"));
    }

    // A row has one thing wrong and the rest acceptable, so the message shows which check refused
    // it.
    void refusedValuesKeepTheDialogOpen_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("width no number") << 0 << "ten" << "10" << "80" << "b.png" << "Invalid width.";
        QTest::newRow("height empty") << 0 << "10" << "" << "80" << "b.png" << "Invalid height.";
        QTest::newRow("width negative") << 1 << "-40" << "30" << "80" << "b.png" << "Invalid width.";
        // 100,000 percent of a height of 300 would be 300,000 pixels.
        QTest::newRow("height of 100,000 percent") << 0 << "10" << "100000" << "80" << "b.png" << "Invalid height.";
        QTest::newRow("width of a million pixels") << 1 << "1000000" << "10" << "80" << "b.png" << "Invalid width.";
        // Here the sides pass on their own, and it is their product that is refused: 60000 * 60000
        // is 3.6 billion pixels. The row before it is refused for its width alone.
        QTest::newRow("more pixels than an image may have")
            << 1 << "60000" << "60000" << "80" << "b.png" << "The new image would be 60000 x 60000 pixels: too large.";
        QTest::newRow("quality 0") << 0 << "10" << "10" << "0" << "b.png" << "Invalid quality value.";
        QTest::newRow("quality 101") << 0 << "10" << "10" << "101" << "b.png" << "Invalid quality value.";
        // The suffix has to be recognized regardless of case.
        QTest::newRow("svg in capitals") << 0 << "10" << "10" << "80" << "b.SVG" << "Output to SVG is not allowed.";
    }

    void refusedValuesKeepTheDialogOpen()
    {
        QFETCH(int, unit);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, quality);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TransformImagesDialog dialog(image("a.png"), {}, m_parent.get());
        // The dialog is shown first so that finding it visible at the end means it stayed open.
        dialog.show();
        // With the aspect ratio kept, one side could overwrite the other; switched off, the fields
        // hold the row's values as given.
        field<QCheckBox>(dialog, "keepAspectRatio")->setChecked(false);
        field<OB::LineComboBox>(dialog, "unit")->setCurrentIndex(unit);
        edit(dialog, "width")->setText(width);
        edit(dialog, "height")->setText(height);
        edit(dialog, "quality")->setText(quality);
        setName(dialog, "singleName", name);
        const auto seen = accept(dialog, {ModalAnswer::button(QStringLiteral("OK"))});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().text, message);
        QVERIFY(dialog.isVisible());
        // 0 is also the result of a dialog that was never closed, so this shows that the accept
        // did not go through.
        QCOMPARE(dialog.result(), 0);
        QVERIFY(!QFile::exists(m_tree->path(name)));
        QVERIFY(m_parent->findChildren<OB::ProgressDialog*>().isEmpty());
    }

    // A batch never writes one picture over another: not two to one target,
    // not over an image still to be read, not in place of a folder. Names
    // are compared as the files they stand for.
    void clashingTargetsAreRefused_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The "*" takes the source's name without its suffix, so photo.jpg and photo.png both
        // become photo.jpg.
        QTest::newRow("two images, one name") << QStringList{"photo.jpg", "photo.png"} << "*.jpg"
                                              << "Several images would be written to \"photo.jpg\". Choose a target "
                                                 "name that keeps them apart, such as one with \"*\".";
        // The targets a.png and b.png differ in name, but b.png is a link to a.png, so both would
        // write the same file. The message names the second target.
        QTest::newRow("two names of one file") << QStringList{"a.jpg", "b.jpg"} << "*.png"
                                               << "Several images would be written to \"b.png\". Choose a target "
                                                  "name that keeps them apart, such as one with \"*\".";
        // a.jpg would be written to a.png, which is the file that c.jpg links to and which has
        // still to be read.
        QTest::newRow("target that is another image") << QStringList{"a.jpg", "c.jpg"} << "*.png"
                                                      << "\"a.png\" would be written over while it is one of the "
                                                         "images to transform.";
        // a.dir is free, but photo.dir is a folder. One bad target is enough to refuse the batch.
        QTest::newRow("folder at the target") << QStringList{"a.jpg", "photo.jpg"} << "*.dir"
                                              << "A folder stands where an image would be written: \"photo.dir\".";
    }

    void clashingTargetsAreRefused()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, name);
        QFETCH(QString, message);
        for (const char* picture : {"photo.jpg", "photo.png", "a.jpg", "a.png", "b.jpg"})
            QVERIFY(!image(QLatin1String(picture)).isNull());
        // b.png is another name of a.png, c.jpg a link to it.
        QVERIFY(QFile::link(m_tree->path("a.png"), m_tree->path("b.png")));
        QVERIFY(QFile::link(m_tree->path("a.png"), m_tree->path("c.jpg")));
        // The file inside lets the tree hash show that the folder's content was left alone too.
        QVERIFY(m_tree->makeFile("photo.dir/inside", "kept"));
        // Taken after all pictures and links are made. An equal hash at the end proves that not
        // even the targets without a clash were written.
        const QByteArray before = OB::Test::TempTree::treeHash(m_tree->root());
        OB::Paths images;
        for (const QString& source : sources)
            images.append(file(source));
        // With no current image and only a list, the dialog works on several images, so the name
        // goes into the field for many.
        TransformImagesDialog dialog(PathInfo(), images, m_parent.get());
        dialog.show();
        setName(dialog, "multiName", name);
        const auto seen = accept(dialog, {ModalAnswer::button(QStringLiteral("OK"))});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().text, message);
        QVERIFY(dialog.isVisible());
        QVERIFY(m_parent->findChildren<OB::ProgressDialog*>().isEmpty());
        QCOMPARE(OB::Test::TempTree::treeHash(m_tree->root()), before);
    }

    void imagesThatFailAreListedAtTheEnd()
    {
        const Path good = image("a.png").path;
        // The name says PNG but the content is plain text, so the failure comes only when the
        // picture is read, in the middle of the batch.
        QVERIFY(m_tree->makeFile("broken.png", "no picture"));
        QVERIFY(m_tree->makeDir("out"));
        TransformImagesDialog dialog(PathInfo(), {good, file("broken.png")}, m_parent.get());
        dialog.show();
        setName(dialog, "multiName", QStringLiteral("*.jpg"));
        field<OB::PathLineEdit>(dialog, "targetLocation")->setText(m_tree->path("out"));
        // Called directly and not through the helper, because no question is expected before the
        // batch starts.
        dialog.accept();
        // The list waits for the user without holding anything up.
        QTRY_VERIFY(m_parent->findChildren<OB::ProgressDialog*>().isEmpty());
        auto* box = m_parent->findChild<OB::MessageBox*>();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QStringList texts;
        // The box may have labels without text, and these are skipped. The message must be the
        // whole text of one label.
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts.append(label->text());
        }
        QVERIFY2(texts.contains(QStringLiteral("1 image(s) could not be transformed:\n%1: The image cannot be read.")
                                    .arg(file("broken.png").toNativePath())),
                 qPrintable(texts.join('|')));
        box->accept();
        // One unreadable picture does not stop the batch: the good one is written, and the other
        // leaves no file behind.
        QVERIFY(QFile::exists(m_tree->path("out/a.jpg")));
        QVERIFY(!QFile::exists(m_tree->path("out/broken.jpg")));
    }

    void overwriteIsAskedFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("yes") << "Yes" << true;
        QTest::newRow("no") << "No" << false;
    }

    // Two of the three targets exist, so a single question must speak of 2 items. "Yes" writes all
    // three. "No" writes none, not even 2.jpg, which was in nobody's way, and leaves the dialog
    // open.
    void overwriteIsAskedFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, written);
        OB::Paths images;
        for (const QString& name : {QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png")})
            images.append(image(name).path);
        QVERIFY(m_tree->makeDir("out"));
        QVERIFY(m_tree->makeFile("out/1.jpg", "old"));
        QVERIFY(m_tree->makeFile("out/3.jpg", "old"));
        TransformImagesDialog dialog(PathInfo(), images, m_parent.get());
        dialog.show();
        setName(dialog, "multiName", QStringLiteral("*.jpg"));
        field<OB::PathLineEdit>(dialog, "targetLocation")->setText(m_tree->path("out"));
        const auto seen = accept(dialog, {ModalAnswer::button(answer)});
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().text.startsWith(QStringLiteral("2 item(s) will be overwritten")),
                 qPrintable(seen.first().text));
        if (written) {
            QTRY_VERIFY(m_parent->findChildren<OB::ProgressDialog*>().isEmpty());
            // The old files held plain text, from which no picture size can be read, so the right
            // size proves that they were replaced.
            for (const QString& name : {QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg")})
                QCOMPARE(QImageReader(m_tree->path("out/" + name)).size(), QSize(400, 300));
        } else {
            QVERIFY(dialog.isVisible());
            QVERIFY(!QFile::exists(m_tree->path("out/2.jpg")));
        }
    }

    // No name is set, so the dialog's own suggestion is used, and that is the source itself. 10
    // percent of 400 x 300 is 40 x 30; the size is polled because the file is rewritten after the
    // accept has returned.
    void imageOntoItselfAfterTheQuestion()
    {
        TransformImagesDialog dialog(image("a.png"), {}, m_parent.get());
        dialog.show();
        type(edit(dialog, "width"), QStringLiteral("10"));
        accept(dialog, {ModalAnswer::button(QStringLiteral("Yes"))});
        QTRY_COMPARE(QImageReader(m_tree->path("a.png")).size(), QSize(40, 30));
    }

    void buttonPairOnlyForSeveralImages_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("pairShown");
        QTest::newRow("one image") << 1 << false;
        QTest::newRow("two images") << 2 << true;
    }

    // The buttons that choose between the current image and all images appear only when more than
    // one is listed. In both rows the dialog starts with the current image.
    void buttonPairOnlyForSeveralImages()
    {
        QFETCH(int, listed);
        QFETCH(bool, pairShown);
        const PathInfo current = image("a.png");
        OB::Paths images{current.path};
        if (listed > 1)
            images.append(image("b.png").path);
        TransformImagesDialog dialog(current, images, m_parent.get());
        dialog.show();
        QCOMPARE(field<OB::PushButton>(dialog, "currentImage")->isVisible(), pairShown);
        QVERIFY(field<OB::ItemNameComboBox>(dialog, "singleName")->isVisible());
        QVERIFY(!field<OB::ItemNameComboBox>(dialog, "multiName")->isVisible());
        QVERIFY(field<OB::LineLabel>(dialog, "finalDimensions")->isVisible());
        if (!pairShown)
            return;
        // Going to all images swaps the name field and hides the final dimensions, which belong to
        // one picture; going back must restore both.
        field<OB::PushButton>(dialog, "allImages")->click();
        QVERIFY(!field<OB::ItemNameComboBox>(dialog, "singleName")->isVisible());
        QVERIFY(field<OB::ItemNameComboBox>(dialog, "multiName")->isVisible());
        QVERIFY(!field<OB::LineLabel>(dialog, "finalDimensions")->isVisible());
        field<OB::PushButton>(dialog, "currentImage")->click();
        QVERIFY(field<OB::ItemNameComboBox>(dialog, "singleName")->isVisible());
        QVERIFY(field<OB::LineLabel>(dialog, "finalDimensions")->isVisible());
    }

    void finalSizeIsCalculated()
    {
        TransformImagesDialog dialog(image("a.png"), {}, m_parent.get());
        dialog.show();
        type(edit(dialog, "width"), QStringLiteral("50"));
        ModalAnswerer answerer;
        // Queued before the click, since calculating ends in a box that shows the size.
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        field<OB::LinePushButton>(dialog, "calculate")->click();
        QVERIFY(answerer.waitUntilDone());
        QVERIFY2(answerer.seen().value(0).text.startsWith(QStringLiteral("Final size: ")),
                 qPrintable(answerer.seen().value(0).text));
        // The calculation must not leave its temporary picture behind in the temporary folder.
        QCOMPARE(QDir(OB::CorePreferences::temporaryDir().toString()).entryList({"temp-image-*"}), QStringList());
    }

    void operationOpensTheDialog()
    {
        const PathInfo current = image("a.png");
        OB::Operations::transformImage(current, {}, m_parent.get());
        auto* dialog = m_parent->findChild<TransformImagesDialog*>();
        QVERIFY(dialog);
        // Notices when the dialog is destroyed, after which the plain pointer must no longer be
        // used.
        QPointer<TransformImagesDialog> guard(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Transform image (experimental)"));
        dialog->reject();
        // Closing the dialog also deletes it, though not necessarily at once, so this is polled.
        QTRY_VERIFY(guard.isNull());
    }

    void looksRight_data()
    {
        OB::Test::addLookColumns();
        QTest::addColumn<bool>("several");
        // Three looks with two forms of the dialog each make six rows.
        for (const OB::Test::Look& look : {OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}) {
            OB::Test::newLookRow(QStringLiteral("one, %1").arg(look.tag), look) << false;
            OB::Test::newLookRow(QStringLiteral("several, %1").arg(look.tag), look) << true;
        }
    }

    void looksRight()
    {
        // Provides the look of the row, which is used further down for the scale and for the
        // stored picture.
        OB_TAKE_LOOK();
        QFETCH(bool, several);
        const PathInfo current = image("a.png");
        const OB::Paths images = several ? OB::Paths{current.path, image("b.png").path} : OB::Paths{};
        TransformImagesDialog dialog(current, images, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (several)
            field<OB::PushButton>(dialog, "allImages")->click();
        // Switching to all images shows and hides fields. The pending layout is carried out now,
        // so that the picture does not show the old arrangement.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        // Confirms that the look's scale really took effect; without it the scaled rows would only
        // repeat the plain ones.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("transformimagesdialog-%1").arg(several ? "several" : "one"),
                                   look));
        // The list names the widgets that do not fit inside the dialog, so it has to be empty at
        // every font size and scale tried.
        QCOMPARE(OB::Test::widgetsOutside(dialog), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestTransformImagesDialog)

#include "tst_transformimagesdialog.moc"
