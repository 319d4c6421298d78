#pragma once

#include <QByteArray>

namespace OB::Test {

// A black picture as a PNG of grey (1 channel) or colour (3), 8 or 16 bits a
// channel, of a few hundred kilobytes, however large it declares itself.
QByteArray blackPng(int width, int height, int channels = 1, int bitDepth = 8);

}
