#pragma once

#include <QObject>
#include <QStringList>

class QUrl;

namespace OB::Test {

// While it lives, takes every address of the scheme that the program hands
// to the desktop's browser, so that no browser starts during a test.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(const QString& scheme = QStringLiteral("https"));
    ~UrlRecorder() override;

    QStringList urls;

public slots:
    void open(const QUrl& url);

private:
    QString m_scheme;
};

}
