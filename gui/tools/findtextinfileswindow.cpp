/*
 * Builds the window for finding and replacing text in files and leads both jobs from the controls
 * to their workers. startSearch() checks the text options and the locations, turns the controls
 * into SearchParams and passes them to the session, which reports back through stateChanged.
 * updateControls() then decides from the session, the model and m_replacing which buttons can be
 * used. replaceText() gives the files of the finished result list to a task, and
 * onReplaceFinished() runs when that task is destroyed. m_lastSearch is shared with the list's
 * operations, which read it when a found file is viewed.
 */
#include "gui/tools/findtextinfileswindow.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/textmatching.h"
#include "core/paths/texts.h"
#include "core/paths/textsearchparams.h"
#include "core/paths/textutils.h"
#include "core/services/translator.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/basedirlistview.h"
#include "gui/dirlist/selectioninfowidget.h"
#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/toolbar.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowstatepersistor.h"
#include "gui/operations/pathlineedit.h"
#include "gui/panel/basedirlistactions.h"
#include "gui/panel/basedirlistcontextmenuhandler.h"
#include "gui/tasks/taskmanager.h"
#include "gui/tools/findtextinfilesoperations.h"
#include "gui/tools/searchmodel.h"
#include "gui/tools/searchsession.h"
#include "gui/tools/toolwindowutils.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace OB {

namespace {

using Id = Texts::Id;
using U = ToolWindowUtils;

// The action carries the option's state itself: startSearch() reads it with isChecked(), and no
// copy is kept in the window.
Action* makeOptionAction(const QString& iconName, QWidget* parent)
{
    auto* action = new Action(iconName, parent);
    action->setCheckable(true);
    return action;
}

}

