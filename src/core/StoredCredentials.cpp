#include "StoredCredentials.h"

#include "AppSettings.h"
#include "Logging.h"
#include "PrefsHelper.h"
#include "ProtectedValues.h"

#include <QtDebug>

namespace {

const QString kUrlKey = QStringLiteral("playlist_url");
const QString kUserKey = QStringLiteral("playlist_username");
const QString kPasswordKey = QStringLiteral("playlist_password");
const QString kM3uKey = QStringLiteral("m3u_playlist");

struct LoadedKey {
    QString storePath;
    std::optional<ProtectedValues> values;
};
LoadedKey& loadedKey() {
    static LoadedKey key;
    return key;
}

QCoro::Task<const ProtectedValues*> protection(PrefsStore& store) {
    LoadedKey& key = loadedKey();
    if (!key.values || key.storePath != store.filePath()) {
        const auto place = AppSettings::current().protectionKeyStore == AppSettings::KeyStore::KeyFile
                               ? ProtectedValues::KeySource::KeyFile
                               : ProtectedValues::KeySource::CredentialStore;
        ProtectedValues values = co_await ProtectedValues::forStore(
            store.filePath(), StoredCredentials::kCredentialStoreTimeLimit, place);
        key.storePath = store.filePath();
        key.values = std::move(values);
    }
    co_return &*key.values;
}

// Reads a protected entry: opens a sealed value, or takes a plain one and seals it in place.
QCoro::Task<std::optional<QString>> readProtected(PrefsStore& store, QString key) {
    const std::optional<QString> stored = store.getString(key);
    if (!stored)
        co_return std::nullopt;
    const ProtectedValues* protector = co_await protection(store);
    if (ProtectedValues::isSealed(*stored)) {
        std::optional<QString> plain = protector->open(*stored);
        if (!plain)
            qInfo().noquote()
                << QStringLiteral("Stored \"%1\" could not be decrypted; treating it as missing").arg(key);
        co_return plain;
    }
    const QString plain = *stored;
    if (key == kPasswordKey)
        Logging::registerSecret(plain);
    try {
        co_await store.setString(key, protector->seal(plain));
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("Could not protect \"%1\" in the store: %2")
                                 .arg(key, Logging::mask(QString::fromUtf8(e.what())));
    }
    co_return plain;
}

} // namespace

QCoro::Task<StoredCredentials::Values> StoredCredentials::read() {
    PrefsStore& store = PrefsHelper::instance();
    Values values;
    values.userName = store.getString(kUserKey);
    values.password = co_await readProtected(store, kPasswordKey);
    if (values.password)
        Logging::registerSecret(*values.password);
    co_await readProtected(store, kUrlKey); // re-seals a plain URL; its text is not needed here
    co_return values;
}

QCoro::Task<bool> StoredCredentials::isComplete() {
    PrefsStore& store = PrefsHelper::instance();
    const auto url = co_await readProtected(store, kUrlKey);
    const auto user = store.getString(kUserKey);
    const auto password = co_await readProtected(store, kPasswordKey);
    if (password)
        Logging::registerSecret(*password);
    co_return url&& user&& password;
}

QCoro::Task<> StoredCredentials::save(QString userName, QString password, QString playlistUrl) {
    PrefsStore& store = PrefsHelper::instance();
    Logging::registerSecret(password);
    const ProtectedValues* protector = co_await protection(store);
    co_await store.setString(kUrlKey, protector->seal(playlistUrl));
    co_await store.setString(kUserKey, userName);
    co_await store.setString(kPasswordKey, protector->seal(password));
}

QCoro::Task<> StoredCredentials::clear() {
    PrefsStore& store = PrefsHelper::instance();
    for (const QString& key : {kM3uKey, kUrlKey, kUserKey, kPasswordKey})
        co_await store.remove(key);
}

void StoredCredentials::resetForTests() {
    loadedKey() = {};
}
