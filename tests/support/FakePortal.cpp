#include "FakePortal.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr qint64 kChunkBytes = 256 * 1024;
constexpr qint64 kMaxBufferedBytes = 1024 * 1024;  // written but not yet sent

QByteArray findHeader(const HeaderList& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool hasHeader(const HeaderList& headers, const QByteArray& name) {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Sets name to value, replacing any header of that name.
void putHeader(HeaderList& headers, const QByteArray& name, const QByteArray& value) {
    headers.removeIf([&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.emplaceBack(name, value);
}

// True when the comma-separated header value lists token (case-insensitive).
bool listsToken(const QByteArray& value, const char* token) {
    for (const QByteArray& part : value.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

bool statusHasBody(int status) { return status >= 200 && status != 204 && status != 304; }

struct ByteRange {
    enum Kind { None, Satisfiable, Unsatisfiable } kind = None;
    qint64 first = 0;
    qint64 last = 0;  // inclusive
};

// One "bytes=first-last", "bytes=first-" or "bytes=-suffix" range against a resource of size bytes.
// Anything else (several ranges, another unit, bad syntax) is ignored, as a server may do.
ByteRange parseRange(const QByteArray& header, qint64 size) {
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes=") || value.contains(','))
        return {};
    const QByteArray spec = value.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0)
        return {};
    const QByteArray firstText = spec.left(dash).trimmed();
    const QByteArray lastText = spec.mid(dash + 1).trimmed();
    bool firstOk = false;
    bool lastOk = false;
    const qint64 first = firstText.toLongLong(&firstOk);
    const qint64 last = lastText.toLongLong(&lastOk);

    if (firstText.isEmpty()) {  // suffix range: the last N bytes
        if (!lastOk || last < 0)
            return {};
        if (last == 0 || size == 0)
            return {ByteRange::Unsatisfiable};
        return {ByteRange::Satisfiable, qMax<qint64>(0, size - last), size - 1};
    }
    if (!firstOk || first < 0 || (!lastText.isEmpty() && (!lastOk || last < first)))
        return {};
    if (first >= size)
        return {ByteRange::Unsatisfiable};
    return {ByteRange::Satisfiable, first, lastText.isEmpty() ? size - 1 : qMin(last, size - 1)};
}

} // namespace

QByteArray FakeRequest::header(const QByteArray& name) const { return findHeader(headers, name); }

// What a connection sends for one request.
struct FakePortal::Answer {
    int status = 404;
    HeaderList headers;
    QByteArray body;
    QString filePath;  // when set, the body is fileLength bytes of this file from fileOffset
    qint64 fileOffset = 0;
    qint64 fileLength = 0;
    std::chrono::milliseconds delay{0};
    bool drop = false;

    static Answer from(const FakeReply& reply) {
        Answer answer;
        answer.status = reply.status;
        answer.body = reply.body;
        if (!reply.contentType.isEmpty())
            answer.headers.emplaceBack("Content-Type", reply.contentType);
        for (const auto& [name, value] : reply.headers)
            putHeader(answer.headers, name, value);
        answer.delay = reply.delay;
        answer.drop = reply.dropConnection;
        return answer;
    }
    qint64 bodyLength() const { return filePath.isEmpty() ? body.size() : fileLength; }
};

// Reads requests off one client socket and answers them one at a time, in order.
class FakePortalConnection : public QObject {
public:
    FakePortalConnection(FakePortal* portal, QTcpSocket* socket)
        : QObject(portal), m_portal(portal), m_socket(socket) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &FakePortalConnection::readRequests);
        connect(socket, &QTcpSocket::bytesWritten, this, &FakePortalConnection::writeBody);
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            m_pending.clear();
            m_file.reset();
            m_sending = false;
            deleteLater();
        });
        readRequests();
    }

    ~FakePortalConnection() override { m_socket->disconnect(this); }

private:
    struct Pending {
        FakePortal::Answer answer;
        bool headOnly = false;
        bool closeAfter = false;
    };

    bool connected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

    void readRequests() {
        m_buffer += m_socket->readAll();
        while (!m_closing) {
            const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0) {
                if (m_buffer.size() > kMaxHeaderBytes)
                    reject(431);
                break;
            }
            FakeRequest request;
            const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
                reject(400);
                break;
            }
            request.method = requestLine[0];
            request.target = requestLine[1];
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.emplaceBack(lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
            }
            if (!request.header("Transfer-Encoding").isEmpty()) {
                reject(501);  // no client under test sends chunked request bodies
                break;
            }
            bool lengthOk = true;
            const QByteArray lengthText = request.header("Content-Length");
            const qint64 contentLength = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&lengthOk);
            if (!lengthOk || contentLength < 0) {
                reject(400);
                break;
            }
            const qint64 bodyStart = headerEnd + 4;
            if (m_buffer.size() < bodyStart + contentLength)
                break;  // the rest of the body is still on its way
            request.body = m_buffer.mid(bodyStart, contentLength);
            m_buffer.remove(0, bodyStart + contentLength);

            const qsizetype question = request.target.indexOf('?');
            request.path = question < 0 ? request.target : request.target.left(question);
            if (question >= 0)
                request.query = QUrlQuery(QString::fromUtf8(request.target.mid(question + 1)));

            const QByteArray connection = request.header("Connection");
            const bool keepAlive = requestLine[2] == "HTTP/1.0" ? listsToken(connection, "keep-alive")
                                                                : !listsToken(connection, "close");
            Pending pending{m_portal->answer(request), request.method == "HEAD", !keepAlive};
            m_closing = pending.closeAfter;
            m_pending.enqueue(std::move(pending));
        }
        startNext();
    }

    void reject(int status) {
        FakePortal::Answer answer;
        answer.status = status;
        m_pending.enqueue({answer, false, true});
        m_closing = true;
        m_buffer.clear();
    }

    void startNext() {
        if (m_sending || m_waiting || m_pending.isEmpty() || !connected())
            return;
        const auto delay = m_pending.head().answer.delay;
        if (delay.count() <= 0) {
            respond();
            return;
        }
        m_waiting = true;
        QTimer::singleShot(delay, Qt::PreciseTimer, this, [this] {
            m_waiting = false;
            respond();
        });
    }

    void respond() {
        if (m_pending.isEmpty() || !connected())
            return;
        Pending pending = m_pending.dequeue();
        FakePortal::Answer& answer = pending.answer;
        if (answer.drop) {
            m_pending.clear();
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        if (!answer.filePath.isEmpty()) {
            auto file = std::make_unique<QFile>(answer.filePath);
            if (file->open(QIODevice::ReadOnly) && file->seek(answer.fileOffset)) {
                m_file = std::move(file);
            } else {
                answer = FakePortal::Answer();  // gone since it was routed: a plain 404
            }
        }

        const bool withBody = statusHasBody(answer.status);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
        HeaderList headers = answer.headers;
        if (withBody && !hasHeader(headers, "Content-Length"))
            headers.emplaceBack("Content-Length", QByteArray::number(answer.bodyLength()));
        if (!hasHeader(headers, "Connection"))
            headers.emplaceBack("Connection", pending.closeAfter ? "close" : "keep-alive");
        for (const auto& [name, value] : std::as_const(headers))
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        m_socket->write(head);

        m_body = answer.body;
        m_bodyOffset = 0;
        m_remaining = withBody && !pending.headOnly ? answer.bodyLength() : 0;
        if (m_remaining == 0)
            m_file.reset();
        m_closeAfter = pending.closeAfter;
        m_sending = true;
        writeBody();
    }

    // Keeps about kMaxBufferedBytes in the socket's buffer until the body is out, so a large body
    // neither blocks the event loop nor sits in memory twice.
    void writeBody() {
        if (!m_sending)
            return;
        while (m_remaining > 0 && m_socket->bytesToWrite() < kMaxBufferedBytes) {
            const qint64 size = qMin(m_remaining, kChunkBytes);
            if (m_file) {
                const QByteArray chunk = m_file->read(size);
                if (chunk.isEmpty()) {  // the file shrank under us; the client sees a short body
                    m_socket->abort();
                    return;
                }
                m_socket->write(chunk);
                m_remaining -= chunk.size();
            } else {
                m_socket->write(m_body.constData() + m_bodyOffset, size);
                m_bodyOffset += size;
                m_remaining -= size;
            }
        }
        if (m_remaining > 0)
            return;
        m_sending = false;
        m_file.reset();
        m_body.clear();
        if (m_closeAfter)
            m_socket->disconnectFromHost();
        else
            startNext();
    }

    FakePortal* m_portal;
    QTcpSocket* m_socket;
    QByteArray m_buffer;
    QQueue<Pending> m_pending;
    bool m_closing = false;  // no further requests are read on this connection
    bool m_waiting = false;  // the head of m_pending is being delayed
    bool m_sending = false;  // a response is being written

    // The response being written.
    QByteArray m_body;
    qint64 m_bodyOffset = 0;
    std::unique_ptr<QFile> m_file;
    qint64 m_remaining = 0;
    bool m_closeAfter = false;
};

