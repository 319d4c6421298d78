#include "modalwatchdog.h"

#include "modalanswerer.h"
#include "waittimeout.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace OB::Test {

namespace {

int& waitingScopes()
{
    static int count = 0;
    return count;
}

}

ModalWatchdog::Waiting::Waiting()
{
    ++waitingScopes();
}

ModalWatchdog::Waiting::~Waiting()
{
    --waitingScopes();
}

ModalWatchdog::ModalWatchdog(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

void ModalWatchdog::install()
{
    new ModalWatchdog(qApp);
}

bool ModalWatchdog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType() && !ModalAnswerer::isAnswering()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A task's progress window shows by itself and blocks nothing.
        if (widget->isWindow() && (qobject_cast<QDialog*>(widget) || qobject_cast<QMenu*>(widget))
            && !widget->inherits("OB::TaskProgressDialog")) {
            QPointer<QWidget> guarded(widget);
            const int level = QThread::currentThread()->loopLevel();
            // Runs inside the window's own loop, once it has started, after
            // whatever the test queued before the window opened.
            QTimer::singleShot(0, this, [this, guarded, level] {
                if (!guarded || !isBlocking(guarded, level))
                    return;
                if (waitingScopes() > 0) {
                    closeAndFail(guarded);
                    return;
                }
                // The test may answer it from a timer of its own; a window
                // still blocking after the longest wait of the support is not.
                QTimer::singleShot(waitTimeoutMs, this, [guarded, level] {
                    if (guarded && isBlocking(guarded, level))
                        closeAndFail(guarded);
                });
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ModalWatchdog::isBlocking(QWidget* window, int shownAtLevel)
{
    return window->isVisible() && !ModalAnswerer::isAnswering()
           && QThread::currentThread()->loopLevel() > shownAtLevel
           && (QApplication::activeModalWidget() == window || QApplication::activePopupWidget() == window);
}

void ModalWatchdog::closeAndFail(QWidget* window)
{
    const SeenModal seen = describeModal(window);
    closeWithoutAnswer(window);
    const QByteArray message = QStringLiteral("unexpected %1 \"%2\", closed: no ModalAnswerer lives to answer it: %3")
                                   .arg(seen.className, seen.title, seen.text)
                                   .toUtf8();
    if (!QTest::currentTestFunction())
        qFatal("%s", message.constData());
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

}
