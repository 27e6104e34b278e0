#pragma once

#include "Artwork.h"
#include "DemoCatalogue.h"
#include "LoopbackHttpServer.h"
#include "PortalFaults.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

struct DemoAccount {
    QString username;
    QString password;
    int daysLeft; // the subscription ends this many days after today
};

// Everything the app talks to, on 127.0.0.1: the portal's player interface and streams, the version
// service, the movie metadata service and the images all of them name.
class DemoPortal : public QObject {
    Q_OBJECT

public:
    enum class VersionAnswer {
        Current,  // version 3.6, online
        Mismatch, // version 3.7
        Offline,  // is_android_online false
        Error,    // HTTP 503
        Slow,     // the current answer, after 15 s
    };

    struct Options {
        bool large = false;
        VersionAnswer versionAnswer = VersionAnswer::Current;
        QString mediaDir;
        // Faults injected on a timer (see PortalFaults); streams then go out at about one and a half
        // times their own rate, as from a busy portal, so that a cut lands mid-stream.
        std::optional<PortalFaults::Options> faults;
    };

    // The metadata service's key: 32 lowercase hex digits, like a real one.
    static constexpr const char* kMetadataApiKey = "5d3c0e9a71b24f6e8a0c9d7b3e1f4a26";
    static const QList<DemoAccount>& accounts();
    static std::optional<VersionAnswer> versionAnswerFromName(const QString& name);

    explicit DemoPortal(Options options, QObject* parent = nullptr);

    // Listens on 127.0.0.1 (port 0: a free one) and builds the catalogue, whose URLs name that port.
    bool listen(quint16 port);
    QString errorString() const { return m_server.errorString(); }
    quint16 port() const { return m_server.port(); }
    QString baseUrl() const; // "http://127.0.0.1:<port>/"
    // The vantora.ini lines that point the app here.
    QString settings() const;
    // Clips the streams need that are not in the media folder.
    QStringList missingMedia() const;

    // A stream of a channel, movie, episode or catch-up programme; an image.
    static bool isStream(const LoopbackHttpRequest& request);
    static bool isImage(const LoopbackHttpRequest& request);

private:
    LoopbackHttpReply answer(const LoopbackHttpRequest& request);
    LoopbackHttpReply route(const LoopbackHttpRequest& request, const QList<QByteArray>& segments);
    LoopbackHttpReply playerApi(const LoopbackHttpRequest& request);
    LoopbackHttpReply accountInfo(const DemoAccount& account) const;
    LoopbackHttpReply stream(const LoopbackHttpRequest& request, const QList<QByteArray>& segments);
    LoopbackHttpReply timeshift(const LoopbackHttpRequest& request);
    LoopbackHttpReply versionService() const;
    LoopbackHttpReply metadata(const LoopbackHttpRequest& request, const QList<QByteArray>& segments) const;
    LoopbackHttpReply metadataImage(const QList<QByteArray>& segments);
    LoopbackHttpReply image(const QList<QByteArray>& segments);
    LoopbackHttpReply clip(const LoopbackHttpRequest& request, const QString& name,
                           const QString& extension) const;

    Options m_options;
    std::optional<DemoCatalogue> m_catalogue;
    Artwork m_artwork;
    LoopbackHttpServer m_server;
    std::unique_ptr<PortalFaults> m_faults;
};
