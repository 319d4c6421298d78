/*
 * Lets the user search for files and folders by name, filter, size, date and location.
 * startSearch() turns the fields into SearchParams and hands them to m_session, which runs the
 * search; a value that fails a check shows a warning and ends the start before that. The session's
 * stateChanged signal leads to updateControls(). The date fields take typed text or a day from a
 * popup calendar that eventFilter() opens, and convertTextToTimestamp() reads them in both cases,
 * with -1 for no usable date.
 */
#include "gui/tools/finditemswindow.h"

#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "core/services/corepreferences.h"
#include "core/services/predefinedfilters.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/basedirlistview.h"
#include "gui/dirlist/selectioninfowidget.h"
#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/clearablelineedit.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/filesizeedit.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowstatepersistor.h"
#include "gui/operations/pathlineedit.h"
#include "gui/panel/basedirlistcontextmenuhandler.h"
#include "gui/tools/searchmodel.h"
#include "gui/tools/searchsession.h"
#include "gui/tools/toolwindowutils.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace OB {

namespace {

using Id = Texts::Id;
using U = ToolWindowUtils;

}

// Whether the format writes the year with two digits.
bool hasTwoDigitYear(const QString& format)
{
    // Goes through the format in runs of equal characters. In dd.MM.yy the last run is two y, so
    // the answer is true; in dd.MM.yyyy it is four, so false. Letters between single quotes are
    // literal text and do not count.
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('y') && run == 2)
            return true;
        i += run;
    }
    return false;
}

// The date read with a format; a two-digit year falls in the hundred years
// from 80 before this year to 19 after it (24 is 2024, 99 is 1999), where
// the toolkit would put it in the 1900s.
QDateTime readDate(const QString& text, const QString& format)
{
    const QDateTime time = QDateTime::fromString(text, format);
    if (!time.isValid() || !hasTwoDigitYear(format))
        return time;
    // With 2025 as the current year, first is 1945 and its century 1900. A typed 45 gives 1945 and
    // stays; 44 gives 1944, which lies before first, and becomes 2044. Only the last two digits of
    // the parsed year are used, so the century the toolkit chose does not matter.
    const int first = QDate::currentDate().year() - 80;
    int year = first - first % 100 + time.date().year() % 100;
    if (year < first)
        year += 100;
    const QDate date(year, time.date().month(), time.date().day());
    // A day that does not exist in the new year yields an invalid time, which the caller treats as
    // unreadable text.
    return date.isValid() ? QDateTime(date, time.time()) : QDateTime();
}

// A date, or a date and time, in the effective or the system date format or
// in ISO 8601; -1 when empty or unreadable. A maximum given as a whole day
// reaches to that day's last second.
qint64 convertTextToTimestamp(const QString& text, bool isMaximum)
{
    if (text.isEmpty())
        return -1;
    // The first format that fits wins, so the order decides ambiguous input: 03/04/2024 is read as
    // the effective format says, even if the system format would swap day and month.
    QDateTime time = readDate(text, CorePreferences::effectiveDateFormat());
    if (!time.isValid())
        time = readDate(text, CorePreferences::systemDateFormat());
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return -1;
    // Midnight is taken to mean that no time was given, so a typed 00:00 is extended too. As a
    // maximum, 10 May becomes midnight of 11 May minus one second, 10 May 23:59:59. Going through
    // the next date keeps this right on days of 23 or 25 hours.
    if (isMaximum && time.time() == QTime(0, 0)) {
        const QDateTime nextDay(time.date().addDays(1), QTime(0, 0));
        return TimeUtils::dateTimeToTimestamp(nextDay) - 1;
    }
    return TimeUtils::dateTimeToTimestamp(time);
}

