#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace OB::Test {

// A stand-in for a web service: HTTPS on 127.0.0.1 at a free port, with a
// certificate authority and a server certificate (names "localhost" and
// "127.0.0.1") made by openssl when the server is made. It records each
// request it reads and answers every one with the status given.
class LoopbackHttpsServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    // A server whose certificate is signed by an authority that the file of
    // caFile() does not hold when `trusted` is false.
    explicit LoopbackHttpsServer(bool trusted = true);
    ~LoopbackHttpsServer() override;

    // False when the certificates could not be made or the port not opened;
    // error() says why.
    bool isListening() const { return m_server.isListening(); }
    QString error() const { return m_error; }
    // The home address ("https://127.0.0.1:port") and the certificate
    // authority to trust for it.
    QUrl url() const;
    QString caFile() const;

    void setStatus(int status) { m_status = status; }
    // The answer to requests whose path (with the query) starts with the
    // prefix: the body and, when not 0, a status of its own. The longest
    // prefix wins; without a match the answer is empty.
    void setBody(const QByteArray& pathPrefix, const QByteArray& body, int status = 0)
    {
        m_bodies.insert(pathPrefix, {body, status});
        m_withoutLength.remove(pathPrefix);
        m_neverEnding.remove(pathPrefix);
    }
    // The same without a Content-Length header: the body ends where the
    // connection does, so that a body cut short looks whole to the client.
    void setBodyWithoutLength(const QByteArray& pathPrefix, const QByteArray& body)
    {
        setBody(pathPrefix, body);
        m_withoutLength.insert(pathPrefix);
    }
    // The answer starts with `start` and never ends: the rest is held back
    // and the connection stays open. With `announcedLength` not negative the
    // header announces that length, else none.
    void setBodyThatNeverEnds(const QByteArray& pathPrefix, const QByteArray& start, qint64 announcedLength = -1)
    {
        setBody(pathPrefix, start);
        m_neverEnding.insert(pathPrefix, announcedLength);
    }
    // While set, requests are recorded but held unanswered; clearing it
    // answers the held ones.
    void setSilent(bool silent);
    // Stops listening; the port is refused from then on.
    void close();

    QList<Request> requests() const { return m_requests; }
    // Connections that ended before a request was read (a refused
    // certificate, for one).
    int connectionsWithoutRequest() const { return m_connectionsWithoutRequest; }

private:
    bool makeCertificates(bool trusted);
    void serve(QSslSocket* socket);
    void answer(QSslSocket* socket, const QByteArray& path);

    QTemporaryDir m_dir;
    QSslServer m_server;
    QString m_error;
    int m_status = 200;
    QHash<QByteArray, QPair<QByteArray, int>> m_bodies;
    QSet<QByteArray> m_withoutLength;
    QHash<QByteArray, qint64> m_neverEnding;
    bool m_silent = false;
    QList<QPair<QPointer<QSslSocket>, QByteArray>> m_held;
    quint16 m_port = 0;
    QList<Request> m_requests;
    int m_connectionsWithoutRequest = 0;
};

}
