/*
 * Loads a channel's programme table from the portal, groups it by start date and feeds two list
 * models: the dates, and the programmes of the selected date. The first start() begins the load;
 * the fetch fills m_epgListings, grouping turns that into m_groupOrder and m_groupedEpg, and
 * showSelectedDate() pushes the result into the models. Choosing another date only reads the
 * groups again, without a request. Playing a programme reads the stored credentials anew, builds
 * an address and hands it to the catch-up player. The "yyyy-MM-dd" key ties sidebar rows, groups
 * and selection together.
 */
#include "CatchupTVScreen.h"

#include "core/AppError.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/StoredCredentials.h"
#include "services/PortalClient.h"
#include "ui/AppControl.h"
#include "ui/Navigator.h"
#include "ui/Openers.h"

#include <algorithm>

namespace {

const QString kKeyPattern = QStringLiteral("yyyy-MM-dd");

// Gives the first moment of the key's day in local time. Text that does not parse gives an invalid
// QDateTime, which is how selectDate() recognises a bad key.
QDateTime dateOfKey(const QString& key) {
    return QDate::fromString(key, QStringLiteral("yyyy-MM-dd")).startOfDay();
}

// These words are what the view receives through StatusRole, so changing one means changing the
// view too. The switch has no default, which lets compilers warn about a status added later; such
// a status would fall through to "unavailable".
QString statusName(CatchupStatus status) {
    switch (status) {
    case CatchupStatus::OnAir:
        return QStringLiteral("onAir");
    case CatchupStatus::Archived:
        return QStringLiteral("archived");
    case CatchupStatus::Upcoming:
        return QStringLiteral("upcoming");
    case CatchupStatus::Unavailable:
        break;
    }
    return QStringLiteral("unavailable");
}

} // namespace

// ---- Date sidebar ----

int CatchupDateModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> CatchupDateModel::roleNames() const {
    return {{KeyRole, "key"},
            {DayNameRole, "dayName"},
            {DateTextRole, "dateText"},
            {IsTodayRole, "isToday"},
            {IsSelectedRole, "isSelected"},
            {ProgramCountRole, "programCount"},
            {AvailableCountRole, "availableCount"}};
}

QVariant CatchupDateModel::data(const QModelIndex& index, int role) const {
    // A valid index never has a negative row, so only the upper bound needs a test.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case KeyRole:
        return row.key;
    case DayNameRole:
        return DateFormat::format(dateOfKey(row.key), QStringLiteral("EEE")).toUpper();
    case DateTextRole:
        return DateFormat::format(dateOfKey(row.key), QStringLiteral("MMM dd"));
    case IsTodayRole:
        // Worked out from the clock at each read, so no stored flag has to follow the change of
        // day.
        return row.key == DateFormat::format(Clock::instance().now(), kKeyPattern);
    case IsSelectedRole:
        return row.key == m_selectedKey;
    case ProgramCountRole:
        return row.programs;
    case AvailableCountRole:
        return row.available;
    default:
        return {};
    }
}

void CatchupDateModel::setRows(QList<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CatchupDateModel::setSelectedKey(const QString& key) {
    if (key == m_selectedKey)
        return;
    m_selectedKey = key;
    // Both the row that loses the selection and the one that gains it change, so the whole range
    // is announced, limited to the one role. With no rows, the last index would be row -1.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {IsSelectedRole});
}

// ---- Programme list ----

int CatchupProgrammeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> CatchupProgrammeModel::roleNames() const {
    return {{TitleRole, "title"},      {DescriptionRole, "description"}, {StartTimeRole, "startTime"},
            {EndTimeRole, "endTime"},  {MinutesTextRole, "minutesText"}, {StatusRole, "status"},
            {PlayableRole, "playable"}};
}

QVariant CatchupProgrammeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const DetailedEpgListing& listing = m_listings.at(index.row());
    switch (role) {
    case TitleRole:
        return listing.decodedTitle();
    case DescriptionRole:
        return listing.decodedDescription();
    case StartTimeRole:
        return DateFormat::format(listing.startDateTime(), QStringLiteral("HH:mm"));
    case EndTimeRole:
        return DateFormat::format(listing.endDateTime(), QStringLiteral("HH:mm"));
    case MinutesTextRole:
        return QString::number(listing.durationMinutes()) + QStringLiteral(" min");
    case StatusRole:
        return statusName(catchupStatus(listing, Clock::instance().now()));
    case PlayableRole:
        return isPlayable(catchupStatus(listing, Clock::instance().now()));
    default:
        return {};
    }
}

