#include "gui/operations/renameitemdialog.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/nameutils.h"
#include "core/paths/textmatching.h"
#include "core/paths/texts.h"
#include "core/services/renameutils.h"
#include "core/services/translator.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/operations/operations.h"
#include "gui/operations/renamepreviewmodel.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QStyle>

namespace OB {

namespace {

const QString historyKeyBase = QStringLiteral("RenameDialog/TargetNameHistory/");
const QString historyKeyAdvancedSuffix = QStringLiteral("Advanced");

// Blanks typed around the name go; those the name came with stay, and so
// does a line feed, tab or other space at its ends, which cannot be typed
// into the field. What was typed is what differs from the text the field
// started with: all of it but the longest start and end the two share.
QString withoutTypedOuterBlanks(const QString& text, const QString& initial)
{
    if (text == initial)
        return text;
    const qsizetype size = text.size();
    const qsizetype most = qMin(size, initial.size());
    qsizetype start = 0;
    while (start < most && text.at(start) == initial.at(start))
        ++start;
    qsizetype end = 0;
    while (end < most - start && text.at(size - 1 - end) == initial.at(initial.size() - 1 - end))
        ++end;
    // Typed: [start, size - end).
    qsizetype first = 0;
    while (first < size && text.at(first) == QLatin1Char(' '))
        ++first;
    qsizetype last = size;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    QString kept;
    kept.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        const bool outer = i < first || i >= last;
        if (!outer || i < start || i >= size - end)
            kept.append(text.at(i));
    }
    return kept;
}

}

RenameItemDialog::RenameItemDialog(const Paths& paths, bool duplicate, QWidget* parent)
    : BaseDialog(duplicate ? QStringLiteral("duplicate") : QStringLiteral("rename"), parent)
    , m_paths(paths)
    , m_duplicate(duplicate)
{
    setWindowTitle(Texts::get(duplicate ? Texts::Id::DuplicateItems : Texts::Id::RenameItems));
    const bool single = paths.size() == 1;
    QString suffix = historyKeyAdvancedSuffix;
    if (single)
        suffix = paths.first().isFile() ? QStringLiteral("File") : QStringLiteral("Folder");

    m_nameBox = new ItemNameComboBox(paths, duplicate, historyKeyBase + suffix, this);
    m_initialText = m_nameBox->currentText();
    QtUt::connect(m_nameBox, &ItemNameComboBox::editTextChanged, this, &RenameItemDialog::onTargetNameChanged);

    m_insertButton = new PushButton(this);
    m_insertButton->setMenu(createInsertMenu());
    m_insertButton->hide();
    Translator::install(m_insertButton, [this] { m_insertButton->setText(tr("Insert")); });
    m_previewLabel = new LineLabel(this);
    m_previewLabel->hide();
    Translator::install(m_previewLabel, [this] { m_previewLabel->setText(Texts::get(Texts::Id::Preview)); });
    m_previewList = new ListView(true, false, this);
    m_previewList->hide();

    const int normal = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const int large = 2 * normal;
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(0);
    nameRow->addWidget(new QLabel(tr("New name"), this));
    nameRow->addSpacing(large);
    nameRow->addWidget(m_nameBox, 1);
    if (single) {
        m_advancedButton = new PushButton(Texts::get(Texts::Id::Advanced), this);
        QtUt::connect(m_advancedButton.data(), &PushButton::clicked, this, &RenameItemDialog::toggleAdvancedMode);
        nameRow->addSpacing(normal);
        nameRow->addWidget(m_advancedButton);
    }
    auto* previewRow = new QHBoxLayout();
    previewRow->setSpacing(0);
    previewRow->addWidget(m_previewLabel);
    previewRow->addSpacing(large);
    previewRow->addStretch(1);
    previewRow->addWidget(m_insertButton);

    // The field holds the name itself, which is what is edited; what it
    // draws of a name with characters that are not seen (a right-to-left
    // override, a line feed) is not what the name is, so the name is shown
    // above it as well.
    if (single) {
        const QString name = paths.first().name();
        const QString shown = FileNameCodec::displayText(name);
        if (shown != name) {
            auto* currentRow = new QHBoxLayout();
            currentRow->setSpacing(0);
            auto* caption = new QLabel(tr("Current name"), this);
            auto* newCaption = qobject_cast<QLabel*>(nameRow->itemAt(0)->widget());
            const int width = qMax(caption->sizeHint().width(), newCaption->sizeHint().width());
            caption->setMinimumWidth(width);
            newCaption->setMinimumWidth(width);
            currentRow->addWidget(caption);
            currentRow->addSpacing(large);
            currentRow->addWidget(new ElidedLabel(shown, this), 1);
            layout()->addLayout(currentRow);
        }
    }
    layout()->addLayout(nameRow);
    layout()->addLayout(previewRow);
    layout()->addWidget(m_previewList, 1);

    m_okButton = new PushButton(Texts::get(Texts::Id::Ok), this);
    auto* cancelButton = new PushButton(Texts::get(Texts::Id::Cancel), this);
    auto* bottomRow = new QHBoxLayout();
    bottomRow->setContentsMargins(0, 0, 0, 0);
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        bottomRow->addWidget(help);
    bottomRow->addStretch(1);
    bottomRow->addWidget(createButtonBox(m_okButton, cancelButton));
    layout()->addLayout(bottomRow);
    m_okButton->setDefault(true);

    onTargetNameChanged();

    m_sizePersistor = new WindowSizePersistor(this, QString());
    m_sizePersistor->restoreSize(0.3, 0.4);
    if (single) {
        // Only the preview is worth a remembered height.
        m_sizePersistor->setCaptureHeight(false);
        m_sizePersistor->applyWidth();
        setHeightFixed(true);
    } else {
        m_sizePersistor->applySize();
        toggleAdvancedMode();
    }

    layout()->setSizeConstraint(QLayout::SetMinimumSize);
    m_nameBox->toggleSelection();
    m_nameBox->setFocus();
}

