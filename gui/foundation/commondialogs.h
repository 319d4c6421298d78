#pragma once

class QInputDialog;
class QWidget;

namespace OB {

class Path;

// Ready-made dialogs that the caller runs itself.
namespace CommonDialogs {

// Masked input; returned unopened.
QInputDialog* createArchivePasswordDialog(const Path& archive, QWidget* parent);

}

}
