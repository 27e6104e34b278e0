#include "StoredCredentials.h"

#include "AppError.h"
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

// A sign-in that could not be kept for the next start (no key could be kept): it still serves this
// session.
std::optional<StoredCredentials::Values>& sessionOnly() {
    static std::optional<StoredCredentials::Values> values;
    return values;
}

const QStringList kProtectedKeys = {kUrlKey, kPasswordKey};

// Values sealed under a key file's key while the credential store was away are sealed again under the
// store's key; once none is left under it, the key file goes. A value that cannot be written keeps the
// key file for the next start.
QCoro::Task<> sealUnderOneKey(PrefsStore& store, ProtectedValues& values) {
    bool allMoved = true;
    for (const QString& key : kProtectedKeys) {
        const std::optional<QString> stored = store.getString(key);
        if (!stored || !values.opensOnlyWithAnOlderKey(*stored))
            continue;
        const std::optional<QString> plain = values.open(*stored);
        if (key == kPasswordKey)
            Logging::registerSecret(*plain);
        try {
            const QString sealed = values.seal(*plain);
            co_await store.setString(key, sealed);
        } catch (const std::exception& e) {
            allMoved = false;
            qInfo().noquote() << QStringLiteral("Could not seal \"%1\" under the credential store's key: %2")
                                     .arg(key, Logging::mask(QString::fromUtf8(e.what())));
        }
    }
    if (allMoved)
        values.retireKeyFile();
}

QCoro::Task<ProtectedValues*> protection(PrefsStore& store) {
    LoadedKey& key = loadedKey();
    if (!key.values || key.storePath != store.filePath()) {
        const auto place = AppSettings::current().protectionKeyStore == AppSettings::KeyStore::KeyFile
                               ? ProtectedValues::KeySource::KeyFile
                               : ProtectedValues::KeySource::CredentialStore;
        ProtectedValues values = co_await ProtectedValues::forStore(
            store.filePath(), StoredCredentials::kCredentialStoreTimeLimit, place);
        key.storePath = store.filePath();
        key.values = std::move(values);
        if (key.values->hasKeyFileToRetire())
            co_await sealUnderOneKey(store, *key.values);
    }
    co_return &*key.values;
}

// Reads a protected entry: opens a sealed value, or takes a plain one and seals it in place.
QCoro::Task<std::optional<QString>> readProtected(PrefsStore& store, QString key) {
    if (!store.contains(key))
        co_return std::nullopt;
    ProtectedValues* protector = co_await protection(store);
    // Read once the key is loaded: loading it may have sealed the value again under another key.
    const std::optional<QString> stored = store.getString(key);
    if (!stored)
        co_return std::nullopt;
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
        co_await protector->prepareToSeal();
        co_await store.setString(key, protector->seal(plain));
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("Could not protect \"%1\" in the store: %2")
                                 .arg(key, Logging::mask(QString::fromUtf8(e.what())));
    }
    co_return plain;
}

} // namespace

QCoro::Task<StoredCredentials::Values> StoredCredentials::read() {
    Values values;
    if (sessionOnly()) {
        values = *sessionOnly();
        co_return values;
    }
    PrefsStore& store = PrefsHelper::instance();
    values.userName = store.getString(kUserKey);
    values.password = co_await readProtected(store, kPasswordKey);
    if (values.password)
        Logging::registerSecret(*values.password);
    co_await readProtected(store, kUrlKey); // re-seals a plain URL; its text is not needed here
    co_return values;
}

QCoro::Task<bool> StoredCredentials::isComplete() {
    if (sessionOnly())
        co_return true;
    PrefsStore& store = PrefsHelper::instance();
    const auto url = co_await readProtected(store, kUrlKey);
    const auto user = store.getString(kUserKey);
    const auto password = co_await readProtected(store, kPasswordKey);
    if (password)
        Logging::registerSecret(*password);
    co_return url&& user&& password;
}

QCoro::Task<std::optional<QString>> StoredCredentials::save(QString userName, QString password,
                                                            QString playlistUrl) {
    PrefsStore& store = PrefsHelper::instance();
    Logging::registerSecret(password);
    sessionOnly().reset();
    ProtectedValues* protector = co_await protection(store);
    try {
        co_await protector->prepareToSeal();
    } catch (const AppError& e) {
        // Nothing is written (the sign-in saved before stays as it was); this one serves the session.
        // Filled in member by member: GCC 12 mishandles aggregate temporaries in coroutines.
        sessionOnly().emplace();
        sessionOnly()->userName = userName;
        sessionOnly()->password = password;
        const QString why = Logging::mask(e.message());
        qInfo().noquote() << QStringLiteral("The sign-in cannot be saved: ") + why;
        co_return why;
    }
    co_await store.setString(kUrlKey, protector->seal(playlistUrl));
    co_await store.setString(kUserKey, userName);
    co_await store.setString(kPasswordKey, protector->seal(password));
    co_return std::nullopt;
}

QCoro::Task<> StoredCredentials::clear() {
    sessionOnly().reset();
    PrefsStore& store = PrefsHelper::instance();
    for (const QString& key : {kM3uKey, kUrlKey, kUserKey, kPasswordKey})
        co_await store.remove(key);
}

void StoredCredentials::resetForTests() {
    loadedKey() = {};
    sessionOnly().reset();
}
