/*
 * Lets the user turn, resize and save one image or several, and hands the batch to a worker
 * thread. The field widgets live as long as the dialog; buildForm() moves them into a fresh form
 * when the choice between current and all images changes. Edits lead to updateFinalDimensions(),
 * whose result the unit handler converts later. Saving first copies the fields into s_params
 * through checkParameters(), then checks name, folder and targets, and only then starts the
 * worker. The batch goes on after the dialog has closed, so its progress and failure windows
 * belong to the parent window.
 */
#include "gui/operations/transformimagesdialog.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/nameutils.h"
#include "core/paths/temporaryfile.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/history.h"
#include "core/services/renameutils.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/imageutils.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/progressdialog.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QImageReader>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QThread>

#include <array>
#include <cmath>
#include <sys/stat.h>

namespace OB {

// One set shared by the dialogs of this process: checkParameters() writes it and initialize()
// reads it, so a new dialog starts with the size, unit, quality and aspect choice of the one
// before.
TransformImageParams TransformImagesDialog::s_params;

namespace {

// The worker's number for each entry of the transformation box, by index, so this list and the
// texts in the constructor must change together. Index 3, the clockwise quarter turn, gives 4;
// index 4, the half turn, gives 3; index 5, the counter-clockwise turn, gives 7.
const std::array<int, 6> transformations = {0, 1, 2, 4, 3, 7};

// Halves go away from zero, so 2.5 becomes 3; a plain cast would cut 66.7 down to 66.
int rounded(double value)
{
    return int(std::lround(value));
}

// 0 for text that is no int.
int intValue(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

// Beyond these a size is a typing error, not a wish.
constexpr int maximumPercent = 1000;
constexpr int maximumPixels = 65535;

// What a path names on the disk, links followed: the file when it is there,
// else the name in its folder. Paths of one key are one target.
QString identityKey(const Path& path)
{
    // stat() follows links, so a link and its target share device and inode and get one key, such
    // as "2049:77". A file that is not there yet gets its folder's key and its own name, such as
    // "2049:12/new.png", so two spellings of one folder still agree. When the folder cannot be
    // reached either, only the path text is left to compare.
    struct stat st;
    if (::stat(FileNameCodec::encode(path.toString()).constData(), &st) == 0)
        return QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino);
    if (::stat(FileNameCodec::encode(path.parent().toString()).constData(), &st) == 0)
        return QStringLiteral("%1:%2/%3").arg(st.st_dev).arg(st.st_ino).arg(path.name());
    return path.toString();
}

QString quotedNames(QStringList names)
{
    // A name can come in once for each image that clashes, yet is listed once. The list is a copy,
    // so the caller's names stay as they are.
    names.removeDuplicates();
    for (QString& name : names)
        name = QStringLiteral("\"%1\"").arg(FileNameCodec::displayText(name));
    return names.join(QStringLiteral(", "));
}

// The layout is made without a parent; the parameter only supplies the style's spacing. The caller
// must add the result to another layout, which then owns it.
QHBoxLayout* row(QWidget* parent, const QList<QWidget*>& widgets)
{
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(parent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return layout;
}

}

// An index outside the list, such as -1 for a box without a selection, counts as no
// transformation.
int TransformImagesDialog::transformationAt(int index)
{
    return index >= 0 && index < int(transformations.size()) ? transformations.at(index) : 0;
}

// Either a current image or at least one listed image must be given: without a current image the
// form and the target folder are taken from the first of the list. The two flags set here decide
// which widgets exist, and other methods test them before using those widgets.
TransformImagesDialog::TransformImagesDialog(const PathInfo& currentImage, const Paths& images, QWidget* parent)
    : BaseTaskDialog(QStringLiteral("transform_images"), parent)
    , m_currentImage(currentImage)
    , m_images(images)
    , m_hasCurrentImage(!currentImage.path.isNull())
    , m_hasImages(!images.isEmpty())
{
    setWindowTitle(QStringLiteral("%1 (%2)").arg(Texts::get(Texts::Id::TransformImage),
                                                Texts::get(Texts::Id::Experimental)));
    if (m_hasCurrentImage) {
        QFile file;
        // A file that cannot be opened is no error here. The dimensions stay unset, and the
        // handlers that divide by them check for sizes of zero or less.
        if (ImageUtils::openForReading(m_currentImage.path, file)) {
            QImageReader reader(&file);
            reader.setAutoTransform(true);
            m_sourceDimensions = ImageUtils::imageSize(reader);
        }
        m_orientedDimensions = m_sourceDimensions;
    }

    if (m_hasCurrentImage && m_hasImages) {
        m_currentImageButton = new PushButton(this);
        m_allImagesButton = new PushButton(this);
        auto* equalizer = new WidthEqualizer(this);
        m_buttonGroup = new QButtonGroup(this);
        m_buttonGroup->setExclusive(true);
        // The ids carry meaning: 0 is the current image and 1 is all images, which the click
        // handler below, nameBoxInUse() and accept() rely on. With a single listed image the
        // buttons stay hidden and the choice remains at 0.
        int id = 0;
        for (PushButton* button : {m_currentImageButton.data(), m_allImagesButton.data()}) {
            button->setCheckable(true);
            button->setAutoDefault(false);
            button->setWidthEqualizer(equalizer);
            button->setVisible(m_images.size() > 1);
            m_buttonGroup->addButton(button, id++);
        }
        m_currentImageButton->setChecked(true);
        Translator::install(m_buttonGroup, [this] {
            m_currentImageButton->setText(tr("Current image"));
            m_allImagesButton->setText(tr("All images"));
        });
        auto* buttons = row(this, {m_currentImageButton, m_allImagesButton});
        buttons->addStretch();
        layout()->addLayout(buttons);
        QtUt::connect(m_buttonGroup, &QButtonGroup::idClicked, this,
                      [this](int clicked) { buildForm(clicked == 0); });
    }

    m_transformationBox = new LineComboBox(this);
    Translator::install(m_transformationBox, [this] {
        const QStringList texts = {tr("None"), tr("Flip horizontally"), tr("Flip vertically"),
                                   tr("Rotate 90 degrees clockwise"), tr("Rotate 180 degrees"),
                                   tr("Rotate 90 degrees counter-clockwise")};
        // The first run fills the empty box. Later runs, after a change of language, only replace
        // the texts, so the selected entry is kept.
        const QSignalBlocker blocker(m_transformationBox);
        if (m_transformationBox->count() == 0) {
            m_transformationBox->addItems(texts);
            return;
        }
        for (int i = 0; i < texts.size(); ++i)
            m_transformationBox->setItemText(i, texts.at(i));
    });
    QtUt::connect(m_transformationBox, &LineComboBox::currentIndexChanged, this,
                  &TransformImagesDialog::onTransformationChanged);

    m_keepAspectRatioCheckBox = new QCheckBox(this);
    m_widthEdit = new LineEdit(this);
    m_heightEdit = new LineEdit(this);
    // textEdited is sent for typing but not for setText(), so each handler can fill in the other
    // field without the two calling each other in a circle.
    QtUt::connect(m_widthEdit, &LineEdit::textEdited, this, &TransformImagesDialog::onWidthEdited);
    QtUt::connect(m_heightEdit, &LineEdit::textEdited, this, &TransformImagesDialog::onHeightEdited);
    m_unitBox = new LineComboBox(this);
    m_unitBox->addItems({QStringLiteral("%"), QStringLiteral("pixels")});
    QtUt::connect(m_unitBox, &LineComboBox::currentIndexChanged, this, &TransformImagesDialog::onUnitChanged);

    // A final size can only be told for a known image. Without one these two widgets stay null, so
    // code that uses them has to check for a current image first.
    if (m_hasCurrentImage) {
        m_finalDimensionsLabel = new LineLabel(this);
        m_calculateButton = new LinePushButton(this);
        m_calculateButton->setAutoDefault(false);
        Translator::install(m_calculateButton, [this] { m_calculateButton->setText(tr("Calculate final size")); });
        QtUt::connect(m_calculateButton, &LinePushButton::clicked, this,
                      &TransformImagesDialog::calculateFinalFileSize);
    }
    m_qualityEdit = new LineEdit(this);

    if (m_hasCurrentImage)
        m_singleNameBox = new ItemNameComboBox({m_currentImage.path}, false,
                                               QStringLiteral("TransformImageNameSingle"), this);
    if (m_hasImages)
        m_multiNameBox = new ItemNameComboBox(m_images, false, QStringLiteral("TransformImageNameMulti"), this);

    m_targetLocationEdit = new PathLineEdit(this);

    // Names that tests and style sheets can find the fields by.
    const std::initializer_list<std::pair<QWidget*, const char*>> names = {
        {m_transformationBox, "transformation"}, {m_keepAspectRatioCheckBox, "keepAspectRatio"},
        {m_widthEdit, "width"}, {m_heightEdit, "height"}, {m_unitBox, "unit"}, {m_finalDimensionsLabel, "finalDimensions"},
        {m_calculateButton, "calculate"}, {m_qualityEdit, "quality"}, {m_singleNameBox, "singleName"},
        {m_multiNameBox, "multiName"}, {m_targetLocationEdit, "targetLocation"}, {m_currentImageButton, "currentImage"},
        {m_allImagesButton, "allImages"}};
    // Which widgets exist depends on how the dialog was opened, so null entries are skipped.
    for (const auto& [widget, name] : names) {
        if (widget)
            widget->setObjectName(QLatin1String(name));
    }

    m_formContainer = new QWidget(this);
    auto* containerLayout = new QHBoxLayout(m_formContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(m_formContainer);
    if (m_hasCurrentImage)
        initSingleFileLayout();
    else
        initMultiFileLayout();

    layout()->addStretch();
    auto* saveButton = new PushButton(Texts::get(Texts::Id::Save), this);
    auto* cancelButton = new PushButton(Texts::get(Texts::Id::Cancel), this);
    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(createButtonBox(saveButton, cancelButton));
    layout()->addLayout(bottom);
    saveButton->setDefault(true);

    initialize();
}

void TransformImagesDialog::initSingleFileLayout()
{
    buildForm(true);
}

void TransformImagesDialog::initMultiFileLayout()
{
    buildForm(false);
}

// Builds the form for the current image or for the whole list and moves the shared fields into it.
// What was typed survives the switch, because the fields themselves are kept and only the labels
// and rows around them are made anew. Called with false it needs a list that is not empty.
void TransformImagesDialog::buildForm(bool single)
{
    using Id = Texts::Id;
    auto* form = new FormWidget(m_formContainer);
    const auto display = [](const Path& path) { return FileNameCodec::displayText(path.toFormattedPath()); };
    if (single) {
        const Path& image = m_currentImage.path;
        form->addRow(tr("Source name"), new ElidedLabel(FileNameCodec::displayText(image.name()), form));
        form->addRow(Texts::get(Id::SourceLocation), new ElidedLabel(display(image.parent()), form));
        form->addRow(tr("Dimensions"), new LineLabel(CorePreferences::formatDimensions(m_orientedDimensions), form));
        form->addRow(tr("Size"), new LineLabel(CorePreferences::formatSize(m_currentImage.size), form));
    } else {
        // The images may come from different folders; one location is shown only when every parent
        // equals the first one.
        const Path folder = m_images.first().parent();
        const bool oneFolder =
            std::all_of(m_images.begin(), m_images.end(), [&](const Path& image) { return image.parent() == folder; });
        form->addRow(Texts::get(Id::SourceName),
                     new ElidedLabel(Texts::getN(Texts::IdN::Files, int(m_images.size())), form));
        form->addRow(Texts::get(Id::SourceLocation),
                     new ElidedLabel(oneFolder ? display(folder) : Texts::get(Id::MultipleFolders), form));
    }
    form->addRow(tr("Transform"), m_transformationBox);
    form->addRow(tr("Keep aspect ratio"), m_keepAspectRatioCheckBox);
    auto* times = new LineLabel(QStringLiteral("x"), form);
    auto* resize = row(form, {m_widthEdit, times, m_heightEdit, m_unitBox});
    form->addRow(tr("Resize to"), resize);
    if (single) {
        form->addRow(tr("Final dimensions"), m_finalDimensionsLabel);
        form->addRow(tr("Quality"), row(form, {m_qualityEdit, m_calculateButton}));
    } else {
        form->addRow(tr("Quality"), m_qualityEdit);
    }
    ItemNameComboBox* shown = single ? m_singleNameBox : m_multiNameBox;
    form->addRow(Texts::get(Id::TargetName), shown);
    form->addRow(Texts::get(Id::TargetLocation), m_targetLocationEdit);

    // Fields this form does not show still have to leave the old form, or they would be deleted
    // with it below. Hidden and made children of the new form, they wait for the next switch. Some
    // may be null, depending on how the dialog was opened.
    QList<QWidget*> hidden = {single ? m_multiNameBox.data() : m_singleNameBox.data()};
    if (!single)
        hidden << m_finalDimensionsLabel << m_calculateButton;
    for (QWidget* widget : hidden) {
        if (!widget)
            continue;
        widget->hide();
        widget->setParent(form);
    }
    // The name box now in use may have been hidden by the form before, and adding it to a row does
    // not undo an explicit hide().
    for (QWidget* widget : {static_cast<QWidget*>(m_transformationBox), static_cast<QWidget*>(m_keepAspectRatioCheckBox),
                            static_cast<QWidget*>(m_widthEdit), static_cast<QWidget*>(m_heightEdit),
                            static_cast<QWidget*>(m_unitBox), static_cast<QWidget*>(m_qualityEdit),
                            static_cast<QWidget*>(shown), static_cast<QWidget*>(m_targetLocationEdit)})
        widget->show();
    if (single) {
        m_finalDimensionsLabel->show();
        m_calculateButton->show();
    }

    // The old form goes only now that the shared fields have moved out. Deleting it takes along
    // the children it still has, which are its own labels.
    delete m_form;
    m_form = form;
    m_formContainer->layout()->addWidget(form);
    // A form made while the dialog is open is not shown by its parent.
    form->show();
}

void TransformImagesDialog::initialize()
{
    // Setting these texts does not run the edit handlers, so the stored width and height are shown
    // as they are even when the aspect ratio is kept. The final dimensions are therefore worked
    // out once at the end.
    m_keepAspectRatioCheckBox->setChecked(s_params.keepAspectRatio);
    m_widthEdit->setText(QString::number(s_params.width));
    m_heightEdit->setText(QString::number(s_params.height));
    {
        // The stored numbers are in the stored unit already.
        const QSignalBlocker blocker(m_unitBox);
        m_unitBox->setCurrentIndex(s_params.unit);
    }
    m_qualityEdit->setText(QString::number(s_params.quality));
    // The suggested target is the folder the image came from; for a list it is the folder of the
    // first image.
    m_targetLocationEdit->setPath(m_hasCurrentImage ? m_currentImage.path.parent() : m_images.first().parent());
    if (m_singleNameBox)
        m_singleNameBox->setEditText(NameUtils::denormalizedUnicode(m_currentImage.path.name()));
    updateFinalDimensions();
}

void TransformImagesDialog::onTransformationChanged()
{
    const int transformation = transformationAt(m_transformationBox->currentIndex());
    // Quarter turns swap width and height: a 4000 x 3000 source counts as 3000 x 4000 from here
    // on, for percentages and for the aspect ratio alike. The source dimensions themselves stay
    // unturned, so choosing another entry starts from them again.
    const bool quarterTurn = transformation == 4 || transformation == 7;
    m_orientedDimensions = quarterTurn ? m_sourceDimensions.transposed() : m_sourceDimensions;
    updateFinalDimensions();
}

void TransformImagesDialog::updateFinalDimensions()
{
    if (!m_hasCurrentImage)
        return;
    const int width = intValue(m_widthEdit->text());
    const int height = intValue(m_heightEdit->text());
    // At 50 and 50 percent an oriented image of 4000 x 3000 gives 2000 x 1500; in pixels the
    // fields are the result themselves. The result is kept, since onUnitChanged() needs it after
    // the unit has already changed.
    if (m_unitBox->currentIndex() == 0)
        m_finalDimensions = QSize(rounded(m_orientedDimensions.width() * width / 100.0),
                                  rounded(m_orientedDimensions.height() * height / 100.0));
    else
        m_finalDimensions = QSize(width, height);
    m_finalDimensionsLabel->setText(CorePreferences::formatDimensions(m_finalDimensions));
}

void TransformImagesDialog::onWidthEdited()
{
    // With the aspect ratio kept, the height follows. Equal percentages already keep the ratio, so
    // the text is copied. In pixels, 800 typed for a 4000 x 3000 image gives 800 / 4000 * 3000 =
    // 600; the width is a double, as whole numbers would divide to 0. Without a known width the
    // number is copied, and text that is no number becomes 0.
    if (m_keepAspectRatioCheckBox->isChecked()) {
        if (m_unitBox->currentIndex() == 0) {
            m_heightEdit->setText(m_widthEdit->text());
        } else if (!m_hasCurrentImage || m_orientedDimensions.width() <= 0) {
            m_heightEdit->setText(QString::number(intValue(m_widthEdit->text())));
        } else {
            const double width = intValue(m_widthEdit->text());
            m_heightEdit->setText(
                QString::number(rounded(width / m_orientedDimensions.width() * m_orientedDimensions.height())));
        }
    }
    updateFinalDimensions();
}

void TransformImagesDialog::onHeightEdited()
{
    // The mirror image of onWidthEdited(): in pixels, 600 typed as the height of a 4000 x 3000
    // image gives a width of 800.
    if (m_keepAspectRatioCheckBox->isChecked()) {
        if (m_unitBox->currentIndex() == 0) {
            m_widthEdit->setText(m_heightEdit->text());
        } else if (!m_hasCurrentImage || m_orientedDimensions.height() <= 0) {
            m_widthEdit->setText(QString::number(intValue(m_heightEdit->text())));
        } else {
            const double height = intValue(m_heightEdit->text());
            m_widthEdit->setText(
                QString::number(rounded(height / m_orientedDimensions.height() * m_orientedDimensions.width())));
        }
    }
    updateFinalDimensions();
}

// Rewrites the numbers so that the same size is meant in the new unit. The box already holds the
// new unit, so the size comes from m_finalDimensions, last worked out under the old one. For a
// 4000 x 3000 image, 2000 x 1500 pixels become 50 and 50 percent.
void TransformImagesDialog::onUnitChanged()
{
    if (!m_hasCurrentImage)
        return;
    if (m_unitBox->currentIndex() == 0) {
        // An image whose size is unknown has no percent to show.
        if (m_orientedDimensions.width() <= 0 || m_orientedDimensions.height() <= 0)
            return;
        m_widthEdit->setText(
            QString::number(rounded(m_finalDimensions.width() * 100.0 / m_orientedDimensions.width())));
        m_heightEdit->setText(
            QString::number(rounded(m_finalDimensions.height() * 100.0 / m_orientedDimensions.height())));
    } else {
        m_widthEdit->setText(QString::number(m_finalDimensions.width()));
        m_heightEdit->setText(QString::number(m_finalDimensions.height()));
    }
    // Percentages are whole numbers, so the size can shift a little: 1000 pixels of 3000 become 33
    // percent, which is 990 pixels. The label has to follow what the fields now say.
    updateFinalDimensions();
}

// Reads the fields into s_params and warns about the first value out of range. Both accept() and
// calculateFinalFileSize() call it before they use s_params. Text that is no number reads as 0 and
// so fails the lower limit of 1.
bool TransformImagesDialog::checkParameters()
{
    const int maximum = m_unitBox->currentIndex() == 0 ? maximumPercent : maximumPixels;
    s_params.width = intValue(m_widthEdit->text());
    if (s_params.width < 1 || s_params.width > maximum) {
        WidgetUtils::warning(this, tr("Invalid width."));
        return false;
    }
    s_params.height = intValue(m_heightEdit->text());
    if (s_params.height < 1 || s_params.height > maximum) {
        WidgetUtils::warning(this, tr("Invalid height."));
        return false;
    }
    s_params.quality = intValue(m_qualityEdit->text());
    if (s_params.quality < 1 || s_params.quality > 100) {
        WidgetUtils::warning(this, tr("Invalid quality value."));
        return false;
    }
    s_params.keepAspectRatio = m_keepAspectRatioCheckBox->isChecked();
    s_params.unit = m_unitBox->currentIndex();
    s_params.transformation = transformationAt(m_transformationBox->currentIndex());
    if (m_hasCurrentImage) {
        // The unturned source dimensions go in, because s_params carries the transformation as
        // well. Fields within their limits can still multiply to too many pixels: 1000 percent
        // makes a 4000 x 3000 image 40000 x 30000.
        const QSize final = TransformImagesWorker::targetDimensions(m_sourceDimensions, s_params);
        if (ImageUtils::pixelCount(final) > ImageUtils::pixelLimit) {
            WidgetUtils::warning(this, tr("The new image would be %1 pixels: too large.")
                                           .arg(CorePreferences::formatDimensions(final)));
            return false;
        }
    }
    return true;
}

// Compares files by identityKey() rather than by path text, so links and different spellings of a
// folder are seen through. The lists must run in parallel, with target i made from source i.
// Nothing is written here; false means that the user has been told why.
bool TransformImagesDialog::checkTargets(const Paths& sources, const Paths& targets)
{
    QStringList folders;
    QStringList shared;
    QStringList overwrittenSources;
    QHash<QString, qsizetype> sourceAt;
    for (qsizetype i = 0; i < sources.size(); ++i)
        sourceAt.insert(identityKey(sources.at(i)), i);
    QSet<QString> taken;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Path& target = targets.at(i);
        // An image may be written over itself, but not over another source. With sources a.png and
        // b.png and targets b.png and c.png, the first target has the key of source 1 while i is
        // 0, so it is refused. A target that is no source falls back to i and passes.
        const QString key = identityKey(target);
        if (FileSystem::isDir(target.toString()))
            folders.append(target.name());
        else if (taken.contains(key))
            shared.append(target.name());
        else if (sourceAt.value(key, i) != i)
            overwrittenSources.append(target.name());
        taken.insert(key);
    }
    // Only one kind of clash is reported at a time, folders first, so the user may meet the next
    // kind on another try.
    QString refusal;
    if (!folders.isEmpty())
        refusal = tr("A folder stands where an image would be written: %1.").arg(quotedNames(folders));
    else if (!shared.isEmpty())
        refusal = tr("Several images would be written to %1. Choose a target name that keeps them apart, such as one "
                     "with \"*\".")
                      .arg(quotedNames(shared));
    else if (!overwrittenSources.isEmpty())
        refusal = tr("%1 would be written over while it is one of the images to transform.")
                      .arg(quotedNames(overwrittenSources));
    if (refusal.isEmpty())
        return true;
    WidgetUtils::warning(this, refusal);
    return false;
}

// The button group exists only when there are both a current image and a list, so the two early
// returns must come before it is asked.
ItemNameComboBox* TransformImagesDialog::nameBoxInUse() const
{
    if (!m_hasCurrentImage)
        return m_multiNameBox;
    if (!m_hasImages)
        return m_singleNameBox;
    return m_buttonGroup->checkedId() == 1 ? m_multiNameBox : m_singleNameBox;
}

QString TransformImagesDialog::targetName() const
{
    return nameBoxInUse()->currentText().trimmed();
}

// Checks come first and work last: each failed check returns with the dialog still open and its
// fields untouched, so the user can correct them.
void TransformImagesDialog::accept()
{
    if (!checkParameters())
        return;
    const QString name = targetName();
    if (!Operations::checkValidName(name, true, this))
        return;
    const Path folder = Operations::ensureTargetDirExists(m_targetLocationEdit->text(), this);
    // Null also when this dialog went meanwhile.
    if (folder.isNull())
        return;
    CoreObjects::history()->addUsedDir(folder);

    // The order of the tests matters: the button group is null unless both a current image and a
    // list were given, and the flags keep it from being asked in those cases.
    const bool currentOnly = !m_hasImages || (m_hasCurrentImage && m_buttonGroup->checkedId() == 0);
    const Paths sources = currentOnly ? Paths{m_currentImage.path} : m_images;
    const QStringList names = RenameUtils::renameItemsSimple(sources, name);
    if (std::any_of(names.begin(), names.end(),
                    [](const QString& target) { return target.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive); })) {
        WidgetUtils::warning(this, tr("Output to SVG is not allowed."));
        return;
    }
    // The name is remembered once it has passed the name checks, even when the user then declines
    // to overwrite files.
    nameBoxInUse()->saveHistory();