void CatchupProgrammeModel::setListings(QList<DetailedEpgListing> listings) {
    // Compared before the move replaces the old list. Going from 3 programmes to 3 others resets
    // the rows but leaves count alone; going from 3 to 5 also emits countChanged, after the reset,
    // when count() already returns 5.
    const bool countChanges = listings.size() != m_listings.size();
    beginResetModel();
    m_listings = std::move(listings);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

// ---- The screen ----

CatchupTVScreen::CatchupTVScreen(Channel channel, QObject* parent)
    : Screen(parent), m_channel(std::move(channel)), m_selectedDate(Clock::instance().now()) {}

QUrl CatchupTVScreen::viewUrl() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantora/screens/catchup/CatchupTVScreenView.qml"));
}

QString CatchupTVScreen::errorMessageText() const {
    return m_errorMessage.value_or(QStringLiteral("Unknown error occurred"));
}

int CatchupTVScreen::daysAvailable() const {
    // The condition covers both tests: 0 while loading or with an error set, otherwise the number
    // of groups.
    return m_isLoading || m_errorMessage ? 0 : int(m_groupOrder.size());
}

QString CatchupTVScreen::selectedDateKey() const {
    return DateFormat::format(m_selectedDate, kKeyPattern);
}

QString CatchupTVScreen::selectedDateHeading() const {
    return DateFormat::format(m_selectedDate, QStringLiteral("EEEE, MMMM dd, yyyy"));
}

void CatchupTVScreen::start() {
    if (m_started)
        return;
    m_started = true;
    // Set before the load, so the sidebar model already knows the selected day when its rows
    // arrive.
    m_dates->setSelectedKey(selectedDateKey());
    _fetchDetailedEpg();
}

QCoro::Task<> CatchupTVScreen::_fetchDetailedEpg() {
    // The ticket is tested after each co_await and again in the handler, before the results are
    // written, so a load that went stale while suspended leaves the screen's state alone.
    const WorkScope::Ticket ticket = scope().latest("guide");
    m_isLoading = true;
    m_errorMessage.reset();
    emit loadStateChanged();
    try {
        const StoredCredentials::Values credentials = co_await StoredCredentials::read();
        if (ticket.stale())
            co_return;
        if (!credentials.userName || !credentials.password || credentials.userName->isEmpty() ||
            credentials.password->isEmpty())
            throw AppError(QStringLiteral("Credentials not found"));
        const PortalClient portal;
        const HttpResponse response = co_await portal.fetch(
            portal.fullEpgUrl(*credentials.userName, *credentials.password, m_channel.streamId));
        if (ticket.stale())
            co_return;
        if (response.status != 200)
            throw AppError(QStringLiteral("Failed to load EPG data"));
        m_epgListings = DetailedEpgListing::listFromResponse(response.utf8());
        _groupEpgByDate();
    } catch (...) {
        if (ticket.stale())
            co_return;
        // Missing credentials, a status other than 200 and exceptions from the calls above all end
        // here as one text for the error view.
        m_errorMessage = failureText(std::current_exception());
    }
    m_isLoading = false;
    // The models are filled before the signal goes out, so a view reacting to it finds rows and
    // load state in agreement.
    showSelectedDate();
    emit loadStateChanged();
}

// Rebuilds the groups from m_epgListings, keeping table order inside each one. Entries dated the
// 6th, 5th and 6th give the order 6th, 5th, with two entries under the 6th. A key enters
// m_groupOrder and m_groupedEpg together; showSelectedDate() depends on that.
void CatchupTVScreen::_groupEpgByDate() {
    m_groupOrder.clear();
    m_groupedEpg.clear();
    for (const DetailedEpgListing& listing : std::as_const(m_epgListings)) {
        const QString key = listing.dateKey();
        auto found = m_groupedEpg.find(key);
        if (found == m_groupedEpg.end()) {
            m_groupOrder.append(key);
            found = m_groupedEpg.insert(key, {});
        }
        found->append(listing);
    }
}

