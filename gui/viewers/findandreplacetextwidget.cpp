/*
 * Finds and replaces text in the one editor given by setEditor. A change of the search box or of
 * an option runs prepareSearch, which alone builds m_expression, passes it to the highlighter and
 * moves the selection to a match. The searches and replacements reuse that expression on the
 * editor's current text, so code that changes the options must call prepareSearch afterwards. The
 * editor's cursor carries the state between calls: selectMatch leaves its position at the end of a
 * match, where the forward search goes on and which doReplaceText compares.
 */
#include "gui/viewers/findandreplacetextwidget.h"

#include "core/paths/textmatching.h"
#include "core/paths/texts.h"
#include "core/paths/textsearchparams.h"
#include "core/paths/textutils.h"
#include "core/services/translator.h"
#include "gui/foundation/action.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/toolbar.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/viewers/texteditor.h"
#include "gui/viewers/texthighlighter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace OB {

namespace {

Action* checkableAction(const QString& iconName, QWidget* parent)
{
    auto* action = new Action(iconName, parent);
    action->setCheckable(true);
    return action;
}

}

// Enter, the buttons and the shortcuts end in the same slots, so each way of starting a search
// behaves alike. The initialisers keep the order of the members in the class, because C++ builds
// members in that order whatever is written here.
FindAndReplaceTextWidget::FindAndReplaceTextWidget(QWidget* parent)
    : QWidget(parent),
      findNextAction(new Action(this)),
      findPreviousAction(new Action(this)),
      m_findLabel(new LineLabel(this)),
      m_replaceLabel(new LineLabel(this)),
      m_nextButton(new LinePushButton(this)),
      m_previousButton(new LinePushButton(this)),
      m_replaceButton(new LinePushButton(this)),
      m_replaceAllButton(new LinePushButton(this)),
      m_searchBox(new EditableComboBox(QStringLiteral("FileViewer/SearchText"), this)),
      m_replaceBox(new EditableComboBox(QStringLiteral("FileViewer/ReplaceText"), this)),
      m_caseSensitiveAction(checkableAction(QStringLiteral("case-sensitive.svg"), this)),
      m_wholeWordsAction(checkableAction(QStringLiteral("whole-word.svg"), this)),
      m_regularExpressionAction(checkableAction(QStringLiteral("regular-expression.svg"), this)),
      m_highlighter(new TextHighlighter(this))
{
    // These are the platform's key lists and may hold several keys; the tooltips in retranslate
    // name just the primary one.
    findNextAction->setShortcuts(QKeySequence::FindNext);
    findPreviousAction->setShortcuts(QKeySequence::FindPrevious);
    auto* equalizer = new WidthEqualizer(this);
    for (LinePushButton* button : {m_nextButton, m_previousButton, m_replaceButton, m_replaceAllButton})
        button->setWidthEqualizer(equalizer);

    auto* options = new ToolBar(this);
    options->addAction(m_caseSensitiveAction);
    options->addAction(m_wholeWordsAction);
    options->addAction(m_regularExpressionAction);

    auto* layout = new QGridLayout(this);
    layout->setColumnStretch(1, 1);
    layout->addWidget(m_findLabel, 0, 0);
    layout->addWidget(m_searchBox, 0, 1);
    auto* findButtons = new QHBoxLayout;
    findButtons->setContentsMargins(0, 0, 0, 0);
    findButtons->addWidget(options);
    findButtons->addWidget(m_previousButton);
    findButtons->addWidget(m_nextButton);
    layout->addLayout(findButtons, 0, 2);
    layout->addWidget(m_replaceLabel, 1, 0);
    layout->addWidget(m_replaceBox, 1, 1);
    auto* replaceButtons = new QHBoxLayout;
    replaceButtons->setContentsMargins(0, 0, 0, 0);
    replaceButtons->addWidget(m_replaceButton);
    replaceButtons->addWidget(m_replaceAllButton);
    replaceButtons->addStretch();
    layout->addLayout(replaceButtons, 1, 2);

    // This signal also comes when code sets the text, so setting a different text in the box
    // already searches once.
    connect(m_searchBox, &QComboBox::currentTextChanged, this, &FindAndReplaceTextWidget::prepareSearch);
    if (QLineEdit* edit = m_searchBox->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, &FindAndReplaceTextWidget::searchForward);
    connect(m_nextButton, &QPushButton::clicked, this, &FindAndReplaceTextWidget::searchForward);
    connect(findNextAction, &QAction::triggered, this, &FindAndReplaceTextWidget::searchForward);
    connect(m_previousButton, &QPushButton::clicked, this, &FindAndReplaceTextWidget::searchBackward);
    connect(findPreviousAction, &QAction::triggered, this, &FindAndReplaceTextWidget::searchBackward);
    // triggered comes from the user's click but not from setChecked, so useSearch can set the
    // options one after another without a search for each.
    for (Action* option : {m_caseSensitiveAction, m_wholeWordsAction, m_regularExpressionAction})
        connect(option, &QAction::triggered, this, &FindAndReplaceTextWidget::prepareSearch);
    connect(m_replaceButton, &QPushButton::clicked, this, &FindAndReplaceTextWidget::doReplaceText);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FindAndReplaceTextWidget::doReplaceAllText);

    Translator::install(this, [this] { retranslate(); });
    WindowSizePersistor::watchSize(this, 0.3, 0.2);
    // The box may start empty, and then no signal would come to disable the buttons.
    updateButtons();
}

