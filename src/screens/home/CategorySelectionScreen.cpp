#include "CategorySelectionScreen.h"

#include "core/AppError.h"
#include "core/AppSettings.h"
#include "core/BackgroundWork.h"
#include "core/StoredCredentials.h"
#include "progress/ContinueWatchingSections.h"
#include "services/PortalClient.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>
#include <algorithm>

namespace {

// "added" read as a decimal integer; missing or anything else counts as 0. Read from the catalogue's
// bytes: making a text of each of 120,000 values held the interface for tens of milliseconds.
qint64 addedValue(std::optional<std::string_view> added) {
    if (!added)
        return 0;
    bool ok = false;
    const QByteArrayView bytes(added->data(), qsizetype(added->size()));
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    // Only a text with other characters (Unicode spaces around the digits) needs the text reading.
    const qint64 value = ascii ? bytes.toLongLong(&ok, 10) : QString::fromUtf8(bytes).toLongLong(&ok, 10);
    return ok ? value : 0;
}

// Indices of the `count` movies with the largest "added" values, largest first. A pass over every movie
// (120,000 in large catalogues): run off the UI thread.
std::vector<qsizetype> newestMovies(const Catalogue& movies, size_t count) {
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(size_t(movies.size()));
    for (qsizetype i = 0; i < movies.size(); ++i)
        order.emplace_back(addedValue(movies.addedUtf8(i)), i);
    count = std::min(count, order.size());
    std::partial_sort(order.begin(), order.begin() + qsizetype(count), order.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<qsizetype> newest;
    for (size_t i = 0; i < count; ++i)
        newest.push_back(order[i].second);
    return newest;
}

// The description in a movie information answer: "info"."plot", else "movie_data"."description".
QString descriptionOf(const QString& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(error.errorString());
    if (!document.isObject())
        throw FormatError(QStringLiteral("The movie information is not a JSON object"));
    const QJsonObject root = document.object();
    for (const auto& [section, key] : {std::pair{"info", "plot"}, std::pair{"movie_data", "description"}}) {
        const QJsonValue value = root.value(QLatin1String(section)).toObject().value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isString())
            throw FormatError(
                QStringLiteral("\"%1\".\"%2\" is not text").arg(QLatin1String(section), QLatin1String(key)));
        return value.toString();
    }
    return QStringLiteral("No description available");
}

} // namespace

CategorySelectionScreen::CategorySelectionScreen(CatalogueRef channels, CatalogueRef movies,
                                                 CatalogueRef series, QObject* parent)
    : Screen(parent), m_channels(std::move(channels)), m_movies(std::move(movies)),
      m_series(std::move(series)) {
    for (CatalogueRef* list : {&m_channels, &m_movies, &m_series})
        if (!*list)
            *list = std::make_shared<Catalogue>(CatalogueKind::Live);
    m_continueWatching = new ContinueWatchingSections(m_movies, m_series, this);
}

CategorySelectionScreen::~CategorySelectionScreen() = default;

QUrl CategorySelectionScreen::viewUrl() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantora/screens/home/CategorySelectionScreenView.qml"));
}

void CategorySelectionScreen::start() {
    _initializeFeaturedMovies();
    m_continueWatching->_refreshSections();
}

QString CategorySelectionScreen::placeholderImageUrl() const {
    return AppSettings::current().placeholderImageUrl;
}

QStringList CategorySelectionScreen::navItems() const {
    return {QStringLiteral("Home"), QStringLiteral("Live TV"), QStringLiteral("Movies"),
            QStringLiteral("Web Series")};
}

