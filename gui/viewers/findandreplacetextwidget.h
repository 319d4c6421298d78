#pragma once

#include "core/paths/textsearchparams.h"

#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

class TextHighlighter;

namespace OB {

class Action;
class ActionButton;
class EditableComboBox;
class LineLabel;
class LinePushButton;
class TextEditor;

// The find and replace bar above the text editor: it searches as the user
// types, colours every match and wraps around the document's end.
class FindAndReplaceTextWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FindAndReplaceTextWidget(QWidget* parent);

    void setEditor(TextEditor* editor);
    // Takes the editor's selection as the search text when the editor has
    // the focus, then shows the bar with the search box focused.
    void activate();
    void useSearch(const TextSearchParams& params);

    EditableComboBox* searchBox() const { return m_searchBox; }
    EditableComboBox* replaceBox() const { return m_replaceBox; }

    Action* const findNextAction;
    Action* const findPreviousAction;

public slots:
    void prepareSearch();
    void searchForward();
    void searchBackward();
    void doReplaceText();
    void doReplaceAllText();
    void updateButtons();
    void retranslate();

private:
    void doSearchForward(bool replacing, bool showNotFound);
    void doSearchBackward();
    void selectMatch(qsizetype start, qsizetype length);
    void showTextNotFoundMessage(bool replacing);
    void showReachedEndOfDocumentMessage(bool replacing);
    TextSearchParams searchParams() const;

    QPointer<TextEditor> m_editor;
    LineLabel* m_findLabel;
    LineLabel* m_replaceLabel;
    LinePushButton* m_nextButton;
    LinePushButton* m_previousButton;
    LinePushButton* m_replaceButton;
    LinePushButton* m_replaceAllButton;
    EditableComboBox* m_searchBox;
    EditableComboBox* m_replaceBox;
    Action* m_caseSensitiveAction;
    Action* m_wholeWordsAction;
    Action* m_regularExpressionAction;
    QRegularExpression m_expression;
    TextHighlighter* m_highlighter;
};

}