// Runs on more than a language change: the tooltips of the options spell out whether each is on,
// so prepareSearch calls it after a toggle as well.
void FindAndReplaceTextWidget::retranslate()
{
    m_findLabel->setText(Texts::get(Texts::Id::Find));
    m_replaceLabel->setText(Texts::get(Texts::Id::Replace));
    findNextAction->setText(tr("Find next"));
    m_nextButton->setText(Texts::get(Texts::Id::Next));
    m_nextButton->setToolTip(TextUtils::textWithShortcut(tr("Find the next occurrence"), findNextAction->shortcut()));
    findPreviousAction->setText(tr("Find previous"));
    m_previousButton->setText(Texts::get(Texts::Id::Previous));
    m_previousButton->setToolTip(
        TextUtils::textWithShortcut(tr("Find the previous occurrence"), findPreviousAction->shortcut()));
    m_caseSensitiveAction->setToolTip(TextUtils::formatOnOffState(Texts::get(Texts::Id::CaseSensitive),
                                                                  m_caseSensitiveAction->isChecked()));
    m_wholeWordsAction->setToolTip(
        TextUtils::formatOnOffState(Texts::get(Texts::Id::WholeWords), m_wholeWordsAction->isChecked()));
    m_regularExpressionAction->setToolTip(TextUtils::formatOnOffState(Texts::get(Texts::Id::RegularExpression),
                                                                      m_regularExpressionAction->isChecked()));
    m_replaceButton->setText(Texts::get(Texts::Id::Replace));
    m_replaceButton->setToolTip(tr("Replace the current occurrence"));
    m_replaceAllButton->setText(Texts::get(Texts::Id::ReplaceAll));
    m_replaceAllButton->setToolTip(tr("Replace all occurrences"));
}

// Null detaches the bar: the highlighter loses its document and the searches return early. The
// pointer is a QPointer, so an editor destroyed elsewhere also reads as null. The current search
// is not run again here.
void FindAndReplaceTextWidget::setEditor(TextEditor* editor)
{
    m_editor = editor;
    m_highlighter->setDocument(editor ? editor->document() : nullptr);
}

// Looks at the search text alone. Whether the editor may be changed is checked by the replace
// methods when they run.
void FindAndReplaceTextWidget::updateButtons()
{
    const bool enabled = !m_searchBox->currentText().isEmpty();
    for (LinePushButton* button : {m_nextButton, m_previousButton, m_replaceButton, m_replaceAllButton})
        button->setEnabled(enabled);
}

TextSearchParams FindAndReplaceTextWidget::searchParams() const
{
    TextSearchParams params;
    params.text = m_searchBox->currentText();
    params.caseSensitive = m_caseSensitiveAction->isChecked();
    params.wholeWords = m_wholeWordsAction->isChecked();
    params.regularExpression = m_regularExpressionAction->isChecked();
    return params;
}

// The caller has checked m_editor. The anchor goes to the start and the position to the end, so
// the next forward search begins behind the match. A length of 0 just places the cursor and drops
// the selection.
void FindAndReplaceTextWidget::selectMatch(qsizetype start, qsizetype length)
{
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
}

