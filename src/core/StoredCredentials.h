#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// The saved sign-in: "playlist_url", "playlist_username", "playlist_password" in the preferences store.
// The password and the playlist URL (which holds it) are kept sealed (see ProtectedValues); a plain
// value found there is read as it is and at once stored again sealed. A sealed value that can no longer
// be opened reads as missing.
class StoredCredentials {
public:
    struct Values {
        std::optional<QString> userName;
        std::optional<QString> password;
    };

    static QCoro::Task<Values> read();
    static QCoro::Task<bool> isComplete();
    // The playlist URL is built by the caller that knows the portal. When no protection key can be kept
    // (the key file cannot be read), nothing is written, the sign-in serves this session only, and the
    // answer says why; nothing when it was saved. Throws StoreError when the store cannot be written.
    static QCoro::Task<std::optional<QString>> save(QString userName, QString password, QString playlistUrl);
    static QCoro::Task<> clear();

    // How long the OS credential store may take to answer before the key file is used instead.
    static constexpr std::chrono::milliseconds kCredentialStoreTimeLimit{5000};
    // Tests: forget the protection key loaded for the previous store.
    static void resetForTests();
};
