/*
 * Offers warnings with fixed texts, so that callers pass only what varies.
 */
#pragma once

class QString;
class QWidget;

namespace OB {

// Ready-made modal warnings.
namespace MessageDialogs {

void invalidPath(const QString& path, QWidget* parent);
void imageHasInvalidFormat(QWidget* parent);

}

}