// Members are initialised in the order the class declares them, not in the order written here.
// m_parameters must therefore be declared before the widgets it is the parent of, and m_session
// after all the controls it is handed.
FindItemsWindow::FindItemsWindow()
    : BaseMainWindow(QStringLiteral("find_files_and_folders")),
      m_parameters(new QWidget(this)),
      m_namePattern(new NameFilterComboBox(QStringLiteral("SearchWindow/NamePatternHistory"), m_parameters)),
      m_filter(new LineComboBox(m_parameters)),
      m_sizeFrom(new FileSizeEdit(m_parameters)),
      m_sizeTo(new FileSizeEdit(m_parameters)),
      m_modifiedFrom(new ClearableLineEdit(m_parameters)),
      m_modifiedTo(new ClearableLineEdit(m_parameters)),
      m_location(new PathLineEdit(m_parameters)),
      m_subfolders(new CheckBox(m_parameters)),
      m_hiddenItems(new CheckBox(m_parameters)),
      m_archives(new CheckBox(m_parameters)),
      m_searchButton(new PushButton(this)),
      m_abortButton(new PushButton(this)),
      m_view(new BaseDirListView(true, this)),
      m_model(new SearchModel(false, this)),
      m_status(new SearchStatusWidget(this)),
      m_session(new SearchSession(
          this, {m_parameters, m_location, m_searchButton, m_abortButton, m_view, m_model, m_status}))
{
    const int gap = Spacing::large();
    // Names by which tests and style sheets find the controls.
    m_namePattern->setObjectName(QStringLiteral("namePattern"));
    m_filter->setObjectName(QStringLiteral("filter"));
    m_sizeFrom->setObjectName(QStringLiteral("sizeFrom"));
    m_sizeTo->setObjectName(QStringLiteral("sizeTo"));
    m_modifiedFrom->setObjectName(QStringLiteral("modifiedFrom"));
    m_modifiedTo->setObjectName(QStringLiteral("modifiedTo"));
    m_location->setObjectName(QStringLiteral("location"));
    m_archives->setObjectName(QStringLiteral("archives"));
    m_hiddenItems->setObjectName(QStringLiteral("hiddenItems"));
    m_searchButton->setObjectName(QStringLiteral("search"));
    m_abortButton->setObjectName(QStringLiteral("abort"));
    m_location->setAcceptFiles(false);
    m_subfolders->setChecked(true);
    m_hiddenItems->setChecked(Preferences::hiddenItemsShown.value());
    U::setTranslatedText(m_subfolders, [] { return Texts::get(Id::InSubfolders); });
    U::setTranslatedText(m_hiddenItems, [] { return Texts::get(Id::HiddenItems); });
    U::setTranslatedText(m_archives, [] { return Texts::get(Id::InArchives); });
    U::setTranslatedText(m_searchButton, [] { return Texts::get(Id::Search); });
    U::setTranslatedText(m_abortButton, [] { return Texts::get(Id::Abort); });

    // The filter names are read once, as the window is built.
    m_filter->addItem(QString());
    // Entry 0 means no filter and must stay first, as startSearch() passes a filter on only for an
    // index above 0. The entries after it keep their names untranslated, because the text shown is
    // also the name passed on.
    Translator::install(m_filter, [this] { m_filter->setItemText(0, tr("All")); });
    if (const PredefinedFilters* filters = CoreObjects::predefinedFilters()) {
        for (const PredefinedFilter& filter : filters->filters())
            m_filter->addItem(filter.name());
    }

    auto* parameters = new QVBoxLayout(m_parameters);
    parameters->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* row = U::newRow();
    row->addWidget(U::newLabel<FormLabel>(m_parameters, [] { return Texts::get(Id::Name); }));
    row->addWidget(m_namePattern, 1);
    U::addGap(row, gap);
    row->addWidget(U::newLabel<LineLabel>(m_parameters, [] { return Texts::get(Id::Filter); }));
    row->addWidget(m_filter);
    parameters->addLayout(row);

    // The same pointer serves for each row; addLayout() has given the previous one to its parent
    // layout.
    row = U::newRow();
    row->addWidget(U::newLabel<FormLabel>(m_parameters, [] { return Texts::get(Id::Location); }));
    row->addWidget(m_location, 1);
    U::addGap(row, gap);
    row->addWidget(m_subfolders);
    U::addGap(row, gap);
    row->addWidget(m_hiddenItems);
    U::addGap(row, gap);
    row->addWidget(m_archives);
    parameters->addLayout(row);

    row = U::newRow();
    row->addWidget(U::newLabel<FormLabel>(m_parameters, [this] { return tr("Size from"); }));
    row->addWidget(m_sizeFrom);
    row->addWidget(U::newLabel<LineLabel>(m_parameters, [this] { return tr("to"); }));
    row->addWidget(m_sizeTo);
    U::addGap(row, gap);
    row->addWidget(U::newLabel<FormLabel>(m_parameters, [this] { return tr("Modified from"); }));
    row->addWidget(m_modifiedFrom);
    row->addWidget(U::newLabel<LineLabel>(m_parameters, [this] { return tr("to"); }));
    row->addWidget(m_modifiedTo);
    row->addStretch();
    parameters->addLayout(row);
    layout()->addWidget(m_parameters);

    auto* equalizer = new WidthEqualizer(this);
    m_searchButton->setWidthEqualizer(equalizer);
    m_abortButton->setWidthEqualizer(equalizer);
    row = U::newRow();
    row->addWidget(m_searchButton);
    row->addWidget(m_abortButton);
    U::addGap(row, gap);
    row->addWidget(m_status);
    row->addStretch();
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        row->addWidget(help);
    layout()->addLayout(row);

    m_view->setModel(m_model);
    SelectionInfoWidget::addToFooter(m_view, m_model);
    layout()->addWidget(m_view, 1);

    connect(m_searchButton, &QPushButton::clicked, this, &FindItemsWindow::startSearch);
    connect(m_session, &SearchSession::stateChanged, this, &FindItemsWindow::updateControls);
    m_modifiedFrom->installEventFilter(this);
    m_modifiedTo->installEventFilter(this);

    // The action is put into no menu here; the key bound to it is what triggers it, and without a
    // ShortcutManager it gets none.
    auto* thumbnails = new Action(this);
    if (ShortcutManager* keys = ShortcutManager::instance())
        keys->bindShortcut(thumbnails, &keys->m_toggleThumbnailMode);
    connect(thumbnails, &QAction::triggered, m_view, &ListView::toggleViewMode);

    BaseDirListContextMenuHandler::install(m_view, m_model, this);

    updateControls();
    Translator::install(this, [this] { retranslate(); });
    WindowStatePersistor::watchGeometry(this, 0.5, 0.5);
}

