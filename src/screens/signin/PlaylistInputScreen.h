#pragma once

#include "core/Catalogue.h"
#include "services/HttpClient.h"
#include "ui/Screen.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

// The sign-in screen: checks the app version, signs in with a saved sign-in or the typed one, loads
// the three catalogues (from the cache or the portal) and hands them to the home screen.
class PlaylistInputScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadStateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY loadStateChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool autoSignInPending READ autoSignInPending NOTIFY loadStateChanged)
    Q_PROPERTY(
        bool obscurePassword READ obscurePassword WRITE setObscurePassword NOTIFY obscurePasswordChanged)
    Q_PROPERTY(bool versionApproved READ versionApproved NOTIFY versionChanged)
    // The form's entrance has been started (it fades and slides in once, and stays).
    Q_PROPERTY(bool entranceStarted READ entranceStarted NOTIFY entranceChanged)
    // Notices of the version check; the download notice opens over the update notice.
    Q_PROPERTY(bool updateNoticeOpen READ updateNoticeOpen NOTIFY noticesChanged)
    Q_PROPERTY(bool downloadNoticeOpen READ downloadNoticeOpen NOTIFY noticesChanged)
    Q_PROPERTY(bool technicalIssuesNoticeOpen READ technicalIssuesNoticeOpen NOTIFY noticesChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY noticesChanged)
    Q_PROPERTY(QString downloadLink READ downloadLink NOTIFY noticesChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    // A load has stalled long enough that the loading card offers to cancel it.
    Q_PROPERTY(bool cancelOffered READ cancelOffered NOTIFY loadStateChanged)

public:
    explicit PlaylistInputScreen(QObject* parent = nullptr);
    QUrl viewUrl() const override;

    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage; }
    QString username() const { return m_username; }
    void setUsername(const QString& text);
    QString password() const { return m_password; }
    void setPassword(const QString& text);
    bool autoSignInPending() const { return m_autoSignInPending; }
    bool obscurePassword() const { return m_obscurePassword; }
    void setObscurePassword(bool obscure);
    bool versionApproved() const { return m_versionApproved; }
    bool entranceStarted() const { return m_entranceStarted; }
    bool updateNoticeOpen() const { return m_updateNoticeOpen; }
    bool downloadNoticeOpen() const { return m_downloadNoticeOpen; }
    bool technicalIssuesNoticeOpen() const { return m_technicalIssuesNoticeOpen; }
    QString latestVersion() const { return m_latestVersion; }
    QString downloadLink() const { return m_downloadLink; }
    QString appVersion() const;
    bool cancelOffered() const { return m_cancelOffered; }

    // Screen start: runs the version check (without waiting for it).
    void start() override;

    // A normal start reads a cached answer younger than 48 hours; RETRY on the technical-issues notice
    // asks the service anew (`askService`), so an offline answer does not hold for two days.
    QCoro::Task<> _checkAppVersion(bool askService = false);
    QCoro::Task<> _checkSavedCredentials();
    QCoro::Task<> _loadPlaylist();

    // View actions.
    Q_INVOKABLE void startStreaming() { _loadPlaylist(); }
    Q_INVOKABLE void toggleObscurePassword() { setObscurePassword(!m_obscurePassword); }
    Q_INVOKABLE void updatePressed();
    Q_INVOKABLE void copyDownloadLink();
    Q_INVOKABLE void closeDownloadNotice();
    Q_INVOKABLE void retryVersionCheck();
    Q_INVOKABLE void exitApp();
    // Drops the load under way (its answer is neither used nor cached) and shows the form again.
    Q_INVOKABLE void cancelLoading();

    static constexpr qint64 kVersionCacheMs = 172'800'000; // 48 hours
    static constexpr std::chrono::milliseconds kVersionTimeLimit{10'000};
    static constexpr std::chrono::milliseconds kCancelOfferDelay{10'000};

signals:
    void loadStateChanged(); // isLoading, errorMessage, autoSignInPending, cancelOffered
    void usernameChanged();
    void passwordChanged();
    void obscurePasswordChanged();
    void versionChanged();
    void entranceChanged();
    void noticesChanged(); // the version notices and what they show

private:
    static constexpr QByteArrayView kLoadLane = "sign-in";
    void startEntrance();
    void _showUpdateDialog(const QString& version, const QString& downloadLink);
    void _showDownloadDialog(const QString& downloadLink);
    void _showTechnicalIssuesDialog();
    QCoro::Task<> offerCancelAfterStall(WorkScope::Ticket load);

    bool m_isLoading = false;
    QString m_errorMessage;
    QString m_username;
    QString m_password;
    bool m_autoSignInPending = true;
    bool m_obscurePassword = true;
    bool m_versionApproved = false;
    bool m_entranceStarted = false;
    bool m_updateNoticeOpen = false;
    bool m_downloadNoticeOpen = false;
    bool m_technicalIssuesNoticeOpen = false;
    QString m_latestVersion;
    QString m_downloadLink;
    bool m_cancelOffered = false;
    // Counts loads; a load whose number is no longer current was cancelled and changes nothing.
    // Aborts the requests of the current load when it is cancelled.
    std::shared_ptr<RequestCanceller> m_loadCanceller;
};