// Brings the expression, the colours, the tooltips and the buttons in line with the box and the
// options, then looks for a match. It searches from the start of the selection, not its end, so
// that typing \"c\", \"ca\", \"cat\" keeps growing the same match instead of jumping to the next
// one.
void FindAndReplaceTextWidget::prepareSearch()
{
    // The on and off states in the tooltips may just have changed.
    retranslate();
    const TextSearchParams params = searchParams();
    m_expression = TextMatching::createRegularExpression(params);
    m_highlighter->setSearchedText(params.text.isEmpty() ? QRegularExpression() : m_expression);
    m_highlighter->rehighlight();
    updateButtons();
    if (params.text.isEmpty() || !m_editor)
        return;

    // The current match is refined in place as the user types. Matching
    // inside the whole text lets word boundaries and anchors see the
    // characters around the cursor.
    const QString text = m_editor->toPlainText();
    const qsizetype start = m_editor->textCursor().selectionStart();
    QRegularExpressionMatch match = m_expression.match(text, start);
    if (!match.hasMatch())
        match = m_expression.match(text);
    // With no match, or an expression that is not valid and so never matches, the selection
    // collapses to its start, and the next letter typed searches from the same place.
    if (match.hasMatch())
        selectMatch(match.capturedStart(), match.capturedLength());
    else
        selectMatch(start, 0);
}

// Saves the text to the history here and not in prepareSearch, which would store every half-typed
// word. As typing has already selected a match, Enter moves on to the one after it.
void FindAndReplaceTextWidget::searchForward()
{
    m_searchBox->saveHistory();
    doSearchForward(false, true);
}

// Searches from the cursor to the end, then once more from the top. The replacing flag picks the
// title of the messages; showNotFound false keeps a search silent when there is no match at all,
// though wrapping around is still told.
void FindAndReplaceTextWidget::doSearchForward(bool replacing, bool showNotFound)
{
    if (!m_editor)
        return;
    // Positions in the plain text equal cursor positions in the document, as each paragraph break
    // counts as one character in both. That lets the offsets of a match go straight to
    // selectMatch.
    const QString text = m_editor->toPlainText();
    const qsizetype position = m_editor->textCursor().position();
    QRegularExpressionMatch match = m_expression.match(text, position);
    if (match.hasMatch()) {
        selectMatch(match.capturedStart(), match.capturedLength());
        return;
    }
    // Nothing from the position on, so any match starts before it.
    match = m_expression.match(text);
    if (!match.hasMatch()) {
        if (showNotFound)
            showTextNotFoundMessage(replacing);
        return;
    }
    showReachedEndOfDocumentMessage(replacing);
    selectMatch(match.capturedStart(), match.capturedLength());
}

void FindAndReplaceTextWidget::searchBackward()
{
    m_searchBox->saveHistory();
    doSearchBackward();
}

// QRegularExpression matches forwards only, so this walks the matches from the top and keeps the
// last one that starts before the selection. In \"ab ab ab\" with the middle \"ab\" selected the
// start is 3: the match at 0 is kept, the one at 3 ends the loop, and 0 to 2 gets selected.
void FindAndReplaceTextWidget::doSearchBackward()
{
    if (!m_editor)
        return;
    const QString text = m_editor->toPlainText();
    const qsizetype start = m_editor->textCursor().selectionStart();
    // At the very start nothing can lie before the cursor, so the limit moves past the end and the
    // last match of the text is taken, without a message. The extra 1 lets an empty match at the
    // end count.
    const qsizetype limit = start == 0 ? text.size() + 1 : start;
    QRegularExpressionMatch found;
    QRegularExpressionMatchIterator matches = m_expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart() >= limit)
            break;
        found = match;
    }
    if (found.hasMatch()) {
        selectMatch(found.capturedStart(), found.capturedLength());
        return;
    }

    // Nothing starts before the selection, so the last match from there to the end is the one to
    // wrap to.
    matches = m_expression.globalMatch(text, start);
    while (matches.hasNext())
        found = matches.next();
    if (!found.hasMatch()) {
        showTextNotFoundMessage(false);
        return;
    }
    showReachedEndOfDocumentMessage(false);
    selectMatch(found.capturedStart(), found.capturedLength());
}

