/*
 * Shows the shared bookmark list as a table and changes it in place. The model answers from the
 * list itself and passes its changed signal on as modelChanged, which also refreshes the buttons.
 * The slots take the current row from the view, change the list and then select a fitting row
 * through setCurrentRow(). Adding and editing open a dialog without waiting for it and store the
 * result on acceptance, when the list may already look different.
 */
#include "gui/operations/bookmarkspreferences.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/services/bookmarks.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/operations/bookmarkeditdialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

namespace OB {

namespace {

// These number the texts in the order rowData() builds them, and the other column methods compare
// against them. A new column has to be added in all of these places and in columnCount().
constexpr int nameColumn = 0;
constexpr int pathColumn = 1;
constexpr int shortcutColumn = 2;

// Used for the cell and for the width placeholder alike, so the column is measured with the text
// it shows.
QString shortcutText(const Bookmark& bookmark)
{
    return bookmark.shortcut.toString(QKeySequence::NativeText);
}

}

BookmarksModel::BookmarksModel(QObject* parent)
    : ListModel(parent)
{
    // Signal to signal, with the model as receiver: the link ends with the model, while the list
    // lives on.
    QtUt::connect(CoreObjects::bookmarks(), &Bookmarks::changed, this, &ListModel::modelChanged);
}

int BookmarksModel::itemCount() const
{
    return CoreObjects::bookmarks()->count();
}

int BookmarksModel::columnCount() const
{
    return 3;
}

QString BookmarksModel::columnName(int column) const
{
    switch (column) {
    case nameColumn:
        return Texts::get(Texts::Id::Name);
    case pathColumn:
        return Texts::get(Texts::Id::Path);
    case shortcutColumn:
        return Texts::get(Texts::Id::KeyShortcut);
    default:
        return QString();
    }
}

RowData BookmarksModel::rowData(int row) const
{
    RowData data;
    const QList<Bookmark>& items = CoreObjects::bookmarks()->items();
    // A row outside the list gives empty data instead of an access past the end.
    if (row < 0 || row >= items.size())
        return data;
    const Bookmark& bookmark = items.at(row);
    data.texts = {bookmark.name, FileNameCodec::displayText(bookmark.path.toFormattedPath()), shortcutText(bookmark)};
    data.alternatedBackground = Preferences::hasAlternatedBackground(row);
    return data;
}

int BookmarksModel::columnWidthPolicy(int column) const
{
    return column == pathColumn ? 1 : 0;
}

// The name and key columns offer the texts they really hold. The path column offers one fixed
// sample, so long paths have no influence on the answer.
QStringList BookmarksModel::columnWidthPlaceholder(int column) const
{
    QStringList texts;
    switch (column) {
    case nameColumn:
        for (const Bookmark& bookmark : CoreObjects::bookmarks()->items())
            texts.append(bookmark.name);
        break;
    case pathColumn:
        texts.append(QStringLiteral("XXXXXXXXXX"));
        break;
    case shortcutColumn:
        for (const Bookmark& bookmark : CoreObjects::bookmarks()->items())
            texts.append(shortcutText(bookmark));
        break;
    default:
        break;
    }
    return texts;
}

BookmarksPreferences::BookmarksPreferences(QWidget* parent)
    : QWidget(parent)
{
    // Done before the model connects to the list, so the view starts out with the refreshed state.
    CoreObjects::bookmarks()->refresh();

    m_listView = new ListView(true, false, this);
    m_model = new BookmarksModel(m_listView);
    m_listView->setModel(m_model);

    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), m_listView);
    // Limits the key to moments when the list view itself has the focus; pressing Delete on one of
    // the buttons removes nothing.
    deleteKey->setContext(Qt::WidgetShortcut);
    QtUt::connect(deleteKey, &QShortcut::activated, this, &BookmarksPreferences::removeBookmark);

    auto* equalizer = new WidthEqualizer(this);
    // Creates a button without a text; the translation function below supplies it. The slot
    // parameter is generic so that a member function pointer can be passed straight through.
    auto makeButton = [this, equalizer](auto slot) {
        auto* button = new PushButton(this);
        button->setWidthEqualizer(equalizer);
        QtUt::connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    PushButton* addButton = makeButton(&BookmarksPreferences::addBookmark);
    m_editButton = makeButton(&BookmarksPreferences::editBookmark);
    m_removeButton = makeButton(&BookmarksPreferences::removeBookmark);
    m_upButton = makeButton(&BookmarksPreferences::moveUp);
    m_downButton = makeButton(&BookmarksPreferences::moveDown);
    m_sortButton = makeButton(&BookmarksPreferences::sortBookmarks);
    PushButton* resetButton = makeButton(&BookmarksPreferences::resetBookmarks);
    Translator::install(this, [=, this] {
        addButton->setText(Texts::get(Texts::Id::Add));
        m_editButton->setText(Texts::get(Texts::Id::Edit));
        m_removeButton->setText(Texts::get(Texts::Id::Remove));
        m_upButton->setText(Texts::get(Texts::Id::Up));
        m_downButton->setText(Texts::get(Texts::Id::Down));
        m_sortButton->setText(tr("Sort"));
        resetButton->setText(Texts::get(Texts::Id::Reset));
    });

    // The activated row is the one edited, whatever the press did to the current row.
    QtUt::connect(m_listView, &ListView::itemActivated, this, [this](int index) {
        setCurrentRow(index);
        editBookmark();
    });
    QtUt::connect(m_listView, &ListView::currentItemChanged, this, &BookmarksPreferences::updateButtonStates);
    // A changed list leaves the view without a current row, also when another window changed it.
    QtUt::connect(m_model, &ListModel::modelChanged, this, &BookmarksPreferences::updateButtonStates);

    auto* buttonRow = new QHBoxLayout();
    for (PushButton* button : {addButton, m_editButton, m_removeButton, m_upButton, m_downButton, m_sortButton,
                               resetButton})
        buttonRow->addWidget(button);
    buttonRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttonRow);
    layout->addWidget(m_listView);

    updateButtonStates();
}