    // Targets are built in the order of the names, which keeps them in step with the sources. An
    // image about to be written over itself counts as existing too, so the question below covers
    // it.
    Paths targets;
    int existing = 0;
    for (const QString& targetName : names) {
        targets.append(folder.childFile(targetName));
        if (FileSystem::exists(targets.last().toString()))
            ++existing;
    }
    if (!checkTargets(sources, targets))
        return;
    if (existing > 0
        && !WidgetUtils::yesNoQuestion(
            this, tr("%n item(s) will be overwritten in the target folder. Do you want to continue?", nullptr, existing),
            true))
        return;

    // Worker and thread have no parent: an object with a parent cannot be moved to another thread,
    // and both must outlast this dialog.
    auto* worker = new TransformImagesWorker(sources, targets, s_params);
    auto* thread = new QThread();
    auto* progress = new ProgressDialog(parentWidget());
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowModality(Qt::WindowModal);
    progress->show();
    worker->moveToThread(thread);
    // The worker now lives in the new thread, so start() runs there once the thread's event loop
    // is up, and its signals reach the windows through the event loop of the main thread.
    QtUt::connect(thread, &QThread::started, worker, &TransformImagesWorker::start);
    QtUt::connect(worker, &TransformImagesWorker::progressReported, progress, &ProgressDialog::setProgress);
    QtUt::connect(progress, &ProgressDialog::abortClicked, thread, &QThread::requestInterruption);
    // Told over the window the dialog was opened from, which outlives the dialog.
    const QPointer<QWidget> owner = parentWidget();
    // The receiver object places the call in its own thread, which a window needs. Without a
    // parent window the application object takes that part.
    QtUt::connect(worker, &TransformImagesWorker::imagesFailed, owner ? static_cast<QObject*>(owner.data()) : qApp,
                  [owner](const QStringList& images, const QStringList& reasons) {
                      showFailures(owner, images, reasons);
                  });
    // The end runs in a chain: the worker finishes, the thread's loop quits, and the thread's own
    // finished signal then releases thread and worker and closes the progress window, which
    // deletes itself.
    QtUt::connect(worker, &TransformImagesWorker::finished, thread, &QThread::quit);
    QtUt::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Nothing else owns the worker once the batch ends.
    QtUt::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QtUt::connect(thread, &QThread::finished, progress, &QWidget::close);
    thread->start(QThread::InheritPriority);
    BaseTaskDialog::accept();
}

// Being given the parent window, it needs nothing of the dialog, which may be gone when the batch
// ends. The box is opened without waiting and deletes itself when closed.
void TransformImagesDialog::showFailures(QWidget* parent, const QStringList& images, const QStringList& reasons)
{
    // A long list would not fit on the screen.
    constexpr qsizetype shownLines = 20;
    QStringList lines{tr("%n image(s) could not be transformed:", nullptr, int(images.size()))};
    // Both texts go into one arg() call, so a "%2" inside a file name is not taken for a
    // placeholder. An image without a reason gets an empty one. With 25 failures, 20 are listed
    // and "and 5 more." follows.
    for (qsizetype i = 0; i < images.size() && i < shownLines; ++i)
        lines.append(QStringLiteral("%1: %2").arg(images.at(i), reasons.value(i)));
    if (images.size() > shownLines)
        lines.append(tr("and %n more.", nullptr, int(images.size() - shownLines)));
    auto* box = new WarningMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QCoreApplication::applicationName());
    // Plain text keeps file names with angle brackets from being read as markup.
    box->setText(lines.join(QLatin1Char('\n')), Qt::PlainText);
    box->open();
}

