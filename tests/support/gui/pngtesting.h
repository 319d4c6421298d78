#pragma once

#include <QByteArray>

namespace OB::Test {

// A black picture as a PNG of 8-bit grey (1 channel) or colour (3) of a few
// hundred kilobytes, however large it declares itself.
QByteArray blackPng(int width, int height, int channels = 1);

}
