/*
 * Builds the form for one bookmark and turns what was entered into a Bookmark value. The
 * constructor looks the folder up in the shared list to choose between editing and adding.
 * accept() parses the path and fills the result, which the opener reads when the dialog is
 * accepted and can pass to storeBookmark(). Removing changes the shared list directly and ends in
 * a rejection, so nothing is handed back.
 */
#include "gui/operations/bookmarkeditdialog.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/services/bookmarks.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/foundation/buttonbox.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/keyshortcutedit.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/messagedialogs.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"

#include <QHBoxLayout>
#include <QPointer>

namespace OB {

BookmarkEditDialog::BookmarkEditDialog(const Path& path, bool allowRemove, bool showAllButton, QWidget* parent)
    : BaseDialog(QStringLiteral("edit_bookmark"), parent)
    , m_path(path)
{
    const Bookmarks* bookmarks = CoreObjects::bookmarks();
    Bookmark initial;
    // A null path asks for a new bookmark, so there is nothing to look up and the fields start
    // from an empty one.
    if (!path.isNull())
        initial = bookmarks->findByPath(path);
    // An entry found without a name counts as an addition; the name of the folder is then proposed
    // below.
    m_editMode = !path.isNull() && !initial.path.isNull() && !initial.name.isEmpty();
    // A name is text the user reads and types, not file-name bytes.
    if (initial.name.isEmpty())
        initial.name = FileNameCodec::displayText(path.name());

    m_nameEdit = new LineEdit(this);
    m_nameEdit->setText(initial.name);
    m_nameEdit->selectAll();
    QtUt::connect(m_nameEdit, &QLineEdit::textEdited, this, &BookmarkEditDialog::updateButtons);

    m_pathEdit = new PathLineEdit(PathCompletionScope::Dirs, this);
    m_pathEdit->setPath(path);
    QtUt::connect(m_pathEdit, &QLineEdit::textEdited, this, &BookmarkEditDialog::updateButtons);

    m_shortcutEdit = new KeyShortcutEdit(QKeySequence(), this);
    m_shortcutEdit->setShortcut(initial.shortcut);

    auto* nameLabel = new FormLabel(this);
    auto* pathLabel = new FormLabel(this);
    auto* shortcutLabel = new FormLabel(this);
    auto* form = new FormWidget(this);
    form->addRow(nameLabel, m_nameEdit);
    form->addRow(pathLabel, m_pathEdit);
    form->addRow(shortcutLabel, m_shortcutEdit);
    layout()->addWidget(form);

    PushButton* showAll = nullptr;
    if (showAllButton) {
        showAll = new PushButton(this);
        QtUt::connect(showAll, &QPushButton::clicked, this, &BookmarkEditDialog::showAllBookmarks);
    }

    setWindowTitle(Texts::get(m_editMode ? Texts::Id::EditBookmark : Texts::Id::AddBookmark));
    m_confirmButton = new PushButton(this);
    m_confirmButton->setDefault(true);
    QtUt::connect(m_confirmButton, &QPushButton::clicked, this, &BookmarkEditDialog::accept);
    m_removeButton = new PushButton(this);
    QtUt::connect(m_removeButton, &QPushButton::clicked, this, &BookmarkEditDialog::removeBookmark);
    auto* cancelButton = new PushButton(this);
    QtUt::connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The local pointers are captured by value because they end with the constructor, while the
    // widgets live on as descendants of the dialog.
    Translator::install(this, [=, this] {
        nameLabel->setText(Texts::get(Texts::Id::Name));
        pathLabel->setText(Texts::get(Texts::Id::Path));
        shortcutLabel->setText(Texts::get(Texts::Id::KeyShortcut));
        m_shortcutEdit->setToolTip(tr("(optional)\nActivate the field and press the shortcut."));
        if (showAll)
            showAll->setText(tr("Show all..."));
        m_confirmButton->setText(m_editMode ? tr("Update") : Texts::get(Texts::Id::Add));
        m_removeButton->setText(Texts::get(Texts::Id::Remove));
        cancelButton->setText(Texts::get(Texts::Id::Cancel));
    });

    auto* equalizer = new WidthEqualizer(this);
    for (PushButton* button : {m_confirmButton, m_removeButton, cancelButton})
        button->setWidthEqualizer(equalizer);
    ButtonBox buttons;
    buttons << m_confirmButton << m_removeButton << cancelButton;

    auto* bottomRow = new QHBoxLayout();
    bottomRow->setContentsMargins(0, 0, 0, 0);
    if (showAll)
        bottomRow->addWidget(showAll);
    bottomRow->addStretch(1);
    bottomRow->addLayout(buttons.layout());
    layout()->addLayout(bottomRow);

    // Needs both a stored bookmark and the caller's consent. The preferences page passes false, as
    // it has a remove button of its own.
    m_removeButton->setVisible(m_editMode && allowRemove);
    // Setting a text from code does not emit textEdited, so the prefilled fields have not
    // triggered this. It reads the confirm button and can only run once that exists.
    updateButtons();
    WindowSizePersistor::watchWidth(this, 0.3);
}

BookmarkEditDialog::~BookmarkEditDialog() = default;

void BookmarkEditDialog::accept()
{
    const QString text = m_pathEdit->text();
    // A failed parse keeps the dialog open and leaves m_bookmark as it was.
    const ParseResult parsed = Operations::parsePath(text, this);
    if (!parsed.result.isOk()) {
        // The dialog may be closed while the message is up.
        QPointer<BookmarkEditDialog> self(this);
        MessageDialogs::invalidPath(text, this);
        if (self)
            m_pathEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString shortcutText = m_shortcutEdit->text();
    m_bookmark.name = m_nameEdit->text();
    m_bookmark.path = parsed.path;
    m_bookmark.shortcut =
        shortcutText.isEmpty() ? QKeySequence() : QKeySequence(shortcutText, QKeySequence::NativeText);
    // Comes last: handlers of the accepted signal read bookmark(), which has to be filled by then.
    BaseDialog::accept();
}

void BookmarkEditDialog::updateButtons()
{
    // A quick check while typing. accept() still parses the path and can refuse it.
    m_confirmButton->setEnabled(!m_nameEdit->text().isEmpty() && !m_pathEdit->path().isNull());
}

void BookmarkEditDialog::removeBookmark()
{
    // The folder the dialog was opened for, whatever the path field says now.
    CoreObjects::bookmarks()->remove(m_path);
    // An acceptance would let the opener store the bookmark that was just removed.
    reject();
}

void BookmarkEditDialog::showAllBookmarks()
{
    // Read before close(), which may schedule the deletion of this dialog. The preferences get the
    // parent as owner because this window is going away.
    QWidget* owner = parentWidget();
    close();
    Operations::showBookmarkPreferences(owner);
}

int BookmarkEditDialog::storeBookmark(int index, const Path& original, const Bookmark& bookmark)
{
    Bookmarks* bookmarks = CoreObjects::bookmarks();
    // The row counts only while it still holds the original path. If row 2 is being edited and row
    // 0 is removed meanwhile, the bookmark now stands at row 1: the comparison fails, the search
    // by path gives 1, and row 1 is written.
    const bool stillThere =
        index >= 0 && index < bookmarks->count() && bookmarks->items().at(index).path.toString() == original.toString();
    if (index >= 0 && !stillThere)
        index = bookmarks->findIndexByPath(original);
    // Negative either because the caller asked for a new bookmark or because the search found
    // nothing.
    if (index < 0) {
        bookmarks->addBookmark(bookmark);
        return bookmarks->count() - 1;
    }
    bookmarks->setBookmark(index, bookmark);
    return index;
}

}
