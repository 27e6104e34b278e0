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
    enum class State { Missing, Usable, Damaged, Unreadable } state = State::Missing;
    QByteArray key;
    QString problem; // why an unreadable file cannot be read
};

// A key file that is empty, cut short or overwritten is reported as damaged, never thrown: refusing to
// start over would lock the user out for good. One that cannot be read at all (no permission, a folder
// in its place) is reported as such and left alone: it may hold the key yet.
KeyFileContents readKeyFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {KeyFileContents::State::Unreadable,
                {},
                QStringLiteral("the key file %1 cannot be read: %2").arg(path, file.errorString())};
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

// Opens a box with one key; nothing when it does not open.
std::optional<QString> openWith(const QByteArray& box, const QByteArray& key) {
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    QByteArray plain(box.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

// The box inside a sealed value, or nothing when it is not one.
std::optional<QByteArray> boxOf(const QString& stored) {
    if (!ProtectedValues::isSealed(stored))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(qsizetype(strlen(ProtectedValues::kSealedPrefix))).toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    return decoded.decoded;
}

QByteArray newKey() {
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

} // namespace

ProtectedValues::ProtectedValues(QByteArray key) : m_sealingKey(std::move(key)) {
    ensureSodium();
    if (m_sealingKey.size() != kKeyBytes)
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
    ProtectedValues values;
    values.m_storeFilePath = storeFilePath;
    values.m_place = place;
    values.m_keychainTimeLimit = keychainTimeLimit;
    const QString account = keychainKey(storeFilePath);
    const QString keyFile = keyFilePath(storeFilePath);

    const KeyFileContents file = readKeyFile(keyFile);
    if (file.state == KeyFileContents::State::Damaged)
        dropDamagedKeyFile(keyFile);
    if (file.state == KeyFileContents::State::Unreadable) {
        values.m_keyFileProblem = file.problem;
        qInfo().noquote() << QStringLiteral("Protection key: %1").arg(file.problem);
    }
    const bool fileKey = file.state == KeyFileContents::State::Usable;
    if (fileKey) {
        values.m_sealingKey = file.key;
        values.m_source = KeySource::KeyFile;
    }
    if (place == KeySource::KeyFile)
        co_return values;

    const KeychainAnswer answer = co_await readFromKeychain(account, keychainTimeLimit);
    values.m_credentialStoreAnswered = answer.answered;
    if (!answer.answered)
        co_return values; // the key file's key, if any: the store's is not known this time

    if (answer.found && answer.data.size() == kKeyBytes) {
        // The store's key seals from now on. A key file with another key (made while the store was
        // away) still opens what was sealed under it, until that is sealed again.
        values.m_sealingKey = answer.data;
        values.m_source = KeySource::CredentialStore;
        if (fileKey && file.key != answer.data)
            values.m_olderKeys.append(file.key);
        else if (fileKey)
            QFile::remove(keyFile);
        co_return values;
    }
    if (answer.found)
        qInfo().noquote() << "The protection key in the credential store cannot be used; replacing it with "
                             "a new key (saved sign-in details must be entered again)";
    // The store holds no usable key: the key file's, if any, moves into it.
    if (fileKey && co_await writeToKeychain(account, file.key, keychainTimeLimit) && QFile::remove(keyFile)) {
        qInfo().noquote() << "Moved the protection key from the key file into the credential store";
        values.m_source = KeySource::CredentialStore;
    }
    co_return values;
}

QCoro::Task<> ProtectedValues::prepareToSeal() {
    if (canSeal())
        co_return;
    const bool inCredentialStore = m_place == KeySource::CredentialStore && m_credentialStoreAnswered;
    const QByteArray key = newKey();
    const QString account = keychainKey(m_storeFilePath); // named: see forStore()
    if (inCredentialStore && co_await writeToKeychain(account, key, m_keychainTimeLimit)) {
        m_sealingKey = key;
        m_source = KeySource::CredentialStore;
        co_return;
    }
    // A key file that cannot be read is never replaced: it may hold the key of values sealed before.
    if (!m_keyFileProblem.isEmpty())
        throw AppError(m_keyFileProblem);
    writeKeyFile(keyFilePath(m_storeFilePath), key);
    m_sealingKey = key;
    m_source = KeySource::KeyFile;
}

void ProtectedValues::retireKeyFile() {
    if (!hasKeyFileToRetire() || !QFile::remove(keyFilePath(m_storeFilePath)))
        return;
    m_olderKeys.clear();
    qInfo().noquote() << "Sealed the values of the key file under the credential store's key; removed the "
                         "key file";
}

bool ProtectedValues::isSealed(const QString& stored) {
    return stored.startsWith(QLatin1String(kSealedPrefix));
}

QString ProtectedValues::seal(const QString& plainText) const {
    if (!canSeal())
        throw AppError(QStringLiteral("No protection key to seal with"));
    const QByteArray plain = plainText.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), quint64(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(m_sealingKey.data()));
    return QLatin1String(kSealedPrefix) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> ProtectedValues::open(const QString& stored) const {
    const std::optional<QByteArray> box = boxOf(stored);
    if (!box)
        return std::nullopt;
    if (canSeal())
        if (std::optional<QString> plain = openWith(*box, m_sealingKey))
            return plain;
    for (const QByteArray& key : m_olderKeys)
        if (std::optional<QString> plain = openWith(*box, key))
            return plain;
    return std::nullopt;
}

bool ProtectedValues::opensOnlyWithAnOlderKey(const QString& stored) const {
    const std::optional<QByteArray> box = boxOf(stored);
    if (!box || (canSeal() && openWith(*box, m_sealingKey)))
        return false;
    for (const QByteArray& key : m_olderKeys)
        if (openWith(*box, key))
            return true;
    return false;
}