// Finds the size by really saving the current image to a temporary file with the present settings
// and measuring it. This runs in the calling thread, so the window waits meanwhile.
void TransformImagesDialog::calculateFinalFileSize()
{
    if (!checkParameters())
        return;
    const Path folder = CorePreferences::temporaryDir();
    // The temporary file gets the extension of the target name, so "*.png" leads to a name ending
    // in ".png". The braces in the pattern are left for generateUniqueName() to fill.
    const QString extension = NameUtils::fileExtension(targetName());
    const Path temporary = folder.childFile(
        FileSystem::generateUniqueName(folder, QStringLiteral("temp-image-{}.%1").arg(extension)));
    TemporaryFile keeper(temporary.toString());
    bool saved = false;
    {
        // The inner block ends the wait cursor before a message is shown.
        ScopedCursorOverride cursor(Qt::WaitCursor);
        saved = TransformImagesWorker::saveImage(m_currentImage.path, temporary, s_params, this);
    }
    if (!saved) {
        WidgetUtils::warning(this, tr("Failed to calculate the final file size."));
        return;
    }
    const qint64 size = FileSystem::fileSize(temporary.toString());
    // Multiplying before dividing keeps whole numbers useful: 300000 of 1000000 bytes gives 30,
    // while dividing first would give 0. Fractions are dropped, and an empty original gives 0
    // instead of a division by zero.
    const qint64 percent = m_currentImage.size > 0 ? size * 100 / m_currentImage.size : 0;
    WidgetUtils::information(this, tr("Final size: %1 (%2% of original size)")
                                       .arg(CorePreferences::formatSize(size))
                                       .arg(percent));
}

}
