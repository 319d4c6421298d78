#pragma once

#include <QByteArray>

namespace OB::Test {

// The password the fake OB::MainArchiverCallback answers with, as if typed;
// until one is set every prompt is canceled, which marks the callback aborted.
// Each prompt is recorded as "MainArchiverCallback::getPassword" with the
// archive and the title, and the parent as the widget.
class FakeArchiverCallback
{
public:
    FakeArchiverCallback() = delete;

    static void setPassword(const QByteArray& password);
    static void cancelPassword();
};

}
