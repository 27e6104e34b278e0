#pragma once

#include "ui/Screen.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The account page: the subscriber's user name, subscription status and expiry date as the portal
// tells them, and sign-out.
class AccountDetailsScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the home screen")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY detailsChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY detailsChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY detailsChanged)
    Q_PROPERTY(QString username READ username NOTIFY detailsChanged)
    Q_PROPERTY(QString status READ status NOTIFY detailsChanged)
    Q_PROPERTY(QString expirationDate READ expirationDate NOTIFY detailsChanged)
    Q_PROPERTY(bool logoutConfirmOpen READ logoutConfirmOpen NOTIFY logoutConfirmChanged)

public:
    explicit AccountDetailsScreen(QObject* parent = nullptr);
    QUrl viewUrl() const override;
    // Screen start: fetches the account details (without waiting for them).
    void start() override;

    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool hasError() const { return m_errorMessage.has_value(); }
    QString errorText() const { return m_errorMessage.value_or(QString()); }
    // "user_info" of the last answer that had one; a later failure keeps it (the error view hides it).
    const std::optional<QJsonObject>& userInfo() const { return m_userInfo; }
    QString username() const;
    QString status() const;
    QString expirationDate() const;
    bool logoutConfirmOpen() const { return m_logoutConfirmOpen; }

    QCoro::Task<> _fetchAccountDetails();
    // "exp_date" (seconds since 1970, as a JSON integer or as text) as a local date, or "Unknown".
    static QString _formatExpirationDate(const QJsonValue& value);
    // Asks for confirmation; only "Logout" goes on to _performLogout().
    void _confirmLogout();
    QCoro::Task<> _performLogout();

    // View actions.
    Q_INVOKABLE void refresh() { _fetchAccountDetails(); }
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void logoutPressed() { _confirmLogout(); }
    // The confirmation's answer: true for "Logout", false for "Cancel", Escape or a click outside.
    Q_INVOKABLE void answerLogout(bool confirmed);

signals:
    // Separate signals, so that opening the dialog never rebuilds the card.
    void detailsChanged();
    void logoutConfirmChanged();

private:
    void showFailure(const QString& message);
    QString userInfoText(const QString& key) const;

    bool m_isLoading = true;
    std::optional<QString> m_errorMessage;
    std::optional<QJsonObject> m_userInfo;
    bool m_logoutConfirmOpen = false;
    bool m_loggingOut = false;
};
