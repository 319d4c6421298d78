#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace OB {

// Starts the text editor of the preferences, or tells why it did not: an
// editor that runs in a terminal (vi, nano and the like, or any program
// whose desktop entry says so) is started in the terminal of the
// preferences; any other is started on its own and watched, so that one
// that ends at once with an error is reported too. GUI thread only.
class TextEditorLauncher
{
public:
    TextEditorLauncher() = delete;

    // The editor on the file (none: the editor alone), in the folder. Every
    // failure is told in a box over `parent`, a later one when it comes;
    // with `why`, one that keeps the editor from starting is written there
    // instead, and with `ended`, the message of an editor that ends with an
    // error goes there, for a caller that has another way. True when the
    // editor (or its terminal) started.
    using Ended = std::function<void(const QString& message)>;
    static bool start(const QString& file, const QString& workingDir, QWidget* parent, QString* why = nullptr,
                      const Ended& ended = Ended());

    // Whether the program needs a terminal: a known editor of the console,
    // or a program whose application entry in the XDG folders is marked
    // "Terminal=true".
    static bool needsTerminal(const QString& program);
};

}