FakePortal::FakePortal(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            new FakePortalConnection(this, socket);
    });
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qWarning("FakePortal: cannot listen on 127.0.0.1: %s", qPrintable(m_server.errorString()));
}

FakePortal::~FakePortal() {
    // Connections first: they call back into this object.
    qDeleteAll(findChildren<FakePortalConnection*>(Qt::FindDirectChildrenOnly));
}

bool FakePortal::isListening() const { return m_server.isListening(); }

quint16 FakePortal::port() const { return m_server.serverPort(); }

QString FakePortal::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port()); }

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
    m_queuedActionReplies[action].enqueue(std::move(reply));
}

void FakePortal::onPath(const QByteArray& path, FakeReply reply) {
    QMutexLocker guard(&m_mutex);
    m_pathReplies.insert(path, std::move(reply));
}

void FakePortal::serveFile(const QByteArray& pathPrefix, const QString& filePath, const QByteArray& contentType) {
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
        QMutexLocker guard(&m_mutex);
        m_requests.append(request);
    }
    emit requestReceived(request);
}

FakePortal::Answer FakePortal::answer(const FakeRequest& request) {
    record(request);

    QMutexLocker guard(&m_mutex);
    if (request.query.hasQueryItem(QStringLiteral("action"))) {
        const QString action = request.query.queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded);
        if (auto queued = m_queuedActionReplies.find(action); queued != m_queuedActionReplies.end() && !queued->isEmpty())
            return Answer::from(queued->dequeue());
        if (auto reply = m_actionReplies.constFind(action); reply != m_actionReplies.cend())
            return Answer::from(*reply);
    }
    if (auto reply = m_pathReplies.constFind(request.path); reply != m_pathReplies.cend())
        return Answer::from(*reply);

    const ServedFile* file = nullptr;
    qsizetype matched = -1;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (request.path.startsWith(it.key()) && it.key().size() > matched) {
            file = &it.value();
            matched = it.key().size();
        }
    }
    if (file)
        return fileAnswer(request, *file);

    if (m_handler) {
        const Handler handler = m_handler;
        guard.unlock();  // the handler may set up further replies
        return Answer::from(handler(request));
    }
    return Answer();
}