// The members are initialised in the order the header declares them, whatever the order here.
// m_parameters must stay declared before the widgets that take it as parent, and m_session after
// all the widgets and the model it is given, or they would be passed on as uninitialised pointers.
FindTextInFilesWindow::FindTextInFilesWindow()
    : BaseMainWindow(QStringLiteral("find_text_in_files")),
      m_parameters(new QWidget(this)),
      m_nameLabel(new LineLabel(m_parameters)),
      m_locationLabel(new LineLabel(m_parameters)),
      m_namePattern(new NameFilterComboBox(QStringLiteral("SearchTextWindow/NamePatternHistory"), m_parameters)),
      m_location(new PathLineEdit(m_parameters)),
      m_subfolders(new CheckBox(m_parameters)),
      m_hiddenItems(new CheckBox(m_parameters)),
      m_textLabel(new LineLabel(m_parameters)),
      m_text(new EditableComboBox(QStringLiteral("SearchWindow/ContainsTextHistory"), m_parameters)),
      m_replacement(new EditableComboBox(QStringLiteral("SearchTextWindow/ReplaceTextHistory"), this)),
      m_caseSensitiveAction(makeOptionAction(QStringLiteral("case-sensitive.svg"), this)),
      m_wholeWordsAction(makeOptionAction(QStringLiteral("whole-word.svg"), this)),
      m_regularExpressionAction(makeOptionAction(QStringLiteral("regular-expression.svg"), this)),
      m_binaryFiles(new CheckBox(m_parameters)),
      m_searchButton(new PushButton(this)),
      m_abortButton(new PushButton(this)),
      m_replaceButton(new PushButton(this)),
      m_view(new BaseDirListView(true, this)),
      m_model(new SearchModel(true, this)),
      m_status(new SearchStatusWidget(this)),
      m_session(new SearchSession(
          this, {m_parameters, m_location, m_searchButton, m_abortButton, m_view, m_model, m_status}))
{
    const int gap = Spacing::large();
    // Names by which tests and style sheets find the controls.
    m_namePattern->setObjectName(QStringLiteral("namePattern"));
    m_location->setObjectName(QStringLiteral("location"));
    m_text->setObjectName(QStringLiteral("text"));
    m_replacement->setObjectName(QStringLiteral("replacement"));
    m_caseSensitiveAction->setObjectName(QStringLiteral("caseSensitive"));
    m_wholeWordsAction->setObjectName(QStringLiteral("wholeWords"));
    m_regularExpressionAction->setObjectName(QStringLiteral("regularExpression"));
    m_binaryFiles->setObjectName(QStringLiteral("binaryFiles"));
    m_searchButton->setObjectName(QStringLiteral("search"));
    m_abortButton->setObjectName(QStringLiteral("abort"));
    m_replaceButton->setObjectName(QStringLiteral("replace"));
    m_location->setAcceptFiles(false);
    m_subfolders->setChecked(true);
    // The preference is only the starting value. Each search reads the check box, so the user can
    // differ from the preference in this window.
    m_hiddenItems->setChecked(Preferences::hiddenItemsShown.value());
    U::setTranslatedText(m_subfolders, [] { return Texts::get(Id::InSubfolders); });
    U::setTranslatedText(m_hiddenItems, [] { return Texts::get(Id::HiddenItems); });
    m_replacement->hide();
    m_replaceButton->hide();

    auto* parameters = new QVBoxLayout(m_parameters);
    parameters->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* row = U::newRow();
    row->addWidget(m_textLabel);
    row->addWidget(m_text, 1);
    auto* options = new ToolBar(m_parameters);
    // The tool tips say whether an option is on or off, so a click on a button has to build them
    // again.
    for (Action* option : {m_caseSensitiveAction, m_wholeWordsAction, m_regularExpressionAction}) {
        ActionButton* button = options->addAction(option);
        connect(button, &QAbstractButton::clicked, this, &FindTextInFilesWindow::retranslateOptionButtons);
    }
    row->addWidget(options);
    parameters->addLayout(row);

    row = U::newRow();
    row->addWidget(m_nameLabel);
    row->addWidget(m_namePattern, 1);
    U::addGap(row, gap);
    row->addWidget(m_binaryFiles);
    parameters->addLayout(row);

    row = U::newRow();
    row->addWidget(m_locationLabel);
    row->addWidget(m_location, 1);
    U::addGap(row, gap);
    row->addWidget(m_subfolders);
    U::addGap(row, gap);
    row->addWidget(m_hiddenItems);
    parameters->addLayout(row);
    layout()->addWidget(m_parameters);

    auto* equalizer = new WidthEqualizer(this);
    for (PushButton* button : {m_searchButton, m_abortButton, m_replaceButton})
        button->setWidthEqualizer(equalizer);
    for (PushButton* button : {m_searchButton, m_abortButton}) {
        button->setDefault(true);
        button->setAutoDefault(true);
    }
    row = U::newRow();
    row->addWidget(m_searchButton);
    row->addWidget(m_abortButton);
    U::addGap(row, Spacing::normal());
    row->addWidget(m_status);
    row->addStretch();
    row->addWidget(m_replacement, 1);
    row->addWidget(m_replaceButton);
    // The help button can be null; the row then ends with the replace button.
    if (ActionButton* help = WidgetUtils::createHelpActionButton(this))
        row->addWidget(help);
    layout()->addLayout(row);

    m_view->setModel(m_model);
    SelectionInfoWidget::addToFooter(m_view, m_model);
    layout()->addWidget(m_view, 1);

    // An empty text rules out a search, so the controls are checked again at each edit.
    connect(m_text, &QComboBox::editTextChanged, this, &FindTextInFilesWindow::updateControls);
    connect(m_searchButton, &QPushButton::clicked, this, &FindTextInFilesWindow::startSearch);
    connect(m_session, &SearchSession::stateChanged, this, &FindTextInFilesWindow::updateControls);
    connect(m_replaceButton, &QPushButton::clicked, this, &FindTextInFilesWindow::replaceText);

    // The operations get the address of m_lastSearch, not its present value, which is still empty
    // of any search. startSearch() must therefore assign to this same member for the viewer to get
    // the new text.
    m_actions = BaseDirListContextMenuHandler::install(m_view, m_model, this,
                                                       new FindTextInFilesOperations(m_view, &m_lastSearch));

    // None of the signals connected above has led here yet, so the first state of the controls is
    // set directly.
    updateControls();
    Translator::install(this, [this] { retranslate(); });
    WindowStatePersistor::watchGeometry(this, 0.5, 0.5);
    // What the user types first is the text to find.
    m_text->setFocus();
}

