#include "gui/preferences/preferencesdialog.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/objectutils.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/preferencekeys.h"
#include "core/services/sharedlistslock.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/buttongroup.h"
#include "gui/foundation/closingwindowhandler.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/offthreadwait.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/searchablebuttongroup.h"
#include "gui/foundation/searchlineedit.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/verticalscrollarea.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowstatepersistor.h"
#include "gui/preferences/advancedpreferencespage.h"
#include "gui/preferences/appearancepreferencespage.h"
#include "gui/preferences/generalpreferencespage.h"
#include "gui/preferences/imageviewerpreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

#include <optional>

#include <cerrno>
#include <sys/stat.h>

namespace OB {

namespace {

using Id = Texts::Id;

const int pageCount = 3;
const QString activePageKey = QStringLiteral("PreferencesDialog/ActivePage");
const QString exportFolderKey = QStringLiteral("PreferencesDialog/ExportFolder");
const QString settingsPrefix = QStringLiteral("Preferences/");

// The key-shortcut table writes itself only when the program ends; the store
// must hold its keys now, for an export to carry them and an import to keep
// what it does not replace.
void saveShortcuts()
{
    if (const ShortcutManager* shortcuts = ShortcutManager::instance())
        shortcuts->saveToSettings();
}

bool visibleTo(const QWidget* widget, const QWidget* window)
{
    return widget && widget->isVisibleTo(window);
}

struct ImportFile
{
    QByteArray content;
    // Why the file cannot be read; empty when it was.
    QString error;
    bool tooLarge = false;
};

// The file whole, when it is a regular file no larger than the import limit:
// its size is looked at before anything is read, and no more than the limit
// is read should it grow meanwhile.
ImportFile readImportFile(const QString& fileName)
{
    ImportFile read;
    struct stat status;
    const FileHandle file = FileHandle::openRegularFile(FileNameCodec::encode(fileName), &status);
    if (!file.isValid()) {
        read.error = errno == EINVAL ? PreferencesDialog::tr("it is not a regular file.") : qt_error_string(errno);
        return read;
    }
    if (status.st_size > PreferencesDialog::importByteLimit) {
        read.tooLarge = true;
        return read;
    }
    read.content.resize(PreferencesDialog::importByteLimit + 1);
    const qint64 got = file.read(read.content.data(), read.content.size());
    if (got < 0) {
        read.error = qt_error_string(errno);
        read.content.clear();
        return read;
    }
    read.tooLarge = got > PreferencesDialog::importByteLimit;
    read.content.truncate(read.tooLarge ? 0 : got);
    return read;
}

// The start of a text that a file brought, for a message: a key or a value
// may be of any length, and the box would grow with it.
QString startOf(const QString& text)
{
    constexpr qsizetype shown = 80;
    if (text.size() <= shown)
        return text;
    // Never half a character.
    const qsizetype cut = text.at(shown - 1).isHighSurrogate() ? shown - 1 : shown;
    return text.left(cut) + QChar(0x2026);
}

// Settings keys for a message: the first few, each with its note when it has
// one, then how many more.
QString keyList(const QStringList& keys, const QHash<QString, QString>& notes = {})
{
    constexpr int shown = 8;
    QStringList quoted;
    for (const QString& key : keys.mid(0, shown)) {
        QString item = QLatin1Char('"') + startOf(key) + QLatin1Char('"');
        if (notes.contains(key))
            item += QStringLiteral(" (") + startOf(notes.value(key)) + QLatin1Char(')');
        quoted.append(item);
    }
    QString text = quoted.join(QStringLiteral(", "));
    if (keys.size() > shown)
        text += QLatin1Char(' ') + PreferencesDialog::tr("and %n more", nullptr, int(keys.size() - shown));
    return text;
}

}

PreferencesDialog::PreferencesDialog()
    : BaseMainWindow(QStringLiteral("preferences"))
{
    ClosingWindowHandler::registerClosingHandler(this);

    m_pageButtons = new SearchableButtonGroup(pageCount, Qt::Vertical, activePageKey, nullptr);
    m_pageButtons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_pageButtons->registerAsEventHandlerFor(this);
    connect(m_pageButtons->buttonGroup(), &ButtonGroup::indexChanged, this, &PreferencesDialog::updateFilter);
    connect(m_pageButtons->searchLineEdit(), &QLineEdit::textChanged, this, &PreferencesDialog::updateFilter);

    m_scrollArea = new VerticalScrollArea(nullptr);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_form = new FormWidget(nullptr);
    // A plain form has no margins; inside the scroll area the style's look better.
    m_form->layout()->setContentsMargins(-1, -1, -1, -1);
    m_scrollArea->setWidget(m_form);
    m_form->show();

    createPages();

    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    auto* buttonColumn = new QVBoxLayout();
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->addWidget(m_pageButtons);
    buttonColumn->addStretch(1);
    top->addLayout(buttonColumn);
    top->addWidget(m_scrollArea);
    layout()->addLayout(top);

    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        bottom->addWidget(help);
    bottom->addStretch(1);
    auto* close = new PushButton(nullptr);
    close->setAutoDefault(false);
    Translator::install(close, [close] { close->setText(Texts::get(Id::Close)); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(close);
    layout()->addLayout(bottom);

    WindowStatePersistor::watchGeometry(this, 0.4, 0.4);

    Translator::install(this, [this] { retranslate(); });

    initializePages();
    updateFilter();
    m_pageButtons->setFocus();
}

PreferencesDialog::~PreferencesDialog() = default;

// The pages in button order.
void PreferencesDialog::createPages()
{
    auto* general = new GeneralPreferencesPage(this);
    connect(general, &GeneralPreferencesPage::importPreferencesClicked, this, &PreferencesDialog::importPreferences);
    connect(general, &GeneralPreferencesPage::exportPreferencesClicked, this, &PreferencesDialog::exportPreferences);
    connect(general, &GeneralPreferencesPage::resetPreferencesClicked, this, &PreferencesDialog::resetPreferences);
    addPage(general);
    addPage(new AppearancePreferencesPage(this));
    addPage(new AdvancedPreferencesPage(this));
}

void PreferencesDialog::addPage(PreferencesDialogPage* page)
{
    m_pages.append(page);
    for (const PreferencesDialogItem& item : page->dialogItems()) {
        for (QWidget* widget : {static_cast<QWidget*>(item.label), item.widget}) {
            if (!widget)
                continue;
            widget->setParent(this);
            widget->hide();
        }
    }
}

void PreferencesDialog::initializePages()
{
    ObjectUtils::blockAllSignals(this, true);
    for (PreferencesDialogPage* page : std::as_const(m_pages))
        page->initialize();
    ObjectUtils::blockAllSignals(this, false);
}

void PreferencesDialog::updateFilter()
{
    const QString text = m_pageButtons->searchLineEdit()->text();
    if (!text.isEmpty()) {
        for (PreferencesDialogPage* page : std::as_const(m_pages))
            page->setFilter(text);
    } else {
        const int checked = m_pageButtons->buttonGroup()->currentIndex();
        for (qsizetype i = 0; i < m_pages.size(); ++i) {
            const bool visible = checked == -1 || checked == i;
            for (const PreferencesDialogItem& item : m_pages.at(i)->dialogItems()) {
                item.label->setVisible(visible);
                item.widget->setVisible(visible);
            }
        }
    }

    // Shown rows go into the form in page order; the others back to the window.
    QFormLayout* formLayout = m_form->layout();
    for (const PreferencesDialogPage* page : std::as_const(m_pages)) {
        for (const PreferencesDialogItem& item : page->dialogItems()) {
            const bool shown = visibleTo(item.label, this) && visibleTo(item.widget, this);
            int row = -1;
            QFormLayout::ItemRole role;
            formLayout->getWidgetPosition(item.widget, &row, &role);
            if (row >= 0) {
                // The layout items go; their widgets stay.
                const QFormLayout::TakeRowResult taken = formLayout->takeRow(row);
                delete taken.labelItem;
                delete taken.fieldItem;
            }
            if (shown) {
                m_form->addRow(item.label, item.widget);
            } else {
                item.label->setParent(this);
                item.widget->setParent(this);
            }
        }
    }
    // Hiding and showing rebuilds the layout at once.
    m_form->hide();
    m_form->show();
    m_scrollArea->verticalScrollBar()->setValue(0);
}

void PreferencesDialog::retranslate()
{
    setWindowTitle(QStringLiteral("%1 - %2 (%3)")
                       .arg(QCoreApplication::applicationName(), Texts::get(Id::Preferences),
                            Texts::get(Id::Experimental)));
    m_pageButtons->buttonGroup()->setLabels({tr("General"), tr("Appearance"), tr("Advanced")});
}

QString PreferencesDialog::exportFolder() const
{
    return CoreObjects::settings()->value(exportFolderKey, QDir::homePath()).toString();
}

void PreferencesDialog::setExportFolder(const QString& fileName)
{
    CoreObjects::settings()->setValue(exportFolderKey, QFileInfo(fileName).absolutePath());
}

void PreferencesDialog::openFileDialog(const QString& caption, const QString& path, bool saving,
                                       void (PreferencesDialog::*chosen)(const QString&))
{
    auto* dialog = new QFileDialog(this, caption, path, tr("JSON file (*.json)"));
    dialog->setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, chosen);
    dialog->open();
}

void PreferencesDialog::exportPreferences()
{
    openFileDialog(tr("Export preferences"), exportFolder() + QStringLiteral("/ombrix-settings.json"), true,
                   &PreferencesDialog::doExportPreferences);
}

void PreferencesDialog::doExportPreferences(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    QJsonObject object;
    {
        const SharedListsLock lock(SharedListsLock::Wait::No);
        if (!lock.isHeld()) {
            tellListsBusy();
            return;
        }
        saveShortcuts();
        QSettings* settings = CoreObjects::settings();
        const QStringList keys = settings->allKeys();
        for (const QString& key : keys) {
            if (key.startsWith(settingsPrefix))
                object.insert(key, QJsonValue::fromVariant(settings->value(key)));
        }
    }

    // Written beside and put in place whole, so that a failure (a full disk)
    // leaves an earlier export as it was.
    const ErrorCode written = FileSystem::replaceFileContent(Path::fromString(fileName, false),
                                                            QJsonDocument(object).toJson(QJsonDocument::Indented));
    setExportFolder(fileName);
    if (written == ErrorCode::Success) {
        WidgetUtils::information(this, tr("Preferences have been exported to \"%1\".").arg(fileName));
    } else {
        const QString reason = written == ErrorCode::Refused ? tr("the file may not be written, or no room is left.")
                                                             : tr("the file cannot be written.");
        WidgetUtils::warning(this, tr("Preferences could not be exported to \"%1\": %2").arg(fileName, reason));
    }
    WidgetUtils::activateWindow(this);
}

void PreferencesDialog::tellListsBusy()
{
    // Never waited for here: it may take another instance long to let go.
    WidgetUtils::warning(this, tr("Another running instance of the program is saving its lists (bookmarks, key "
                                  "shortcuts) right now. Please try again in a moment."));
    WidgetUtils::activateWindow(this);
}

void PreferencesDialog::importPreferences()
{
    openFileDialog(tr("Import preferences"), exportFolder(), false, &PreferencesDialog::doImportPreferences);
}

void PreferencesDialog::doImportPreferences(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    setExportFolder(fileName);
    const ImportFile read = OffThreadWait::result<ImportFile>([&fileName] { return readImportFile(fileName); });
    if (!read.error.isEmpty() || read.tooLarge) {
        const QString text = read.tooLarge
                                 ? tr("\"%1\" is no preferences file: it is larger than %2.")
                                       .arg(fileName, QLocale().formattedDataSize(importByteLimit, 0))
                                 : tr("Preferences could not be read from \"%1\": %2").arg(fileName, read.error);
        WidgetUtils::warning(this, text);
        WidgetUtils::activateWindow(this);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read.content, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        const QString reason = error.error != QJsonParseError::NoError
                                   ? tr("it is not valid JSON (%1).").arg(error.errorString())
                                   : tr("it does not hold a JSON object.");
        WidgetUtils::warning(this, tr("\"%1\" is no preferences file: %2").arg(fileName, reason));
        WidgetUtils::activateWindow(this);
        return;
    }

    // Only what an export writes, each value of its preference's type: other
    // keys (user commands, bookmarks) would run or show things the user never
    // chose in the preferences. Nor are the programs taken (the text editor,
    // the terminal): they belong to the computer they were chosen on, and a
    // file from elsewhere must not decide what runs here. Numbers are held to
    // what the preferences offer.
    const QJsonObject object = document.object();
    QStringList taken;
    QStringList limited;
    QHash<QString, QString> limits;
    QStringList programs;
    QStringList ignored;
    // The key shortcuts are lists that other instances share.
    std::optional<SharedListsLock> lock(std::in_place, SharedListsLock::Wait::No);
    if (!lock->isHeld()) {
        tellListsBusy();
        return;
    }
    saveShortcuts();
    QSettings* settings = CoreObjects::settings();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const bool preference = it.key().startsWith(settingsPrefix);
        if (preference && PreferenceKeys::isProgram(it.key())) {
            programs.append(it.key());
            continue;
        }
        // The key first: a value of no use is never converted, whatever it holds.
        if (!preference || !PreferenceKeys::isDeclared(it.key())) {
            ignored.append(it.key());
            continue;
        }
        const QVariant given = it.value().toVariant();
        const QVariant value = PreferenceKeys::clamped(it.key(), given);
        if (PreferenceKeys::accepts(it.key(), value)) {
            settings->setValue(it.key(), value);
            taken.append(it.key());
            if (value != given) {
                limited.append(it.key());
                limits.insert(it.key(), value.toString());
            }
        } else {
            ignored.append(it.key());
        }
    }

    CorePreferences::load();
    Preferences::load();
    // Else the table would write its old keys over the imported ones at the end.
    if (ShortcutManager* shortcuts = ShortcutManager::instance())
        shortcuts->loadFromSettings();
    // The image viewer's keys travel in the file too; open viewers follow.
    if (ImageViewerPreferences* imageViewer = ImageViewerPreferences::instance())
        imageViewer->load();
    initializePages();
    // Not held while the box waits for the user.
    lock.reset();

    QString text = tr("Preferences have been imported.") + QStringLiteral("\n\n")
                   + tr("Taken: %n preference(s)", nullptr, int(taken.size()));
    text += taken.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + keyList(taken) + QLatin1Char('.');
    if (!limited.isEmpty())
        text += QLatin1Char('\n') + tr("Held to what the preferences offer: %1.").arg(keyList(limited, limits));
    if (!programs.isEmpty())
        text += QLatin1Char('\n')
                + tr("Left out, as they start programs of this computer: %1.").arg(keyList(programs));
    if (!ignored.isEmpty())
        text += QLatin1Char('\n') + tr("Ignored, as no preference or not a value it takes: %1.").arg(keyList(ignored));
    WidgetUtils::information(this, text);
    WidgetUtils::activateWindow(this);
}

void PreferencesDialog::resetPreferences()
{
    const QString text = tr("Default preferences will be restored.") + QLatin1Char(' ')
                         + Texts::get(Id::DoYouWantToContinue);
    QMessageBox* box = WidgetUtils::openYesNoMessageBox(this, tr("Reset preferences"), text, true);
    // Decided by role: the box's own result codes do not tell Yes from No.
    connect(box, &QMessageBox::buttonClicked, this, [this, box](QAbstractButton* button) {
        if (box->buttonRole(button) != QMessageBox::AcceptRole)
            return;
        CorePreferences::reset();
        Preferences::reset();
        initializePages();
        if (Preferences* preferences = Preferences::instance())
            emit preferences->changed();
    });
}

}
