/*
 * Stands in as Qt's handler for one URL scheme and keeps the opened addresses as text.
 */
#include "urlrecorder.h"

#include <QDesktopServices>
#include <QUrl>

namespace OB::Test {

UrlRecorder::UrlRecorder(const QString& scheme)
    : m_scheme(scheme)
{
    // Qt calls the slot by this name, so the two must match.
    QDesktopServices::setUrlHandler(m_scheme, this, "open");
}

UrlRecorder::~UrlRecorder()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}

void UrlRecorder::open(const QUrl& url)
{
    urls.append(url.toString());
}

}