void FindItemsWindow::setSearchPath(const Path& path)
{
    m_location->setPath(path);
}

void FindItemsWindow::retranslate()
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(QCoreApplication::applicationName(),
                                                 Texts::get(Id::FindFilesAndFolders)));
    m_session->showStatus();
}

void FindItemsWindow::startSearch()
{
    // This and saving the pattern come ahead of the checks, so they take effect even when the
    // search is then refused.
    m_session->clear();
    m_namePattern->saveHistory();

    const Paths paths = m_session->takeLocations();
    if (paths.isEmpty())
        return;

    // The dates are set only for filled fields, and the comparison of the two below reads -1 as no
    // limit, so SearchParams has to start with -1 in both.
    SearchParams params;
    params.namePattern = m_namePattern->currentText();
    if (m_filter->currentIndex() > 0)
        params.predefinedFilter = m_filter->currentText();
    params.minSize = m_sizeFrom->getFileSize();
    params.maxSize = m_sizeTo->getFileSize();
    // A maximum of -1 means no upper limit and skips the test; otherwise it would count as smaller
    // than a minimum of 500 and be refused. Equal limits pass and ask for one exact size.
    if (params.maxSize != -1 && params.maxSize < params.minSize) {
        WidgetUtils::warning(this, tr("Invalid filter parameters. Minimum size is greater than the maximum size."));
        return;
    }
    if (!m_modifiedFrom->text().isEmpty()) {
        params.minModified = convertTextToTimestamp(m_modifiedFrom->text(), false);
        // The conversion gives -1 for empty as well as unreadable text. As empty fields were
        // skipped above, -1 here means the text could not be read.
        if (params.minModified == -1) {
            WidgetUtils::warning(this, tr("Invalid minimum date."));
            return;
        }
    }
    if (!m_modifiedTo->text().isEmpty()) {
        // Read as a maximum, so the same day in both fields covers that whole day instead of its
        // first second.
        params.maxModified = convertTextToTimestamp(m_modifiedTo->text(), true);
        if (params.maxModified == -1) {
            WidgetUtils::warning(this, tr("Invalid maximum date."));
            return;
        }
    }
    if (params.minModified != -1 && params.maxModified != -1 && params.maxModified < params.minModified) {
        WidgetUtils::warning(this, tr("Invalid parameters. Minimum date is greater than maximum date."));
        return;
    }
    params.searchPaths = paths;
    params.searchSubfolders = m_subfolders->isChecked();
    // One box drives two settings: whether hidden folders are searched and whether hidden items
    // are included.
    params.searchHiddenDirs = m_hiddenItems->isChecked();
    params.includeHidden = m_hiddenItems->isChecked();
    params.searchArchives = m_archives->isChecked();

    m_session->start(params);
}

