#include "Logging.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <cctype>
#include <cstdio>

namespace Logging {
namespace {

const QString kMask = QStringLiteral("****");

// mpv and Qt may log from their own threads, so the shared state is guarded.
QMutex& lock() {
    static QMutex m;
    return m;
}
QStringList& secrets() {
    static QStringList list;
    return list;
}
Sink& sink() {
    static Sink s;
    return s;
}

// Lines quote server bodies; an escape sequence in one would drive the terminal, a line break would
// start a forged line of its own. Tab stays; every other C0 or C1 control (line breaks, ESC, CR, DEL,
// CSI, ...) and the Unicode line and paragraph separators show as U+FFFD.
QString withoutControls(QString line) {
    for (QChar& c : line) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            c = QChar(QChar::ReplacementCharacter);
    }
    return line;
}

void writeLine(const QString& line) {
    Sink current;
    {
        QMutexLocker guard(&lock());
        current = sink();
    }
    if (current) {
        current(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    QString line = withoutControls(mask(message));
    if (type == QtWarningMsg && !line.startsWith(QLatin1String("Warning")))
        line.prepend(QStringLiteral("Warning: "));
    else if (type == QtCriticalMsg || type == QtFatalMsg)
        line.prepend(QStringLiteral("Error: "));
    writeLine(line);
    if (type == QtFatalMsg)
        std::abort();
}

// The forms a secret takes in a URL or a form body: as it is, percent-encoded with upper- or
// lower-case hex digits, and form-encoded ("+" for a space). Only the hex digits change case: the
// secret's own letters keep theirs.
QStringList encodedForms(const QString& secret) {
    const QByteArray upper = QUrl::toPercentEncoding(secret);
    QByteArray lower = upper;
    for (qsizetype i = 0; i + 2 < lower.size(); ++i) {
        if (lower[i] == '%') {
            lower[i + 1] = char(std::tolower(static_cast<unsigned char>(lower[i + 1])));
            lower[i + 2] = char(std::tolower(static_cast<unsigned char>(lower[i + 2])));
            i += 2;
        }
    }
    QStringList forms{secret};
    for (QByteArray encoded : {upper, lower}) {
        forms << QString::fromLatin1(encoded);
        forms << QString::fromLatin1(encoded.replace("%20", "+"));
    }
    return forms;
}

} // namespace

void install() {
    qInstallMessageHandler(handler);
}

void registerSecret(const QString& secret) {
    if (secret.isEmpty())
        return;
    QMutexLocker guard(&lock());
    auto& list = secrets();
    for (const QString& form : encodedForms(secret)) {
        if (!list.contains(form))
            list.append(form);
    }
    // Longest first, so a secret that contains another is masked whole.
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

void clearSecretsForTests() {
    QMutexLocker guard(&lock());
    secrets().clear();
}

QString mask(const QString& text) {
    static const QRegularExpression queryValue(QStringLiteral("([?&](?:password|api_key)=)[^&#\\s\"']*"),
                                               QRegularExpression::CaseInsensitiveOption);
    // <base>/<type>/<user>/<password>/<id>.<ext>, the stream URL form.
    static const QRegularExpression streamPath(
        QStringLiteral("(://[^/\\s]+/(?:[^/\\s]+/)*?(?:live|movie|series)/[^/\\s]+/)[^/\\s]+(/[^/\\s]*\\.)"));
    QString out = text;
    out.replace(queryValue, QStringLiteral("\\1") + kMask);
    out.replace(streamPath, QStringLiteral("\\1") + kMask + QStringLiteral("\\2"));
    QMutexLocker guard(&lock());
    for (const QString& secret : std::as_const(secrets()))
        out.replace(secret, kMask);
    return out;
}

void setSink(Sink s) {
    QMutexLocker guard(&lock());
    sink() = std::move(s);
}

void resetSink() {
    setSink({});
}

} // namespace Logging