QMenu* RenameItemDialog::createInsertMenu()
{
    auto* menu = new QMenu(this);
    const auto add = [this, menu](const QString& description, const QString& code) {
        QAction* action = menu->addAction(description + QLatin1Char(' ') + code);
        QtUt::connect(action, &QAction::triggered, this, [this, code] { insertCode(code); });
    };
    add(Texts::get(Texts::Id::Name), QStringLiteral("[N]"));
    add(Texts::get(Texts::Id::Extension), QStringLiteral("[E]"));
    menu->addSeparator();
    add(tr("Uppercase name with extension"), QStringLiteral("[U]"));
    add(tr("Uppercase name"), QStringLiteral("[U:[N]]"));
    add(tr("Uppercase extension"), QStringLiteral("[U:[E]]"));
    menu->addSeparator();
    add(tr("Lowercase name with extension"), QStringLiteral("[L]"));
    add(tr("Lowercase name"), QStringLiteral("[L:[N]]"));
    add(tr("Lowercase extension"), QStringLiteral("[L:[E]]"));
    menu->addSeparator();
    add(tr("Counter"), QStringLiteral("[C:3]"));
    menu->addSeparator();
    add(tr("Date modified"), QStringLiteral("[D:yyyy-mm-dd]"));
    add(tr("Time modified"), QStringLiteral("[T:hh-mm]"));
    menu->addSeparator();
    add(tr("Substitute text"), QStringLiteral("[S:<old>:<new>]"));
    menu->addSeparator();
    QAction* help = menu->addAction(Texts::get(Texts::Id::Help));
    QtUt::connect(help, &QAction::triggered, this, [this] { HelpManager::openHelpForWidget(this); });
    return menu;
}

void RenameItemDialog::insertCode(const QString& code)
{
    // Typing replaces a selection; so does an inserted code.
    m_nameBox->lineEdit()->insert(code);
    m_nameBox->setFocus();
}

QString RenameItemDialog::editedText() const
{
    return NameUtils::normalizedUnicode(withoutTypedOuterBlanks(m_nameBox->currentText(), m_initialText));
}

