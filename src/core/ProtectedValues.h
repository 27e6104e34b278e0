#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// Values that must not rest in clear text (the password, the playlist URL that holds it) are sealed
// with libsodium's secretbox under a per-user key. The key lives in the OS credential store; where no
// credential store answers in time, in a key file beside the preferences store that only the user
// can read.
class ProtectedValues {
public:
    static constexpr auto kSealedPrefix = "vtn-sealed-v1:";

    explicit ProtectedValues(QByteArray key); // crypto_secretbox_KEYBYTES bytes

    enum class KeySource { CredentialStore, KeyFile };

    // Loads the key for the store at `storeFilePath`, creating it on first use. A key file wins over the
    // credential store and moves into it when the store answers; a key that cannot be used is replaced.
    // With `place` KeyFile the credential store is never contacted: the key stays in the key file.
    static QCoro::Task<ProtectedValues> forStore(QString storeFilePath,
                                                 std::chrono::milliseconds keychainTimeLimit,
                                                 KeySource place = KeySource::CredentialStore);

    static bool isSealed(const QString& stored);
    QString seal(const QString& plainText) const;
    // The plain text, or nothing when the value was sealed under another key or was tampered with.
    std::optional<QString> open(const QString& stored) const;

    KeySource keySource() const { return m_source; }

    // Names under which the key is kept, shared by the app and its tests.
    static QString keychainService();
    static QString keychainKey(const QString& storeFilePath);
    static QString keyFilePath(const QString& storeFilePath);

private:
    QByteArray m_key;
    KeySource m_source = KeySource::KeyFile;
};