// Searches again from the start of the selection to learn whether the selection is a match. In
// \"cat cat\" with the cursor at 0 the first click selects 0 to 3. The second finds the same end,
// 3, puts in the replacement and selects the next \"cat\".
void FindAndReplaceTextWidget::doReplaceText()
{
    m_searchBox->saveHistory();
    m_replaceBox->saveHistory();
    if (!m_editor || m_editor->isReadOnly())
        return;
    // Keeps the selection as it was, since the search below moves the editor's own cursor.
    QTextCursor before = m_editor->textCursor();
    QTextCursor start = before;
    start.setPosition(before.selectionStart());
    m_editor->setTextCursor(start);
    doSearchForward(true, true);
    // The first click selects the match; a click on the selected match replaces it.
    if (m_editor->textCursor().position() == before.position() && before.hasSelection()) {
        // The text goes in as typed; group references such as \\1 are not expanded.
        before.insertText(m_replaceBox->currentText());
        // The cursor now stands behind the inserted text, so the search that follows cannot find a
        // match inside it. That search is silent when nothing is left, because the replacement
        // itself succeeded.
        m_editor->setTextCursor(before);
        doSearchForward(true, false);
    }
}

// Runs from the top of the document whatever the cursor, and leaves the cursor and its selection
// to the user. The count told at the end leaves out empty matches.
void FindAndReplaceTextWidget::doReplaceAllText()
{
    m_searchBox->saveHistory();
    m_replaceBox->saveHistory();
    if (!m_editor || m_editor->isReadOnly())
        return;
    const QTextCursor remembered = m_editor->textCursor();
    QTextDocument* document = m_editor->document();
    const QString replacement = m_replaceBox->currentText();
    // QTextDocument::find sets the case option of the expression from these flags. Without the
    // flag a case-sensitive search would replace \"Cat\" for \"cat\" too.
    QTextDocument::FindFlags flags;
    if (!m_expression.patternOptions().testFlag(QRegularExpression::CaseInsensitiveOption))
        flags |= QTextDocument::FindCaseSensitively;

    int count = 0;
    // The edit block covers the whole document, so the edits made through the other cursors join
    // it and a single undo takes back every replacement. It must be closed on each way out of the
    // loop, which is why the loop breaks and does not return.
    QTextCursor edit(document);
    edit.beginEditBlock();
    QTextCursor cursor(document);
    while (true) {
        QTextCursor found = document->find(m_expression, cursor, flags);
        if (found.isNull())
            break;
        if (!found.hasSelection()) {
            // An empty match is left alone; step past it so the loop ends.
            cursor.setPosition(found.position());
            // At the end of the document there is no next character, and staying there would find
            // the same empty match forever.
            if (!cursor.movePosition(QTextCursor::NextCharacter))
                break;
            continue;
        }
        found.insertText(replacement);
        ++count;
        // After insertText the cursor stands behind the new text, so replacing \"a\" with \"aa\"
        // in \"aba\" gives \"aabaa\" and a count of 2 instead of running on.
        cursor = found;
    }
    edit.endEditBlock();
    // The remembered cursor has been moved along by the document with each edit, so its place
    // still fits the changed text.
    m_editor->setTextCursor(remembered);
    WidgetUtils::information(window(), Texts::get(Texts::Id::ReplaceText),
                             tr("%n occurrence(s) replaced.", nullptr, count));
}

// Setting the text may search with the old options, and setChecked starts no search, so the
// closing prepareSearch is what makes text and options count together.
void FindAndReplaceTextWidget::useSearch(const TextSearchParams& params)
{
    m_searchBox->setCurrentText(params.text);
    m_caseSensitiveAction->setChecked(params.caseSensitive);
    m_wholeWordsAction->setChecked(params.wholeWords);
    m_regularExpressionAction->setChecked(params.regularExpression);
    prepareSearch();
}

// The focus is checked before it moves to the search box; a selection in an editor without the
// focus leaves the previous search text alone. prepareSearch is called outright because the box
// sends no signal when the text stays the same.
void FindAndReplaceTextWidget::activate()
{
    if (m_editor && m_editor->hasFocus() && m_editor->textCursor().hasSelection()) {
        m_searchBox->setCurrentText(m_editor->textCursor().selectedText());
        prepareSearch();
    }
    // With the old text selected, typing replaces it.
    if (QLineEdit* edit = m_searchBox->lineEdit())
        edit->selectAll();
    show();
    m_searchBox->setFocus();
}

void FindAndReplaceTextWidget::showTextNotFoundMessage(bool replacing)
{
    WidgetUtils::information(window(), Texts::get(replacing ? Texts::Id::ReplaceText : Texts::Id::FindText),
                             tr("Searched text not found."));
}

void FindAndReplaceTextWidget::showReachedEndOfDocumentMessage(bool replacing)
{
    WidgetUtils::information(window(), Texts::get(replacing ? Texts::Id::ReplaceText : Texts::Id::FindText),
                             tr("Reached the end of the document."));
}

}