// Only fills in the location. The search itself begins with startSearch().
void FindTextInFilesWindow::setSearchWhere(const Path& path)
{
    m_location->setPath(path);
}

// The texts of m_subfolders and m_hiddenItems are not set here, because the constructor gave each
// its own function through setTranslatedText().
void FindTextInFilesWindow::retranslate()
{
    setWindowTitle(
        QStringLiteral("%1 - %2").arg(QCoreApplication::applicationName(), Texts::get(Id::FindTextInFiles)));
    m_textLabel->setText(tr("Text"));
    m_nameLabel->setText(Texts::get(Id::Name));
    m_locationLabel->setText(Texts::get(Id::Location));
    m_binaryFiles->setText(tr("include binary files"));
    m_searchButton->setText(Texts::get(Id::Search));
    m_abortButton->setText(Texts::get(Id::Abort));
    m_replaceButton->setText(tr("Replace"));
    m_replacement->setToolTip(tr("The new text to replace all occurrences with"));
    m_session->showStatus();
    // The option tool tips join a translated name with the current state, so they depend on the
    // language as well as on clicks.
    retranslateOptionButtons();
}

void FindTextInFilesWindow::retranslateOptionButtons()
{
    m_caseSensitiveAction->setToolTip(
        TextUtils::formatOnOffState(Texts::get(Id::CaseSensitive), m_caseSensitiveAction->isChecked()));
    m_wholeWordsAction->setToolTip(
        TextUtils::formatOnOffState(Texts::get(Id::WholeWords), m_wholeWordsAction->isChecked()));
    m_regularExpressionAction->setToolTip(
        TextUtils::formatOnOffState(Texts::get(Id::RegularExpression), m_regularExpressionAction->isChecked()));
}

// Runs in a fixed order: clear the session, save the histories, check the expression, fetch the
// locations, start. An attempt that stops at one of the two checks has therefore already cleared
// the session and saved what was typed, but leaves m_lastSearch as it was.
void FindTextInFilesWindow::startSearch()
{
    m_session->clear();
    m_namePattern->saveHistory();
    m_text->saveHistory();

    // The three flags go by position: case sensitive, whole words, regular expression. All are
    // bool, so the compiler would not notice if two of them were swapped.
    const TextSearchParams search{m_text->currentText(), m_caseSensitiveAction->isChecked(),
                                            m_wholeWordsAction->isChecked(),
                                            m_regularExpressionAction->isChecked()};
    // An expression that matches nothing would end as a search that found nothing.
    const QRegularExpression expression = TextMatching::createRegularExpression(search);
    if (!expression.isValid()) {
        WidgetUtils::warning(this, tr("The regular expression is not valid: %1.").arg(expression.errorString()));
        // Puts the user back in the field that holds the faulty expression, ready to correct it.
        m_text->setFocus();
        return;
    }

    // Without a location there is nothing to search, and the attempt ends here with no message
    // from this method.
    const Paths paths = m_session->takeLocations();
    if (paths.isEmpty())
        return;

    // Assigned only after both checks have passed, so that the viewer is not given the text of a
    // search that never ran.
    m_lastSearch = search;
    SearchParams params;
    params.namePattern = m_namePattern->currentText();
    // Only files can contain the text, so folders are left out of the results. They are still
    // searched for files, as far as the check boxes below allow.
    params.searchFiles = true;
    params.searchDirs = false;
    params.searchPaths = paths;
    params.searchSubfolders = m_subfolders->isChecked();
    // One check box sets both values, the one for hidden folders to search and the one for hidden
    // items to include, so the two cannot differ in this window.
    params.searchHiddenDirs = m_hiddenItems->isChecked();
    params.includeHidden = m_hiddenItems->isChecked();
    params.binaryFiles = m_binaryFiles->isChecked();
    params.textSearchParams = m_lastSearch;

    m_session->start(params);
}

