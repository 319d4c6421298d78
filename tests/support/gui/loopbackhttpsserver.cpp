/*
 * Serves HTTPS on the loopback address with certificates that openssl makes in a temporary folder.
 * The constructor loads them and listens; serve then gathers the bytes of a connection until one
 * request is whole, records it and passes it to answer, or holds it while m_silent is set. answer
 * picks body and status by path prefix and closes the connection unless the body is to stay
 * unfinished. The work is driven by signals, so the event loop of the object's thread must run for
 * a client to get a reply.
 */
#include "loopbackhttpsserver.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <memory>

namespace OB::Test {

namespace {

QByteArray readAll(const QString& path)
{
    // An unreadable file gives an empty array, from which a null certificate or key is made.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The state of one connection while its request arrives.
struct Incoming
{
    // All bytes read so far, headers and body together, since a request may arrive in several
    // pieces.
    QByteArray data;
    // Set once the request is recorded, even while its answer is held. Later bytes are then
    // ignored, and the end of the connection is not counted as one without a request.
    bool answered = false;
};

}

LoopbackHttpsServer::LoopbackHttpsServer(bool trusted)
{
    // After a failure here the server does not listen, and the port stays 0.
    if (!m_dir.isValid() || !makeCertificates(trusted))
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readAll(m_dir.filePath(QStringLiteral("server.pem")))));
    configuration.setPrivateKey(QSslKey(readAll(m_dir.filePath(QStringLiteral("server.key"))), QSsl::Rsa));
    // The server asks the client for no certificate; checking is left to the client's side.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        // The queue is emptied each time, so connections that arrived together are all served.
        while (m_server.hasPendingConnections()) {
            if (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection()))
                serve(socket);
        }
    });
    // A client that refuses the certificate hangs up during the handshake.
    connect(&m_server, &QSslServer::errorOccurred, this, [this] { ++m_connectionsWithoutRequest; });
    // Port 0 lets the system choose a free port.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        m_error = m_server.errorString();
    // Copied because serverPort gives 0 after close(), while url() must still name the port that
    // is now refused.
    m_port = m_server.serverPort();
}

LoopbackHttpsServer::~LoopbackHttpsServer() = default;

QUrl LoopbackHttpsServer::url() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_port));
}

QString LoopbackHttpsServer::caFile() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

void LoopbackHttpsServer::close()
{
    m_server.close();
}

bool LoopbackHttpsServer::makeCertificates(bool trusted)
{
    const QString dir = m_dir.path();
    // Runs openssl to its end in the temporary folder, where the relative file names of its
    // arguments belong. A start that fails, a wait beyond 60 seconds, a crash or an exit code
    // other than 0 gives false and leaves the command with its output in m_error. A process still
    // running is killed when the QProcess goes out of scope.
    const auto run = [&](const QStringList& arguments) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir);
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"), arguments);
        if (openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0)
            return true;
        m_error = QStringLiteral("openssl %1: %2").arg(arguments.join(QLatin1Char(' ')),
                                                       QString::fromLocal8Bit(openssl.readAll()));
        return false;
    };
    const auto makeAuthority = [&](const QString& name) {
        // The authority signs itself, and "-nodes" leaves its key without a pass phrase, so that
        // no prompt stops the signing later.
        return run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Test authority ") + name, QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                    QStringLiteral("-out"), name + QStringLiteral(".pem")});
    };
    // The server's certificate comes from the authority of ca.pem, or from
    // another one when the client is not to trust it.
    const QString signer = trusted ? QStringLiteral("ca") : QStringLiteral("other");
    // url() names an IP address, which a client looks for among the IP entries of subjectAltName,
    // so the common name "localhost" would not do.
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly)
        || extensions.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                            "basicConstraints=CA:FALSE\n"
                            "extendedKeyUsage=serverAuth\n")
               < 0)
        return false;
    // Closing writes out the buffered text before openssl, a separate process, reads the file.
    extensions.close();
    // The order matters: signing comes last and needs the authority's files and the server's
    // request. The first failure ends the chain, so its error is the one kept. "ca" is made in
    // both cases, so that caFile() names a real authority even when "other" signs.
    return makeAuthority(QStringLiteral("ca")) && (trusted || makeAuthority(QStringLiteral("other")))
        && run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
                QStringLiteral("server.key"), QStringLiteral("-out"), QStringLiteral("server.csr")})
        && run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                QStringLiteral("-CA"), signer + QStringLiteral(".pem"), QStringLiteral("-CAkey"),
                signer + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext"), QStringLiteral("-out"),
                QStringLiteral("server.pem")});
}

