#pragma once

#include "core/paths/pathinfo.h"
#include "gui/operations/basetaskdialog.h"
#include "gui/operations/transformimagesworker.h"

#include <QPointer>
#include <QSize>

class QButtonGroup;
class QCheckBox;

namespace OB {

class FormWidget;
class ItemNameComboBox;
class LineComboBox;
class LineEdit;
class LineLabel;
class LinePushButton;
class PathLineEdit;
class PushButton;

// Resizes, flips, rotates and converts one image or a set of images. The
// batch runs on a thread of its own under a progress dialog that outlives
// this dialog.
class TransformImagesDialog : public BaseTaskDialog
{
    Q_OBJECT

public:
    TransformImagesDialog(const PathInfo& currentImage, const Paths& images, QWidget* parent);

    void accept() override;

    // Every dialog of the process starts from the last values checked.
    static TransformImageParams s_params;

    // The transformation value of each entry of the transformation box.
    static int transformationAt(int index);

private:
    void initialize();
    void initSingleFileLayout();
    void initMultiFileLayout();
    void buildForm(bool single);
    bool checkParameters();
    // Refuses targets that are folders, that two images share or that are
    // another image of the batch (a file through any of its names).
    bool checkTargets(const Paths& sources, const Paths& targets);
    // The images that failed in a batch, each with the reason, in a box that
    // does not wait for the user.
    static void showFailures(QWidget* parent, const QStringList& images, const QStringList& reasons);
    QString targetName() const;
    ItemNameComboBox* nameBoxInUse() const;
    void updateFinalDimensions();

    void onTransformationChanged();
    void onWidthEdited();
    void onHeightEdited();
    void onUnitChanged();
    void calculateFinalFileSize();

    PathInfo m_currentImage;
    Paths m_images;
    bool m_hasCurrentImage = false;
    bool m_hasImages = false;
    QSize m_sourceDimensions{-1, -1};
    QSize m_orientedDimensions{-1, -1};
    QSize m_finalDimensions{-1, -1};
    QWidget* m_formContainer = nullptr;
    QPointer<FormWidget> m_form;
    QPointer<PushButton> m_currentImageButton;
    QPointer<PushButton> m_allImagesButton;
    QButtonGroup* m_buttonGroup = nullptr;
    QPointer<QCheckBox> m_keepAspectRatioCheckBox;
    QPointer<LineEdit> m_widthEdit;
    QPointer<LineEdit> m_heightEdit;
    QPointer<LineComboBox> m_unitBox;
    QPointer<LineLabel> m_finalDimensionsLabel;
    QPointer<LinePushButton> m_calculateButton;
    QPointer<LineEdit> m_qualityEdit;
    QPointer<LineComboBox> m_transformationBox;
    QPointer<ItemNameComboBox> m_singleNameBox;
    QPointer<ItemNameComboBox> m_multiNameBox;
    QPointer<PathLineEdit> m_targetLocationEdit;
};

}
