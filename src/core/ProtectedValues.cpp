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

// Starts `job` and waits up to `limit` for it; true when it finished in time. The job is kept until its
// caller has read the answer and deletes it: a job that deleted itself on finishing could be deleted
// before its queued "finished" reached this waiter (a wait that runs pending deletions first), and the
// waiter, whose time limit is tied to the job too, would then never resume. A job that did not answer
// in time deletes itself when it finishes.
QCoro::Task<bool> finishedInTime(QKeychain::Job* job, std::chrono::milliseconds limit) {
    job->setAutoDelete(false);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, limit);
    if (!finished) {
        job->setAutoDelete(true);
        co_return false;
    }
    co_return true;
}

QCoro::Task<KeychainAnswer> readFromKeychain(QString key, std::chrono::milliseconds limit) {
    auto* job = new QKeychain::ReadPasswordJob(ProtectedValues::keychainService());
    job->setKey(key);
    job->setInsecureFallback(false);
    KeychainAnswer answer;
    if (!co_await finishedInTime(job, limit)) {
        qInfo().noquote() << "Credential store did not answer in time; using the key file";
        co_return answer;
    }
    if (job->error() == QKeychain::NoError) {
        answer.answered = true;
        answer.found = true;
        answer.data = job->binaryData();
    } else if (job->error() == QKeychain::EntryNotFound) {
        answer.answered = true;
    } else {
        qInfo().noquote() << "Credential store unavailable (" + job->errorString() + "); using the key file";
    }
    job->deleteLater();
    co_return answer;
}

QCoro::Task<bool> writeToKeychain(QString key, QByteArray data, std::chrono::milliseconds limit) {
    auto* job = new QKeychain::WritePasswordJob(ProtectedValues::keychainService());
    job->setKey(key);
    job->setInsecureFallback(false);
    job->setBinaryData(data);
    if (!co_await finishedInTime(job, limit))
        co_return false;
    const bool stored = job->error() == QKeychain::NoError;
    job->deleteLater();
    co_return stored;
}

struct KeyFileContents {
    enum class State { Missing, Usable, Damaged } state = State::Missing;
    QByteArray key;
};

// A key file that is empty, cut short or overwritten is reported as damaged, never thrown: refusing to
// start over would lock the user out for good.
KeyFileContents readKeyFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Could not read the key file %1: %2").arg(path, file.errorString()));
    const auto decoded =
        QByteArray::fromBase64Encoding(file.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kKeyBytes)
        return {KeyFileContents::State::Damaged, {}};
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if ((file.permissions() & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0) {
        file.setPermissions(ownerOnly);
        qInfo().noquote() << "Key file was readable by others; restricted it to its owner";
    }
    return {KeyFileContents::State::Usable, decoded.decoded};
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

void dropDamagedKeyFile(const QString& path) {
    qInfo().noquote() << QStringLiteral("The key file %1 is damaged; replacing it with a new key "
                                        "(saved sign-in details must be entered again)")
                             .arg(path);
    QFile::remove(path);
}

QByteArray newKey() {
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    return key;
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
                                                       std::chrono::milliseconds keychainTimeLimit,
                                                       KeySource place) {
    ensureSodium();
    const QString account = keychainKey(storeFilePath);
    const QString keyFile = keyFilePath(storeFilePath);
    const auto withSource = [](QByteArray key, KeySource source) {
        ProtectedValues values(std::move(key));
        values.m_source = source;
        return values;
    };

    const KeyFileContents file = readKeyFile(keyFile);
    if (place == KeySource::KeyFile) {
        if (file.state == KeyFileContents::State::Usable)
            co_return withSource(file.key, KeySource::KeyFile);
        if (file.state == KeyFileContents::State::Damaged)
            dropDamagedKeyFile(keyFile);
        const QByteArray key = newKey();
        writeKeyFile(keyFile, key);
        co_return withSource(key, KeySource::KeyFile);
    }

    const KeychainAnswer answer = co_await readFromKeychain(account, keychainTimeLimit);

    // One key at a time: a key file exists only because the credential store was away when a key was
    // needed, so the values sealed since then are under it. It wins, and moves into the store once the
    // store answers; switching back to the store's older key would lose them.
    if (file.state == KeyFileContents::State::Usable) {
        if (answer.answered) {
            const bool stored = (answer.found && answer.data == file.key) ||
                                co_await writeToKeychain(account, file.key, keychainTimeLimit);
            if (stored && QFile::remove(keyFile)) {
                qInfo().noquote() << "Moved the protection key from the key file into the credential store";
                co_return withSource(file.key, KeySource::CredentialStore);
            }
        }
        co_return withSource(file.key, KeySource::KeyFile);
    }
    if (file.state == KeyFileContents::State::Damaged)
        dropDamagedKeyFile(keyFile);

    if (answer.found) {
        if (answer.data.size() == kKeyBytes)
            co_return withSource(answer.data, KeySource::CredentialStore);
        qInfo().noquote() << "The protection key in the credential store cannot be used; replacing it with "
                             "a new key (saved sign-in details must be entered again)";
    }

    const QByteArray key = newKey();
    if (answer.answered && co_await writeToKeychain(account, key, keychainTimeLimit))
        co_return withSource(key, KeySource::CredentialStore);
    writeKeyFile(keyFile, key);
    co_return withSource(key, KeySource::KeyFile);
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
