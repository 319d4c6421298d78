#pragma once

#include "cpputils/singleton.h"

#include <QDialog>

class QStackedWidget;

namespace OB {

class MultilineLabel;
class PushButton;

// A short paged introduction. At the first run it begins with a page of
// basic settings that act at once, so closing it on any page keeps them.
class IntroductionDialog : public QDialog, public Singleton<IntroductionDialog>
{
    Q_OBJECT

public:
    IntroductionDialog(bool firstRun, QWidget* parent);

    void goToPage(int index);
    void goToNextPage();
    void goToPreviousPage();
    void updateWindowTitle();
    void retranslate();

    MultilineLabel* addPage();
    void addSetupPage();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStackedWidget* m_pages;
    PushButton* m_previousButton;
    PushButton* m_nextButton;
    PushButton* m_closeButton;
};

}
