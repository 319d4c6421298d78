#pragma once

#include <QByteArray>
#include <QString>

namespace OB::Test {

// Writes the file whole, making its folder first.
bool writeFile(const QString& path, const QByteArray& content);
// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);

}