// Derives the whole state afresh and can be called at any time. It runs after an edit of the text,
// a change of the session's state, and the start and end of a replacement.
void FindTextInFilesWindow::updateControls()
{
    // The argument is true only when there is a text to look for and no replacement is running, so
    // a search does not read files while they are being rewritten.
    m_session->updateControls(!m_text->currentText().isEmpty() && !m_replacing);
    // replaceText() takes all rows of the model, so it is offered only when the search has ended
    // and the list is complete. With 3 files found and no search running, the field and the button
    // show; during the replacement they stay visible, but the button is disabled.
    const bool replaceable = !m_session->isSearching() && m_model->itemCount() > 0;
    m_replacement->setVisible(replaceable);
    m_replaceButton->setVisible(replaceable);
    m_replaceButton->setEnabled(!m_replacing);
}

// Starts the replacement and returns without waiting for it. The result arrives in
// onReplaceFinished().
void FindTextInFilesWindow::replaceText()
{
    const QString before = m_text->currentText();
    const QString after = m_replacement->currentText();
    m_replacement->saveHistory();
    // Replacing nothing would put the new text between every two characters.
    if (before.isEmpty() || m_replacing)
        return;
    // Every row counts, whether it is selected or not.
    PathInfos files;
    for (int row = 0; row < m_model->itemCount(); ++row)
        files.append(m_model->item(row).pathInfo);
    // The failures are fetched now and kept by the lambda, because when destroyed is emitted the
    // ReplaceTextTask part of the object is already gone and can no longer be asked.
    auto* task = new ReplaceTextTask(files, before, after);
    // The task goes when it has ended, or at once when it cannot run.
    QtUt::connect(task, &QObject::destroyed, this,
                  [this, failures = task->failures()] { onReplaceFinished(*failures); });
    // Must be set before startTask(). A task that cannot run is destroyed at once, and
    // onReplaceFinished() then clears the flag; setting it afterwards would leave it true and
    // block each later replacement and search.
    m_replacing = true;
    updateControls();
    TaskManager::startTask(task, this);
}

void FindTextInFilesWindow::onReplaceFinished(const ReplaceTextTask::Failures& failures)
{
    // Cleared before the early return and the warning, so the controls come back after success and
    // failure alike.
    m_replacing = false;
    updateControls();
    if (failures.isEmpty())
        return;
    // A long list is cut; the count tells how many there are.
    constexpr int shown = 15;
    // Each entry takes two lines of text, the path and the indented reason. With 20 failures, 15
    // entries are listed, followed by "... and 5 more.", while the heading names all 20.
    QStringList lines;
    for (const ReplaceTextTask::Failure& failure : failures.mid(0, shown))
        lines.append(QStringLiteral("%1\n    %2").arg(FileNameCodec::displayText(failure.file.toNativePath()),
                                                     failure.reason));
    if (failures.size() > shown)
        lines.append(tr("... and %n more.", nullptr, int(failures.size() - shown)));
    WidgetUtils::warning(this, tr("The text could not be replaced in %n file(s):", nullptr, int(failures.size()))
                                   + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
}

// The session sees the key first; only a key it does not handle goes on to the base class.
void FindTextInFilesWindow::keyPressEvent(QKeyEvent* event)
{
    if (!m_session->handleKey(event))
        BaseMainWindow::keyPressEvent(event);
}

}