BookmarksPreferences::~BookmarksPreferences() = default;

void BookmarksPreferences::updateButtonStates()
{
    // Taken before the first setEnabled() call, since disabling the focused button moves the focus
    // and the old holder would be unknown.
    const QWidget* focused = QApplication::focusWidget();
    // No current row becomes -1, which fails each of the row checks below. With three rows, row 0
    // disables Up, row 2 disables Down and row 1 allows both.
    const int current = m_listView->hasCurrentIndex() ? m_listView->currentIndex() : -1;
    const int count = CoreObjects::bookmarks()->count();
    m_editButton->setEnabled(current >= 0);
    m_removeButton->setEnabled(current >= 0);
    m_upButton->setEnabled(current > 0);
    m_downButton->setEnabled(current >= 0 && current < count - 1);
    m_sortButton->setEnabled(count > 0);
    // A button that lost the focus by being disabled hands it to the list.
    if (focused && focused != QApplication::focusWidget())
        m_listView->setFocus(Qt::OtherFocusReason);
}

void BookmarksPreferences::addBookmark()
{
    // The null path makes the dialog start in add mode, and -1 below makes storeBookmark() append.
    auto* dialog = new BookmarkEditDialog(Path(), false, false, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The page is the receiver, so nothing is stored through it once it is gone. The dialog can
    // still be read here because WA_DeleteOnClose only defers its deletion.
    QtUt::connect(dialog, &QDialog::accepted, this, [this, dialog] {
        setCurrentRow(BookmarkEditDialog::storeBookmark(-1, Path(), dialog->bookmark()));
    });
    // Returns at once and blocks only the parent window; the result arrives through the accepted
    // signal.
    dialog->open();
}

void BookmarksPreferences::editBookmark()
{
    if (!m_listView->hasCurrentIndex())
        return;
    const int index = m_listView->currentIndex();
    // A copy, because the list can change while the dialog is open. Together with the index it
    // lets storeBookmark() find the bookmark again.
    const Path path = CoreObjects::bookmarks()->items().at(index).path;
    auto* dialog = new BookmarkEditDialog(path, false, false, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QtUt::connect(dialog, &QDialog::accepted, this, [this, dialog, index, path] {
        setCurrentRow(BookmarkEditDialog::storeBookmark(index, path, dialog->bookmark()));
    });
    dialog->open();
}

void BookmarksPreferences::removeBookmark()
{
    if (m_listView->hasCurrentIndex()) {
        const int index = m_listView->currentIndex();
        Bookmarks* bookmarks = CoreObjects::bookmarks();
        bookmarks->remove(bookmarks->items().at(index).path);
        // The following row moves into the freed index and becomes current. Removing row 2 of
        // three selects row 1, the new last one. Removing the only row gives -1, which selects
        // nothing but still refreshes the buttons.
        setCurrentRow(qMin(index, bookmarks->count() - 1));
    }
    m_listView->setFocus(Qt::OtherFocusReason);
}

// The selection follows the moved bookmark, so pressing the same button repeatedly carries one
// bookmark along. The target is not checked here; moveUp() and moveDown() keep it within the list.
void BookmarksPreferences::moveItem(int from, int to)
{
    CoreObjects::bookmarks()->move(from, to);
    setCurrentRow(to);
    m_listView->scrollToCurrentIndex(ListView::ScrollIntoViewLeast);
    m_listView->setFocus(Qt::OtherFocusReason);
}

void BookmarksPreferences::moveUp()
{
    const int current = m_listView->hasCurrentIndex() ? m_listView->currentIndex() : -1;
    // Stops at row 0 and also covers -1 for no current row.
    if (current > 0)
        moveItem(current, current - 1);
}

void BookmarksPreferences::moveDown()
{
    const int current = m_listView->hasCurrentIndex() ? m_listView->currentIndex() : -1;
    // The last row has nowhere to go: with three rows, only rows 0 and 1 pass.
    if (current >= 0 && current < CoreObjects::bookmarks()->count() - 1)
        moveItem(current, current + 1);
}

void BookmarksPreferences::sortBookmarks()
{
    Bookmarks* bookmarks = CoreObjects::bookmarks();
    const bool hadCurrent = m_listView->hasCurrentIndex();
    // Copied before sorting, because afterwards the old row number may belong to another bookmark.
    const QString name = hadCurrent ? bookmarks->items().at(m_listView->currentIndex()).name : QString();
    bookmarks->sortByName();
    // Without a current row before the sort, none is chosen after it.
    const int index = hadCurrent ? bookmarks->findIndexByName(name, Qt::CaseSensitive) : -1;
    if (index >= 0)
        setCurrentRow(index);
    m_listView->setFocus(Qt::OtherFocusReason);
}

void BookmarksPreferences::resetBookmarks()
{
    MessageBox box(MessageBox::Question, this);
    box.setWindowTitle(tr("Reset bookmarks"));
    box.setText(tr("Do you want to restore default bookmarks?"), Qt::PlainText);
    box.setYesNoButtons(true);
    // Any other result, such as dismissing the box, leaves the list as it is.
    if (box.exec() == QDialog::Accepted)
        CoreObjects::bookmarks()->reset();
    m_listView->setFocus(Qt::OtherFocusReason);
}

// A row outside the list is ignored, not clamped, so callers may pass -1. The buttons are
// refreshed in either case.
void BookmarksPreferences::setCurrentRow(int row)
{
    if (row >= 0 && row < CoreObjects::bookmarks()->count())
        m_listView->setCurrentIndex(row);
    updateButtonStates();
}

}
