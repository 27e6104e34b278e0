#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

// Values that must not rest in clear text (the password, the playlist URL that holds it) are sealed
// with libsodium's secretbox under a per-user key. The key lives in the OS credential store; where no
// credential store answers in time, in a key file beside the preferences store that only the user
// can read.
//
// Finding the keys makes none: a key is made only when a value is about to be sealed (see
// prepareToSeal()), so a start without the credential store that seals nothing changes nothing. A key
// in the credential store is never overwritten by another usable key. Opening a value tries every key
// the app knows of; when the credential store holds a key and a key file holds another (values were
// sealed while the store was away), values are sealed under the store's key and the key file retires
// once none needs it (see StoredCredentials).
class ProtectedValues {
public:
    static constexpr auto kSealedPrefix = "vtn-sealed-v1:";

    explicit ProtectedValues(QByteArray key); // crypto_secretbox_KEYBYTES bytes

    enum class KeySource { CredentialStore, KeyFile };

    // The keys for the store at `storeFilePath`: the credential store's (when it answers within
    // `keychainTimeLimit`) and the key file's. A key file that is damaged is dropped; one that cannot be
    // read is left as it is (see sealingProblem()). With `place` KeyFile the credential store is never
    // contacted.
    static QCoro::Task<ProtectedValues> forStore(QString storeFilePath,
                                                 std::chrono::milliseconds keychainTimeLimit,
                                                 KeySource place = KeySource::CredentialStore);

    // Makes sure there is a key to seal with: when none is known yet, makes one and keeps it in the
    // credential store when it answered, else in the key file. Throws AppError when no key can be kept
    // (the key file cannot be read or written): nothing is overwritten then.
    QCoro::Task<> prepareToSeal();
    bool canSeal() const { return !m_sealingKey.isEmpty(); }

    static bool isSealed(const QString& stored);
    // Seals under the sealing key (prepareToSeal() first). Throws AppError when there is none.
    QString seal(const QString& plainText) const;
    // The plain text, or nothing when no known key opens the value or it was tampered with.
    std::optional<QString> open(const QString& stored) const;
    // Whether `stored` opens only with a key other than the sealing key (it should be sealed again).
    bool opensOnlyWithAnOlderKey(const QString& stored) const;

    // Whether a key file holds a key other than the credential store's: once every value under it is
    // sealed again, retireKeyFile() deletes it.
    bool hasKeyFileToRetire() const { return !m_olderKeys.isEmpty(); }
    void retireKeyFile();

    KeySource keySource() const { return m_source; }

    // Names under which the key is kept, shared by the app and its tests.
    static QString keychainService();
    static QString keychainKey(const QString& storeFilePath);
    static QString keyFilePath(const QString& storeFilePath);

private:
    ProtectedValues() = default;
    QByteArray m_sealingKey;
    QList<QByteArray> m_olderKeys; // open values, never seal: the key file's, beside the store's
    KeySource m_source = KeySource::KeyFile;
    // Where a new key would be kept, and what stops that.
    QString m_storeFilePath;
    KeySource m_place = KeySource::KeyFile;
    bool m_credentialStoreAnswered = false;
    std::chrono::milliseconds m_keychainTimeLimit{0};
    QString m_keyFileProblem;
};