void FindItemsWindow::updateControls()
{
    m_session->updateControls(true);
    // Enter presses the one button shown.
    const bool searching = m_session->isSearching();
    m_searchButton->setDefault(!searching);
    m_searchButton->setAutoDefault(!searching);
    m_abortButton->setDefault(searching);
    m_abortButton->setAutoDefault(searching);
}

void FindItemsWindow::keyPressEvent(QKeyEvent* event)
{
    if (!m_session->handleKey(event))
        BaseMainWindow::keyPressEvent(event);
}

bool FindItemsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_modifiedFrom || watched == m_modifiedTo) && static_cast<QWidget*>(watched)->isEnabled()) {
        auto* edit = static_cast<LineEdit*>(watched);
        switch (event->type()) {
        // The event is not consumed, so the field still handles the click itself.
        case QEvent::MouseButtonRelease:
            popupCalendar(edit);
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
                popupCalendar(edit);
                return true;
            }
            break;
        case QEvent::FocusIn: {
            // Only focus that arrives by Tab or Backtab opens the calendar. A click is served by
            // the button release above, and the focus that returns when the popup closes has
            // another reason, so it does not open the calendar again.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                popupCalendar(edit);
            break;
        }
        default:
            break;
        }
    } else if (qobject_cast<QCalendarWidget*>(watched) && event->type() == QEvent::ShortcutOverride) {
        // Tab closes the popup without taking a date. ShortcutOverride comes before the key press
        // itself, so the calendar does not get to use the key. deleteLater() is needed because the
        // calendar is still in the middle of this event.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            watched->deleteLater();
            return true;
        }
    }
    return BaseMainWindow::eventFilter(watched, event);
}

void FindItemsWindow::popupCalendar(LineEdit* edit)
{
    // A window of its own without a parent, so it has to free itself: WA_DeleteOnClose does that
    // when the popup is closed by a click outside it.
    auto* calendar = new QCalendarWidget(nullptr);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setWindowFlags(Qt::Popup);
    calendar->move(edit->mapToGlobal(QPoint(0, edit->height() - 1)));
    calendar->installEventFilter(this);
    const qint64 timestamp = convertTextToTimestamp(edit->text(), false);
    // Any negative timestamp, including the -1 of an empty or unreadable field, opens the calendar
    // on today.
    calendar->setSelectedDate(timestamp >= 0 ? TimeUtils::timestampToDateTime(timestamp).date()
                                             : QDate::currentDate());
    // Qt emits activated on a double click or Enter, so moving through the days changes nothing in
    // the field. With edit as the context the connection ends if the field is destroyed first. The
    // calendar is the sender here and must not be deleted directly inside its own signal.
    connect(calendar, &QCalendarWidget::activated, edit, [edit, calendar](QDate date) {
        edit->setText(CorePreferences::formatDate(date, false));
        calendar->deleteLater();
    });
    calendar->show();
    calendar->setFocus();
}

}
