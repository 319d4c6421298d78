/*
 * Shows a short tour of the program as a stack of pages with Previous, Next and Close buttons,
 * preceded by a page of basic settings on a first run. The constructor adds the pages in display
 * order, then the buttons and their keys, and opens page 0. Buttons, Page Up and Page Down, and
 * the wheel all end in goToPage(), which keeps the visible buttons, the title and the focus in
 * step with the current page. Texts are given as functions, so that they can be fetched again when
 * the language changes.
 */
#include "gui/app/introductiondialog.h"

#include "core/paths/texts.h"
#include "core/services/translator.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/iconlabel.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/preferences/preferencesutils.h"
#include "gui/preferences/themecombobox.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QWheelEvent>

namespace OB {

namespace {

// The parts go in as markup, which lets the page texts use tags such as <b>. The multi-argument
// arg() fills both places in one pass, so a "%2" inside the heading would not be replaced.
QString pageText(const QString& heading, const QString& paragraph)
{
    return QStringLiteral("<h3>%1</h3><p>%2</p>").arg(heading, paragraph);
}

QString pageText(const QString& heading, const QString& first, const QString& second)
{
    return QStringLiteral("<h3>%1</h3><p>%2</p><p>%3</p>").arg(heading, first, second);
}

// Sets the text now and again in every new language.
void translated(QLabel* label, const std::function<QString()>& text)
{
    // The function is kept rather than its result, because tr() has to run again to give the text
    // in the new language.
    Translator::install(label, [label, text] { label->setText(text()); });
}

}

// The order matters: the pages come first, as the window title and the choice of the last page
// depend on their number, which is five on a first run and four otherwise.
IntroductionDialog::IntroductionDialog(bool firstRun, QWidget* parent)
    : QDialog(parent)
    , m_pages(new QStackedWidget(this))
    , m_previousButton(new PushButton(this))
    , m_nextButton(new PushButton(this))
    , m_closeButton(new PushButton(this))
{
    if (firstRun)
        addSetupPage();
    translated(addPage(), [] {
        return pageText(tr("Overview"),
                        tr("Ombrix is a practical modern file manager for the Linux desktop. Its aim is to help you "
                           "organize your files and folders and work with them as efficiently as possible."),
                        tr("Ombrix will help you with navigating in your file system, filtering and sorting of "
                           "items, copying, moving, renaming, deleting, creating archives or extracting items from "
                           "archives, finding files based on various criteriea, viewing text files, binary files "
                           "or images and much more..."));
    });
    translated(addPage(), [] {
        return pageText(tr("Easy navigation and filtering"),
                        tr("Ombrix makes navigating accross distant folders very quick and easy. Just press "
                           "<b>Space bar</b> and start typing the name of the folder where you want to jump to. "
                           "Ombrix will automatically offer you your favorite folders or the folders which you "
                           "recently visited or worked with. "),
                        tr("Ombrix also makes easier to find an item among many items in a folder. Just start "
                           "typing any text and Ombrix will automatically filter the items with names which match "
                           "the text you wrote. If you want to clear the filter, just press Escape."));
    });
    translated(addPage(), [] {
        return pageText(tr("Two panels and folder tabs"),
                        tr("Ombrix shows two folders side by side. Copy or move the selected items to the other "
                           "panel with <b>F5</b> or <b>F6</b>, and press <b>Tab</b> to switch between the "
                           "panels."),
                        tr("One row of folder tabs serves both panels: a tab keeps a folder and opens it in the "
                           "active panel. Bookmarks and user commands are in the menus and on the toolbars."));
    });
    // Close appears on whichever page was added last, so a page added below this one would take it
    // over.
    translated(addPage(), [] {
        return pageText(tr("Let's start"), tr("You are now ready to start using Ombrix. Enjoy it!"));
    });

    auto* iconLabel = new IconLabel(this);
    iconLabel->setIcon(QStringLiteral("icons/Ombrix.png"), 4);
    auto* iconColumn = new QVBoxLayout();
    iconColumn->addWidget(iconLabel);
    iconColumn->addStretch();

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setSpacing(Spacing::normal());
    buttonRow->addStretch();
    buttonRow->addWidget(m_previousButton);
    buttonRow->addWidget(m_nextButton);
    buttonRow->addWidget(m_closeButton);
    auto* pageColumn = new QVBoxLayout();
    pageColumn->addWidget(m_pages);
    // Takes up the spare height, which keeps the button row at the bottom.
    pageColumn->addStretch();
    pageColumn->addLayout(buttonRow);

    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(Spacing::large(), Spacing::large(), Spacing::large(), Spacing::large());
    frame->setSpacing(Spacing::large());
    frame->addLayout(iconColumn);
    // Only the page column has a stretch factor, so extra width goes to the text and not to the
    // icon.
    frame->addLayout(pageColumn, 1);

    connect(m_previousButton, &QPushButton::clicked, this, &IntroductionDialog::goToPreviousPage);
    connect(m_nextButton, &QPushButton::clicked, this, &IntroductionDialog::goToNextPage);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    // The keys click the buttons instead of turning the page themselves: the press is seen, and a
    // disabled button ignores it, so Page Up does nothing on the first page.
    auto* previousKey = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(previousKey, &QShortcut::activated, m_previousButton, [this] { m_previousButton->animateClick(); });
    auto* nextKey = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(nextKey, &QShortcut::activated, m_nextButton, [this] { m_nextButton->animateClick(); });

    Translator::install(this, [this] { retranslate(); });
    // The stack already shows its first page, but the buttons and the focus are not set for it
    // until this call.
    goToPage(0);

    auto* equalizer = new WidthEqualizer(this);
    for (PushButton* button : {m_previousButton, m_nextButton, m_closeButton})
        button->setWidthEqualizer(equalizer);
}

// Adds an empty page at the end of the stack and returns its label for the caller to fill. The
// stack owns the label, and the order of the calls is the order of the pages.
MultilineLabel* IntroductionDialog::addPage()
{
    auto* label = new MultilineLabel(m_pages);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pages->addWidget(label);
    return label;
}

// Builds the settings page from a header and a form with language, color theme and zoom. It
// becomes the first page only because the constructor calls it before any addPage().
void IntroductionDialog::addSetupPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    // The dialog's frame already has margins; more here would indent this page against the others.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::large());

