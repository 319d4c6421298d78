#pragma once

class QInputDialog;
class QWidget;

namespace OB {

class Path;

// Ready-made dialogs that the caller runs itself.
namespace CommonDialogs {

// Masked input; returned unopened. After a wrong password it says so first.
QInputDialog* createArchivePasswordDialog(const Path& archive, QWidget* parent, bool wrongBefore = false);

}

}
