#include "AccountDetailsScreen.h"

#include "core/AppError.h"
#include "core/DateFormat.h"
#include "core/JsonText.h"
#include "core/StoredCredentials.h"
#include "services/PortalClient.h"
#include "ui/AppControl.h"
#include "ui/Openers.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QtDebug>

namespace {

// "user_info" of the account answer: an object, or nothing when the key is missing or null.
// Throws FormatError for a body that is not a JSON object or a "user_info" that is not an object.
std::optional<QJsonObject> userInfoOf(const QString& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(error.errorString() + QStringLiteral(" at offset %1").arg(error.offset));
    if (!document.isObject())
        throw FormatError(QStringLiteral("The account information is not a JSON object"));
    const QJsonValue value = document.object().value(QStringLiteral("user_info"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        throw FormatError(QStringLiteral("\"user_info\" is not a JSON object"));
    return value.toObject();
}

} // namespace

AccountDetailsScreen::AccountDetailsScreen(QObject* parent) : Screen(parent) {}

QUrl AccountDetailsScreen::viewUrl() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/Vantora/screens/account/AccountDetailsScreenView.qml"));
}

void AccountDetailsScreen::start() {
    _fetchAccountDetails();
}

QString AccountDetailsScreen::userInfoText(const QString& key) const {
    const QJsonValue value = m_userInfo ? m_userInfo->value(key) : QJsonValue(QJsonValue::Undefined);
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("N/A");
    return JsonText::textForm(value);
}

QString AccountDetailsScreen::username() const {
    return userInfoText(QStringLiteral("username"));
}

QString AccountDetailsScreen::status() const {
    return userInfoText(QStringLiteral("status"));
}

QString AccountDetailsScreen::expirationDate() const {
    return _formatExpirationDate(m_userInfo ? m_userInfo->value(QStringLiteral("exp_date"))
                                            : QJsonValue(QJsonValue::Undefined));
}

void AccountDetailsScreen::showFailure(const QString& message) {
    m_errorMessage = message;
    m_isLoading = false;
    emit detailsChanged();
}

QCoro::Task<> AccountDetailsScreen::_fetchAccountDetails() {
    // A refresh while an answer is on its way supersedes it: only the latest fetch changes the page.
    const WorkScope::Ticket ticket = scope().latest("fetch");
    m_isLoading = true;
    m_errorMessage.reset();
    emit detailsChanged();
    try {
        const StoredCredentials::Values credentials = co_await StoredCredentials::read();
        if (ticket.stale())
            co_return;
        if (!credentials.userName || !credentials.password) {
            showFailure(QStringLiteral("No saved credentials found"));
            co_return;
        }
        const PortalClient portal;
        const HttpResponse response =
            co_await portal.fetch(portal.accountInfoUrl(*credentials.userName, *credentials.password));
        if (ticket.stale())
            co_return;
        if (response.status != 200) {
            showFailure(QStringLiteral("Failed to load account details (%1)").arg(response.status));
            co_return;
        }
        m_userInfo = userInfoOf(response.text());
        m_isLoading = false;
        emit detailsChanged();
    } catch (...) {
        if (ticket.stale())
            co_return;
        showFailure(QStringLiteral("Error: ") + failureText(std::current_exception()));
    }
}

QString AccountDetailsScreen::_formatExpirationDate(const QJsonValue& value) {
    const QString unknown = QStringLiteral("Unknown");
    // Qt reads 5.0 as the integer 5, so a whole number written with a fraction counts as an integer here.
    std::optional<qint64> seconds;
    if (value.isDouble()) {
        const qint64 integer = value.toInteger(0);
        if (QJsonValue(integer) == value)
            seconds = integer;
    }
    if (!seconds && !value.isUndefined() && !value.isNull()) {
        bool ok = false;
        const qint64 parsed = JsonText::textForm(value).toLongLong(&ok, 10);
        if (ok)
            seconds = parsed;
    }
    // Dates are kept to the 100,000,000 days either side of 1970 that web and phone clients can show;
    // anything further is no expiry date a portal means.
    constexpr qint64 kLimitSeconds = 8'640'000'000'000;
    if (!seconds || *seconds > kLimitSeconds || *seconds < -kLimitSeconds)
        return unknown;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(*seconds, Qt::LocalTime);
    if (!when.isValid())
        return unknown;
    const QString text = DateFormat::format(when, QStringLiteral("dd-MMMM-yyyy "));
    return text.isEmpty() ? unknown : text;
}

void AccountDetailsScreen::_confirmLogout() {
    if (m_logoutConfirmOpen || m_loggingOut)
        return;
    m_logoutConfirmOpen = true;
    emit logoutConfirmChanged();
}

void AccountDetailsScreen::answerLogout(bool confirmed) {
    if (!m_logoutConfirmOpen)
        return;
    m_logoutConfirmOpen = false;
    emit logoutConfirmChanged();
    if (confirmed)
        _performLogout();
}

QCoro::Task<> AccountDetailsScreen::_performLogout() {
    if (m_loggingOut)
        co_return;
    const WorkScope::Ticket ticket = scope().ticket();
    m_loggingOut = true;
    try {
        co_await StoredCredentials::clear();
    } catch (...) {
        // The saved sign-in may still be there: say so and stay, rather than seem signed out.
        const QString why = failureText(std::current_exception());
        qInfo().noquote() << QStringLiteral("Logout failed: ") + why;
        Toaster::instance().show(QStringLiteral("Logout failed: ") + why);
        if (!ticket.stale())
            m_loggingOut = false;
        co_return;
    }
    if (ticket.stale())
        co_return;
    m_loggingOut = false;
    Openers::replaceTopWithSignIn();
}

void AccountDetailsScreen::goBack() {
    if (m_loggingOut)
        return;
    Openers::replaceTopWithSignIn();
}