    auto* header = new MultilineLabel(page);
    translated(header, [] {
        return pageText(tr("Welcome to Ombrix"), tr("Before we begin, please check some basic settings. You can "
                                                    "change these anytime later."));
    });
    layout->addWidget(header);

    auto* form = new FormWidget(page);
    const auto addRow = [form](Texts::Id id, QWidget* field) {
        auto* label = new FormLabel(form);
        // The id is captured by value, since the function is called again long after addRow has
        // returned.
        translated(label, [id] { return Texts::get(id); });
        form->addRow(label, field);
    };
    addRow(Texts::Id::Language, PreferencesUtils::createLanguageCombo());
    addRow(Texts::Id::ColorTheme, PreferencesUtils::createStyleCombo());
    addRow(Texts::Id::Zoom, PreferencesUtils::createZoomButtons(this));
    layout->addWidget(form);
    layout->addStretch();
    m_pages->addWidget(page);
}

// Expects an index from 0 to count - 1; the callers check the range. With five pages, index 0
// shows only Next, 1 to 3 show Previous and Next, and 4 shows Previous and Close.
void IntroductionDialog::goToPage(int index)
{
    const bool last = index == m_pages->count() - 1;
    m_pages->setCurrentIndex(index);
    m_previousButton->setVisible(index > 0);
    // Hiding alone is not enough: the Page Up and Page Down shortcuts reach a hidden button too,
    // and only a disabled one ignores them.
    m_previousButton->setEnabled(index > 0);
    m_nextButton->setVisible(!last);
    m_nextButton->setEnabled(!last);
    m_closeButton->setVisible(last);
    m_closeButton->setEnabled(last);
    // Has to follow setCurrentIndex(), because the title reads the page number from the stack.
    updateWindowTitle();
    // The button that had the focus may just have been hidden; moving it to the one that leads on
    // lets the keyboard step through the whole tour.
    if (last)
        m_closeButton->setFocus();
    else
        m_nextButton->setFocus();
}

void IntroductionDialog::goToNextPage()
{
    // The wheel calls this on the last page as well, where it must do nothing: with five pages,
    // index 4 is not below 4.
    if (m_pages->currentIndex() < m_pages->count() - 1)
        goToPage(m_pages->currentIndex() + 1);
}

void IntroductionDialog::goToPreviousPage()
{
    if (m_pages->currentIndex() > 0)
        goToPage(m_pages->currentIndex() - 1);
}

void IntroductionDialog::updateWindowTitle()
{
    // The stack counts from 0 and the reader from 1, so index 0 of five pages reads "Page 1 of 5".
    setWindowTitle(QStringLiteral("%1 - %2 - %3")
                       .arg(QCoreApplication::applicationName(), Texts::get(Texts::Id::Introduction),
                            tr("Page %1 of %2").arg(m_pages->currentIndex() + 1).arg(m_pages->count())));
}

void IntroductionDialog::retranslate()
{
    // The title is made of translated parts too, so it is rebuilt along with the button texts.
    updateWindowTitle();
    m_previousButton->setText(Texts::get(Texts::Id::Previous));
    m_nextButton->setText(Texts::get(Texts::Id::Next));
    m_closeButton->setText(Texts::get(Texts::Id::Close));
}

void IntroductionDialog::wheelEvent(QWheelEvent* event)
{
    // Only the sign counts: one event turns one page, whether it reports -120 or -240, and a
    // purely horizontal movement, with 0 here, turns none.
    const int delta = event->angleDelta().y();
    if (delta < 0)
        goToNextPage();
    else if (delta > 0)
        goToPreviousPage();
    // Accepted on the first and last page too, so that a wheel turn with no page left does not
    // pass on to the parent.
    event->accept();
}

void IntroductionDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // Each of these changes can alter the room the texts need, so the dialog returns to its
        // preferred size, giving up a size the user has set.
        resize(sizeHint());
        break;
    default:
        break;
    }
}

}
