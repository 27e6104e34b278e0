/*
 * Answers HTTP requests in tests from tables of scripted replies. The setters fill the tables, and
 * the server hands each request to answer(), which records it, looks through the tables in a fixed
 * order and converts the match with toReply(). The tables and the request list share one mutex
 * that is not recursive, so it must be free whenever a slot or a handler runs, since either may
 * call back into the portal.
 */
#include "FakePortal.h"

#include <QFile>
#include <QMutexLocker>
#include <QSslCertificate>
#include <QSslKey>

// A header sent with an empty value gives the same result as one that was not sent.
QByteArray FakeRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

namespace {

LoopbackHttpReply toReply(const FakeReply& scripted) {
    LoopbackHttpReply reply =
        LoopbackHttpReply::content(scripted.status, scripted.body, scripted.contentType);
    // Set after content() has filled in its defaults, so that an extra header can take the place
    // of one of them.
    for (const auto& [name, value] : scripted.headers)
        reply.setHeader(name, value);
    reply.delay = scripted.delay;
    reply.dropConnection = scripted.dropConnection;
    reply.cutBodyAfter = scripted.cutBodyAfter;
    return reply;
}

} // namespace

FakePortal::FakePortal(QObject* parent) : QObject(parent) {
    start();
}

FakePortal::FakePortal(const QSslConfiguration& tls, QObject* parent) : QObject(parent) {
    // Has to come before start(), which opens the port: clients may connect from then on.
    m_server.useTls(tls);
    start();
}

QSslConfiguration FakePortal::testCertificate() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> chain =
        QSslCertificate::fromPath(QStringLiteral(VANTORA_TEST_TLS_DIR "/server.pem"));
    QFile keyFile(QStringLiteral(VANTORA_TEST_TLS_DIR "/server.key"));
    // Missing files only cause a warning. The configuration is still returned, with an empty chain
    // or a null key.
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        qWarning("FakePortal: the test certificate is missing from %s", VANTORA_TEST_TLS_DIR);
    configuration.setLocalCertificateChain(chain);
    // Reads PEM, QSslKey's default encoding. The algorithm is stated here, so a test key of
    // another kind needs this line changed as well.
    configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
    // On the server side this means that clients are not asked for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

QString FakePortal::testAuthorityFile() {
    return QStringLiteral(VANTORA_TEST_TLS_DIR "/ca.pem");
}

void FakePortal::start() {
    // The handler is in place before listen(), so the first request already finds it.
    m_server.setHandler([this](const LoopbackHttpRequest& request) { return answer(request); });
    connect(&m_server, &LoopbackHttpServer::tlsHandshakeStarted, this, &FakePortal::tlsHandshakeStarted);
    connect(&m_server, &LoopbackHttpServer::clientDisconnected, this, &FakePortal::clientDisconnected);
    // A failure leaves a portal that exists but does not listen; a test can tell by isListening().
    if (!m_server.listen())
        qWarning("FakePortal: cannot listen on 127.0.0.1: %s", qPrintable(m_server.errorString()));
}

FakePortal::~FakePortal() = default;

bool FakePortal::isListening() const {
    return m_server.isListening();
}

quint16 FakePortal::port() const {
    return m_server.port();
}

QString FakePortal::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2/")
        .arg(m_server.usesTls() ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

void FakePortal::setHandler(Handler handler) {
    QMutexLocker guard(&m_mutex);
    m_handler = std::move(handler);
}

void FakePortal::onAction(const QString& action, FakeReply reply) {
    QMutexLocker guard(&m_mutex);
    m_actionReplies.insert(action, std::move(reply));
}

void FakePortal::queueAction(const QString& action, FakeReply reply) {
    QMutexLocker guard(&m_mutex);
    // The first reply for an action creates its queue. A queue that has run empty stays in the
    // map, which is why answer() also checks isEmpty().
    m_queuedActionReplies[action].enqueue(std::move(reply));
}

void FakePortal::onPath(const QByteArray& path, FakeReply reply) {
    QMutexLocker guard(&m_mutex);
    m_pathReplies.insert(path, std::move(reply));
}

void FakePortal::serveFile(const QByteArray& pathPrefix, const QString& filePath,
                           const QByteArray& contentType) {
    QMutexLocker guard(&m_mutex);
    m_files.insert(pathPrefix, {filePath, contentType});
}

QList<FakeRequest> FakePortal::requests() const {
    QMutexLocker guard(&m_mutex);
    return m_requests;
}

void FakePortal::clearRequests() {
    QMutexLocker guard(&m_mutex);
    m_requests.clear();
}

int FakePortal::requestCount() const {
    QMutexLocker guard(&m_mutex);
    return int(m_requests.size());
}

void FakePortal::record(const FakeRequest& request) {
    {
        // The lock ends before the signal: a directly connected slot may call requests() or
        // onAction(), which would deadlock on a mutex still held here.
        QMutexLocker guard(&m_mutex);
        m_requests.append(request);
    }
    emit requestReceived(request);
}

LoopbackHttpReply FakePortal::answer(const LoopbackHttpRequest& wire) {
    // Filled by position, so the values must follow the order of FakeRequest's fields.
    const FakeRequest request{wire.method, wire.target, wire.path, wire.query, wire.headers, wire.body};
    record(request);

    // Taken only after record(), which locks the same mutex itself.
    QMutexLocker guard(&m_mutex);
    if (request.query.hasQueryItem(QStringLiteral("action"))) {
        const QString action = request.query.queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded);
        if (auto queued = m_queuedActionReplies.find(action);
            queued != m_queuedActionReplies.end() && !queued->isEmpty())
            return toReply(queued->dequeue());
        if (auto reply = m_actionReplies.constFind(action); reply != m_actionReplies.cend())
            return toReply(*reply);
    }
    if (auto reply = m_pathReplies.constFind(request.path); reply != m_pathReplies.cend())
        return toReply(*reply);

    const ServedFile* file = nullptr;
    // Starts below zero so that even an empty prefix, of length 0, can match. For "/live/u/1.ts",
    // the prefix "/live/" matches with 6 and "/live/u/" then replaces it with 8.
    qsizetype matched = -1;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (request.path.startsWith(it.key()) && it.key().size() > matched) {
            file = &it.value();
            matched = it.key().size();
        }
    }
    if (file)
        return LoopbackHttpReply::file(wire, file->filePath, file->contentType);

    if (m_handler) {
        // Copied under the lock, because setHandler() may replace the member while the copy runs.
        const Handler handler = m_handler;
        guard.unlock(); // the handler may set up further replies
        return toReply(handler(request));
    }
    return {};
}