void LoopbackHttpsServer::serve(QSslSocket* socket)
{
    // Shared by the two handlers below, and freed when the connections that hold them are gone.
    auto incoming = std::make_shared<Incoming>();
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::disconnected, this, [this, incoming] {
        if (!incoming->answered)
            ++m_connectionsWithoutRequest;
    });
    connect(socket, &QSslSocket::readyRead, this, [this, socket, incoming] {
        incoming->data += socket->readAll();
        // Negative until the empty line after the headers has arrived; the next readyRead then
        // looks again in the longer buffer.
        const qsizetype end = incoming->data.indexOf("\r\n\r\n");
        if (incoming->answered || end < 0)
            return;
        Request request;
        // Splitting at the line feed leaves a carriage return, which trimmed() removes. "GET
        // /a?b=1 HTTP/1.1" gives the method "GET" and the path "/a?b=1"; value() gives an empty
        // array for a missing part.
        const QList<QByteArray> lines = incoming->data.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Only the first colon divides, so a "Host" value keeps its port. A line without a
            // name is skipped, and a repeated header keeps its last value.
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The body begins 4 bytes after the end of the headers. With end at 100 and a length of
        // 20, 110 bytes hold only 6 of the body, so the request waits until there are 124.
        if (incoming->data.size() - (end + 4) < length)
            return;
        request.body = incoming->data.mid(end + 4, length);
        m_requests.append(request);
        incoming->answered = true;
        if (m_silent) {
            // The client may hang up while its request is held; the QPointer is then null and
            // setSilent passes over it.
            m_held.append({QPointer<QSslSocket>(socket), request.path});
            return;
        }
        answer(socket, request.path);
    });
}

void LoopbackHttpsServer::answer(QSslSocket* socket, const QByteArray& path)
{
    QByteArray body;
    int status = m_status;
    // Size of the best prefix so far. Starting at -1 lets an empty prefix match as well, as the
    // default for paths without a longer one.
    qsizetype matched = -1;
    bool withLength = true;
    bool ends = true;
    qint64 announced = -1;
    for (auto it = m_bodies.cbegin(); it != m_bodies.cend(); ++it) {
        // The hash has no order, so each prefix is compared: with "/a" and "/a/b" set, "/a/b/c"
        // takes "/a/b".
        if (path.startsWith(it.key()) && it.key().size() > matched) {
            matched = it.key().size();
            body = it.value().first;
            if (it.value().second != 0)
                status = it.value().second;
            withLength = !m_withoutLength.contains(it.key());
            ends = !m_neverEnding.contains(it.key());
            // A body without end announces the length it was given, and a negative one drops the
            // header. A start of 10 bytes announced as 1000 leaves the client waiting for 990.
            announced = ends ? body.size() : m_neverEnding.value(it.key());
            withLength = withLength && announced >= 0;
        }
    }
    if (matched < 0)
        announced = 0;
    const QByteArray length = withLength ? "Content-Length: " + QByteArray::number(announced) + "\r\n" : QByteArray();
    // "Connection: close" keeps the client from sending a second request here, since serve takes
    // one for each socket.
    socket->write(QStringLiteral("HTTP/1.1 %1 %2\r\n").arg(status)
                      .arg(status == 200 ? QStringLiteral("OK") : QStringLiteral("Failed"))
                      .toLatin1()
                  + length + "Connection: close\r\n\r\n" + body);
    // disconnectFromHost first sends what is still to be written. For a body without a length,
    // this close is what marks its end.
    if (ends)
        socket->disconnectFromHost();
}

void LoopbackHttpsServer::setSilent(bool silent)
{
    m_silent = silent;
    if (silent)
        return;
    // Taken out first, so that m_held is already empty while the answers go out. They use the
    // bodies and status set now, not those at the time of the request.
    const auto held = std::exchange(m_held, {});
    for (const auto& [socket, path] : held) {
        if (socket)
            answer(socket, path);
    }
}

}