void CatchupTVScreen::showSelectedDate() {
    QStringList keys = m_groupOrder;
    // Sorts a copy, since groupedKeys() promises order of first appearance. Zero-padded keys with
    // the year first sort by date as plain text: "2024-12-31" comes before "2025-01-01".
    std::sort(keys.begin(), keys.end());
    QList<CatchupDateModel::Row> rows;
    for (const QString& key : std::as_const(keys)) {
        const QList<DetailedEpgListing>& entries = m_groupedEpg[key];
        const int available = int(std::count_if(entries.cbegin(), entries.cend(),
                                                [](const DetailedEpgListing& e) { return e.isArchived(); }));
        rows.append({key, int(entries.size()), available});
    }
    m_dates->setRows(std::move(rows));
    m_dates->setSelectedKey(selectedDateKey());
    // value() yields an empty list for a date without entries and, unlike operator[], adds no
    // group for it.
    m_programmes->setListings(m_groupedEpg.value(selectedDateKey()));
}

// Accepts dates that have no group: the heading moves there and the programme list becomes empty.
// An unreadable key leaves the selection as it was.
void CatchupTVScreen::selectDate(const QString& key) {
    const QDateTime date = dateOfKey(key);
    if (!date.isValid())
        return;
    m_selectedDate = date;
    m_dates->setSelectedKey(selectedDateKey());
    m_programmes->setListings(m_groupedEpg.value(selectedDateKey()));
    emit selectedDateChanged();
}

void CatchupTVScreen::playProgramme(int row) {
    if (row < 0 || row >= m_programmes->count())
        return;
    const DetailedEpgListing& listing = m_programmes->listings().at(row);
    // The status is worked out again at the moment of the click, because time may have passed
    // since the view read PlayableRole.
    if (isPlayable(catchupStatus(listing, Clock::instance().now())))
        _playCatchup(listing);
}

// Takes the listing by value: the caller passes a reference into the programme model, whose list
// may be replaced while this coroutine waits for the credentials.
QCoro::Task<> CatchupTVScreen::_playCatchup(DetailedEpgListing listing) {
    const WorkScope::Ticket ticket = scope().ticket();
    StoredCredentials::Values credentials;
    try {
        credentials = co_await StoredCredentials::read();
    } catch (...) {
        // A failed read is treated like absent credentials, so both end in the same toast below.
        credentials = {};
    }
    if (ticket.stale())
        co_return;
    if (!credentials.userName || !credentials.password || credentials.userName->isEmpty() ||
        credentials.password->isEmpty()) {
        Toaster::instance().show(QStringLiteral("Credentials not found"), QStringLiteral("#EF4444"));
        co_return;
    }
    const PortalClient portal;
    const QDateTime start = listing.startDateTime();
    // A programme still on air uses the channel's live catch-up address; a finished one is
    // requested by its start time and length in minutes.
    const QString url = listing.isOnAir()
                            ? portal.catchupLiveUrl(m_channel, *credentials.userName, *credentials.password)
                            : portal.catchupUrl(*credentials.userName, *credentials.password,
                                                m_channel.streamId, start, listing.requestMinutes());
    Channel item;
    // The player receives a made-up item that keeps the channel's id, icon and category but is
    // named after the programme, for example "News - Jan 05, 20:00".
    item.name = listing.decodedTitle() + QStringLiteral(" - ") +
                DateFormat::format(start, QStringLiteral("MMM dd, HH:mm"));
    item.streamId = m_channel.streamId;
    item.streamIcon = m_channel.streamIcon;
    item.categoryId = m_channel.categoryId;
    item.containerExtension = QStringLiteral("ts");
    item.streamType = QStringLiteral("catchup");
    Openers::openCatchupPlayer(item, url, true);
}

void CatchupTVScreen::watchLive() {
    Openers::openPlayer(m_channel, std::nullopt, true);
}

void CatchupTVScreen::close() {
    // Pops only while this screen is on top, so a late or repeated call cannot remove a different
    // screen.
    if (Navigator::instance().top() == this)
        Navigator::instance().pop();
}
