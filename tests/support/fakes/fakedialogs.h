#pragma once

#include "core/paths/path.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace OB::Test {

// How a fake dialog ends, and what it hands back on acceptance to a fake that
// reads an answer (a path, a text).
struct DialogAnswer
{
    bool accept = true;
    Path path;
    QString text;
};

// The fake dialogs of not yet built classes. Each one made is recorded under
// its class name ("MakeDirDialog") with its constructor's arguments and parent.
// The test answers it, or has the next one of a class answer itself as soon as
// it is shown (open(), exec() or show()).
class FakeDialogs
{
public:
    FakeDialogs() = delete;

    static void answerNext(const QString& className, const DialogAnswer& answer);
    // Closes an open dialog with the answer.
    static void answer(QDialog* dialog, const DialogAnswer& answer);
    // Those made in this test function, oldest first; a deleted one is null.
    static QList<QPointer<QDialog>> dialogs(const QString& className);

    // For the fakes.
    static void made(QDialog* dialog, const QString& className, const QVariantList& arguments, QWidget* parent);
    static DialogAnswer answerOf(const QDialog* dialog);
};

}