QString RenameItemDialog::targetName() const
{
    const QString name = editedText();
    // A plain name stands as typed: the rename language reads nothing of it.
    return hasAdvancedMode() ? name : TextMatching::escapeForRenameExpression(name);
}

void RenameItemDialog::onTargetNameChanged()
{
    // As typed: the preview shows what blanks would do before they are trimmed.
    if (m_previewModel)
        m_previewModel->update(m_nameBox->currentText());
    m_okButton->setEnabled(!targetName().isEmpty());
}

void RenameItemDialog::toggleAdvancedMode()
{
    if (hasAdvancedMode())
        return;
    m_previewLabel->show();
    m_insertButton->show();
    m_previewList->show();
    m_previewModel = new RenamePreviewModel(m_paths, this);
    m_previewList->setModel(m_previewModel);
    m_previewModel->update(m_nameBox->currentText());

    setHeightFixed(false);
    m_sizePersistor->setCaptureHeight(true);
    m_sizePersistor->applyHeight();
    if (m_advancedButton)
        m_advancedButton->deleteLater();
    m_nameBox->setHistorySettingsKey(historyKeyBase + historyKeyAdvancedSuffix);

    // The name keeps its meaning: what the language reads is escaped.
    const QString text = m_nameBox->currentText();
    const QString escaped = TextMatching::escapeForRenameExpression(text);
    if (escaped.size() != text.size()) {
        m_nameBox->setEditText(escaped);
        QStringList notes;
        if (text.contains(QLatin1Char('[')) || text.contains(QLatin1Char(']')))
            notes.append(tr("Square brackets are used for expressions in Advanced Mode. The current square "
                            "brackets were escaped by prepending \"\\\"."));
        if (text.contains(QLatin1Char('\\')))
            notes.append(tr("A backslash makes the next character literal in Advanced Mode. The current "
                            "backslashes were doubled."));
        WidgetUtils::information(this, Texts::get(Texts::Id::RenameItems), notes.join(QLatin1Char(' ')));
    }
    m_nameBox->setFocus();
}

void RenameItemDialog::showPlainWarning(const QString& text)
{
    WarningMessageBox box(this);
    box.setWindowModality(Qt::WindowModal);
    box.setText(text, Qt::PlainText);
    box.exec();
}

void RenameItemDialog::accept()
{
    // A plain name is checked as typed, since the rename language reads a ':'
    // even when the brackets around it are escaped; it is still a name mask,
    // so "*" may stand for parts of the old name.
    // The name left as it is renames nothing, even one this dialog would not
    // let be typed (a received "a:b?"): nothing is asked or done.
    if (!m_duplicate && !hasAdvancedMode() && m_paths.size() == 1 && m_nameBox->currentText() == m_paths.first().name()) {
        reject();
        return;
    }
    if (!hasAdvancedMode() && !Operations::checkValidName(editedText(), true, this))
        return;
    QString error;
    const QStringList names = RenameUtils::renameItems(m_paths, targetName(), &error);
    // An expression that fails, or gives "." or an empty name, leaves no names to check.
    if (names.size() != m_paths.size()) {
        showPlainWarning(error.isEmpty() ? QCoreApplication::translate("QObject", "Invalid name pattern.") : error);
        return;
    }
    // Names that stay what they are rename nothing: nothing is asked or done.
    bool unchanged = !m_duplicate;
    for (qsizetype i = 0; unchanged && i < names.size(); ++i)
        unchanged = names.at(i) == m_paths.at(i).name();
    if (unchanged) {
        reject();
        return;
    }
    QSet<QString> seen;
    for (const QString& name : names) {
        if (!Operations::checkValidName(name, false, this))
            return;
        if (seen.contains(name)) {
            showPlainWarning(tr("Name \"%1\" is not unique.").arg(FileNameCodec::displayText(name)));
            return;
        }
        seen.insert(name);
    }
    // The history keeps the name as it was used.
    m_nameBox->setEditText(withoutTypedOuterBlanks(m_nameBox->currentText(), m_initialText));
    m_nameBox->saveHistory();
    QDialog::accept();
}

}