QCoro::Task<> CategorySelectionScreen::_initializeFeaturedMovies() {
    const WorkScope::Ticket ticket = scope().ticket();
    if (m_movies->isEmpty()) {
        m_isLoading = false;
        emit loadingChanged();
        co_return;
    }
    // The five largest "added" values. The scan reads only what decoding wrote, which nothing changes
    // afterwards, so it may run beside the UI thread; the result comes back to it. This coroutine is
    // resumed even when the screen has closed meanwhile, or the app is ending (and then stops), so it
    // never waits for ever.
    // Named first: GCC 12 destroys a temporary inside a co_await expression twice.
    const Handoff<std::vector<qsizetype>> newest =
        BackgroundWork::run<std::vector<qsizetype>>([movies = m_movies] { return newestMovies(*movies, 5); });
    const std::vector<qsizetype> order = co_await newest;
    if (ticket.stale())
        co_return;
    QStringList names;
    for (qsizetype index : order) {
        m_featuredMovies.append(m_movies->at(index));
        names << m_featuredMovies.last().name;
    }
    qInfo().noquote() << QStringLiteral("Latest Movies: [") + names.join(QStringLiteral(", ")) +
                             QLatin1Char(']');
    emit featuredChanged();
    co_await _fetchMovieDescriptions();
}

QCoro::Task<> CategorySelectionScreen::_fetchMovieDescriptions() {
    const WorkScope::Ticket ticket = scope().ticket();
    QString user, password;
    try {
        const StoredCredentials::Values credentials = co_await StoredCredentials::read();
        user = credentials.userName.value_or(QString());
        password = credentials.password.value_or(QString());
    } catch (...) {
        qInfo().noquote() << QStringLiteral("Error reading the saved sign-in: ") +
                                 failureText(std::current_exception());
    }
    if (ticket.stale())
        co_return;
    const PortalClient portal;
    const QList<Channel> movies = m_featuredMovies;
    for (const Channel& movie : movies) {
        try {
            const HttpResponse response =
                co_await portal.fetch(portal.movieInfoUrl(user, password, movie.streamId));
            if (ticket.stale())
                co_return;
            if (response.status == 200) {
                m_movieDescriptions.insert(movie.streamId, descriptionOf(response.text()));
                emit featuredChanged();
            }
        } catch (...) {
            if (ticket.stale())
                co_return;
            qInfo().noquote() << QStringLiteral("Error fetching description for movie %1: %2")
                                     .arg(movie.streamId)
                                     .arg(failureText(std::current_exception()));
        }
    }
    m_isLoading = false;
    emit loadingChanged();
}

QVariantList CategorySelectionScreen::featuredMovieEntries() const {
    QVariantList entries;
    for (const Channel& movie : m_featuredMovies)
        entries.append(QVariantMap{{QStringLiteral("name"), movie.name},
                                   {QStringLiteral("streamIcon"),
                                    movie.streamIcon.has_value() ? QVariant(*movie.streamIcon) : QVariant()},
                                   {QStringLiteral("streamId"), QString::number(movie.streamId)}});
    return entries;
}

QVariantMap CategorySelectionScreen::movieDescriptionEntries() const {
    QVariantMap entries;
    for (auto it = m_movieDescriptions.cbegin(); it != m_movieDescriptions.cend(); ++it)
        entries.insert(QString::number(it.key()), it.value());
    return entries;
}

void CategorySelectionScreen::_navigateToChannelList(const CatalogueRef& list, const QString& title) {
    Openers::openBrowse(list, title);
}

void CategorySelectionScreen::_handleNavigation(int index) {
    switch (index) {
    case 1:
        _navigateToChannelList(m_channels, QStringLiteral("Channels"));
        break;
    case 2:
        _navigateToChannelList(m_movies, QStringLiteral("Movies"));
        break;
    case 3:
        _navigateToChannelList(m_series, QStringLiteral("Series"));
        break;
    default:
        break;
    }
}

void CategorySelectionScreen::navTapped(int index) {
    if (index < 0 || index > 3)
        return;
    m_selectedNavIndex = index;
    emit navChanged();
    m_continueWatching->_refreshSections(); // a rebuild of the home screen reads the progress store again
    _handleNavigation(index);
}

void CategorySelectionScreen::openCatalogue(int index) {
    _handleNavigation(index + 1);
}

void CategorySelectionScreen::openAccount() {
    Openers::openAccountPage();
}

void CategorySelectionScreen::playFeatured(int index) {
    if (index >= 0 && index < m_featuredMovies.size())
        Openers::openPlayer(m_featuredMovies[index]);
}
