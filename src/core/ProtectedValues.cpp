#include "ProtectedValues.h"

#include "AppError.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>
#include <qt6keychain/keychain.h>
#include <sodium.h>

namespace {

void ensureSodium() {
    static const int ready = sodium_init();
    if (ready < 0)
        throw AppError(QStringLiteral("The encryption library could not be initialised"));
}

constexpr qsizetype kKeyBytes = crypto_secretbox_KEYBYTES;

struct KeychainAnswer {
    bool answered = false; // false: timed out or no credential store on this machine
    bool found = false;
    QByteArray data;
};

QCoro::Task<KeychainAnswer> readFromKeychain(QString key, std::chrono::milliseconds limit) {
    auto* job = new QKeychain::ReadPasswordJob(ProtectedValues::keychainService());
    job->setAutoDelete(true); // deletes itself when it finishes, even after we stopped waiting
    job->setKey(key);
    job->setInsecureFallback(false);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, limit);
    KeychainAnswer answer;
    if (!finished) {
        qInfo().noquote() << "Credential store did not answer in time; using the key file";
        co_return answer;
    }
    QKeychain::Job* done = *finished;
    if (done->error() == QKeychain::NoError) {
        answer.answered = true;
        answer.found = true;
        answer.data = static_cast<QKeychain::ReadPasswordJob*>(done)->binaryData();
    } else if (done->error() == QKeychain::EntryNotFound) {
        answer.answered = true;
    } else {
        qInfo().noquote() << "Credential store unavailable (" + done->errorString() + "); using the key file";
    }
    co_return answer;
}

QCoro::Task<bool> writeToKeychain(QString key, QByteArray data, std::chrono::milliseconds limit) {
    auto* job = new QKeychain::WritePasswordJob(ProtectedValues::keychainService());
    job->setAutoDelete(true);
    job->setKey(key);
    job->setInsecureFallback(false);
    job->setBinaryData(data);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, limit);
    co_return finished && (*finished)->error() == QKeychain::NoError;
}

std::optional<QByteArray> readKeyFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Could not read the key file %1: %2").arg(path, file.errorString()));
    const QByteArray key = QByteArray::fromBase64(file.readAll().trimmed());
    if (key.size() != kKeyBytes)
        throw AppError(QStringLiteral("The key file %1 is damaged").arg(path));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if ((file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0) {
        file.setPermissions(ownerOnly);
        qInfo().noquote() << "Key file was readable by others; restricted it to its owner";
    }
    return key;
}

void writeKeyFile(const QString& path, const QByteArray& key) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Could not create the key file %1: %2").arg(path, file.errorString()));
    // Restrict the temporary file before the key goes into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(key.toBase64());
    if (!file.commit())
        throw AppError(QStringLiteral("Could not write the key file %1: %2").arg(path, file.errorString()));
}

} // namespace

ProtectedValues::ProtectedValues(QByteArray key) : m_key(std::move(key)) {
    ensureSodium();
    if (m_key.size() != kKeyBytes)
        throw AppError(QStringLiteral("Protection key has the wrong size"));
}

QString ProtectedValues::keychainService() {
    return QStringLiteral("Vantora Player");
}

QString ProtectedValues::keychainKey(const QString& storeFilePath) {
    return QStringLiteral("preferences-key:") + QFileInfo(storeFilePath).absoluteFilePath();
}

QString ProtectedValues::keyFilePath(const QString& storeFilePath) {
    return QFileInfo(storeFilePath).absoluteFilePath() + QStringLiteral(".key");
}

QCoro::Task<ProtectedValues> ProtectedValues::forStore(QString storeFilePath,
                                                       std::chrono::milliseconds keychainTimeLimit) {
    ensureSodium();
    const QString account = keychainKey(storeFilePath);
    const QString keyFile = keyFilePath(storeFilePath);

    const KeychainAnswer answer = co_await readFromKeychain(account, keychainTimeLimit);
    if (answer.found && answer.data.size() == kKeyBytes) {
        ProtectedValues values(answer.data);
        values.m_source = KeySource::CredentialStore;
        co_return values;
    }
    // A key file made while the credential store was away stays the key, or its values would be lost.
    if (auto existing = readKeyFile(keyFile))
        co_return ProtectedValues(*existing);

    QByteArray key(kKeyBytes, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    if (answer.answered && co_await writeToKeychain(account, key, keychainTimeLimit)) {
        ProtectedValues values(key);
        values.m_source = KeySource::CredentialStore;
        co_return values;
    }
    writeKeyFile(keyFile, key);
    co_return ProtectedValues(key);
}

bool ProtectedValues::isSealed(const QString& stored) {
    return stored.startsWith(QLatin1String(kSealedPrefix));
}

QString ProtectedValues::seal(const QString& plainText) const {
    const QByteArray plain = plainText.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), quint64(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(m_key.data()));
    return QLatin1String(kSealedPrefix) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> ProtectedValues::open(const QString& stored) const {
    if (!isSealed(stored))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(qsizetype(strlen(kSealedPrefix))).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray box = decoded.decoded;
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!decoded || box.size() < overhead)
        return std::nullopt;
    QByteArray plain(box.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(m_key.data())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}
