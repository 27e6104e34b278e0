#include "CatalogueLoader.h"

#include "CatalogueDecoder.h"
#include "PortalClient.h"
#include "core/AppError.h"
#include "core/PrefsHelper.h"

#include <QtDebug>

QCoro::Task<CatalogueLoader::Catalogues> CatalogueLoader::fetch(QString user, QString password,
                                                                WorkScope::Ticket load,
                                                                QPointer<RequestCanceller> canceller) {
    Catalogues result;
    const PortalClient portal;
    const qint64 limit = ResponseLimit::kCatalogue;
    HttpResponse liveResponse =
        co_await portal.fetch(portal.liveStreamsUrl(user, password), limit, canceller);
    if (load.stale())
        co_return result;
    HttpResponse movieResponse =
        co_await portal.fetch(portal.movieStreamsUrl(user, password), limit, canceller);
    if (load.stale())
        co_return result;
    HttpResponse seriesResponse =
        co_await portal.fetch(portal.seriesListUrl(user, password), limit, canceller);
    // A cancelled load leaves nothing behind: no cache written from its answers.
    if (load.stale())
        co_return result;
    if (liveResponse.status != 200 || movieResponse.status != 200 || seriesResponse.status != 200)
        throw CredentialsRefused(QStringLiteral("The portal answered %1, %2 and %3")
                                     .arg(liveResponse.status)
                                     .arg(movieResponse.status)
                                     .arg(seriesResponse.status));
    QByteArray liveText = liveResponse.utf8();
    QByteArray movieText = movieResponse.utf8();
    QByteArray seriesText = seriesResponse.utf8();
    // From here on only the texts hold the bodies (tens of megabytes each), so each goes once written.
    for (HttpResponse* response : {&liveResponse, &movieResponse, &seriesResponse})
        response->body = QByteArray();
    for (const QByteArray* text : {&liveText, &movieText, &seriesText}) {
        if (PortalClient::isNotSignedInAnswer(*text))
            throw CredentialsRefused(QStringLiteral("The portal says the account is not signed in"));
    }
    // Stored first, each body let go of as soon as it is written, and then decoded from the store the
    // way a start from the cache decodes them: the bodies and the catalogues built from them are never
    // held together (with three bodies of tens of megabytes, that was the peak of a sign-in).
    PrefsStore& store = PrefsHelper::instance();
    co_await store.setUtf8(PrefsHelper::kCachedChannels, std::exchange(liveText, {}));
    co_await store.setUtf8(PrefsHelper::kCachedMovies, std::exchange(movieText, {}));
    co_await store.setUtf8(PrefsHelper::kCachedSeries, std::exchange(seriesText, {}));
    std::exception_ptr failure;
    try {
        result = co_await decodeCached();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return result;
    // An answer that is not a catalogue does not stay in the cache, where it would fail every later
    // sign-in until the catalogue refresh: the next sign-in asks the portal again.
    for (const QString& key : PrefsHelper::kCatalogueCacheKeys) {
        try {
            co_await store.remove(key);
        } catch (const StoreError& e) {
            qWarning().noquote() << e.message();
        }
    }
    std::rethrow_exception(failure);
}

// The three cached bodies, one at a time, each decoded on the store's thread as it is read from the
// file: no copy of a whole body is held in memory.
QCoro::Task<CatalogueLoader::Catalogues> CatalogueLoader::decodeCached() {
    PrefsStore& store = PrefsHelper::instance();
    const auto decoder = std::make_shared<CatalogueDecoder>();
    const auto cached = [&store, decoder](CatalogueKind kind, QString key) -> QCoro::Task<CatalogueRef> {
        auto catalogue = std::make_shared<CatalogueRef>();
        // Named, not a temporary of the co_await expression: GCC 12 may destroy those twice.
        PrefsStore::PiecewiseReader decode = [=](std::optional<size_t> size,
                                                 const PrefsStore::PieceSource& source) {
            if (!size)
                throw StoreError(QStringLiteral("The cached \"%1\" has gone").arg(key));
            *catalogue = decoder->decode(kind, *size, source);
        };
        co_await store.readInPieces(key, std::move(decode));
        co_return *catalogue;
    };
    Catalogues result;
    result.live = co_await cached(CatalogueKind::Live, PrefsHelper::kCachedChannels);
    result.movies = co_await cached(CatalogueKind::Movie, PrefsHelper::kCachedMovies);
    result.series = co_await cached(CatalogueKind::Series, PrefsHelper::kCachedSeries);
    co_return result;
}