FakePortal::Answer FakePortal::fileAnswer(const FakeRequest& request, const ServedFile& file) const {
    const QFileInfo info(file.filePath);
    if (!info.isFile())
        return Answer();
    const qint64 size = info.size();

    Answer answer;
    answer.filePath = file.filePath;
    if (!file.contentType.isEmpty())
        answer.headers.emplaceBack("Content-Type", file.contentType);
    answer.headers.emplaceBack("Accept-Ranges", "bytes");

    const QByteArray rangeHeader = request.header("Range");
    const ByteRange range = rangeHeader.isEmpty() ? ByteRange() : parseRange(rangeHeader, size);
    switch (range.kind) {
    case ByteRange::None:
        answer.status = 200;
        answer.fileLength = size;
        break;
    case ByteRange::Unsatisfiable:
        answer.status = 416;
        answer.filePath.clear();
        answer.headers.emplaceBack("Content-Range", "bytes */" + QByteArray::number(size));
        break;
    case ByteRange::Satisfiable:
        answer.status = 206;
        answer.fileOffset = range.first;
        answer.fileLength = range.last - range.first + 1;
        answer.headers.emplaceBack("Content-Range", "bytes " + QByteArray::number(range.first) + '-' +
                                                    QByteArray::number(range.last) + '/' + QByteArray::number(size));
        break;
    }
    return answer;
}
