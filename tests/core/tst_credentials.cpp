#include "core/AppSettings.h"
#include "core/Logging.h"
#include "core/PrefsHelper.h"
#include "core/ProtectedValues.h"
#include "core/StoredCredentials.h"
#include "support/LogCapture.h"

#include "support/Await.h"
#include "support/SavedSignIn.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <cstdio>
#include <qt6keychain/keychain.h>
#include <sodium.h>

namespace {

bool credentialStoreExpected() {
    return qgetenv("VANTORA_EXPECT_KEY_SOURCE") == "credential-store";
}

QByteArray randomKey() {
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

// The OS credential store as the app uses it, read and written directly.
std::optional<QByteArray> credentialStoreEntry(const QString& account) {
    QKeychain::ReadPasswordJob job(ProtectedValues::keychainService());
    job.setAutoDelete(false);
    job.setKey(account);
    QSignalSpy done(&job, &QKeychain::Job::finished);
    job.start();
    if (!done.wait(10000) || job.error() != QKeychain::NoError)
        return std::nullopt;
    return job.binaryData();
}

bool setCredentialStoreEntry(const QString& account, const QByteArray& data) {
    QKeychain::WritePasswordJob job(ProtectedValues::keychainService());
    job.setAutoDelete(false);
    job.setKey(account);
    job.setBinaryData(data);
    QSignalSpy done(&job, &QKeychain::Job::finished);
    job.start();
    return done.wait(10000) && job.error() == QKeychain::NoError;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

// Runs twice under CTest: with the OS credential store answering, and with none (key file).
class CredentialsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    PrefsStore& store() { return PrefsHelper::instance(); }
    QString storeFile() const { return m_dir->filePath("prefs.sqlite"); }

    // Every byte the store has on disk: the database and its write-ahead log.
    QByteArray storeBytes() const {
        QByteArray all;
        QDirIterator it(m_dir->path(), QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.fileName().endsWith(".key"))
                continue;
            f.open(QIODevice::ReadOnly);
            all += f.readAll();
        }
        return all;
    }

    void expectKeySource() {
        const QByteArray expected = qgetenv("VANTORA_EXPECT_KEY_SOURCE");
        const QString keyFile = ProtectedValues::keyFilePath(storeFile());
        if (expected == "key-file") {
            QVERIFY(QFile::exists(keyFile));
            QCOMPARE(QFile::permissions(keyFile) & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
        } else if (expected == "credential-store") {
            QVERIFY2(!QFile::exists(keyFile), "the credential store answered, yet a key file was written");
        }
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        PrefsHelper::resetForTests();
        StoredCredentials::resetForTests();
        Logging::clearSecretsForTests();
        awaitTask(PrefsHelper::init(storeFile()));
        AppSettings settings = AppSettings::builtIn();
        settings.portalBaseUrl = "https://portal.test/";
        AppSettings::install(settings);
    }
    void cleanup() { PrefsHelper::resetForTests(); }

    void saveThenRead_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("ascii") << "subscriber"
                               << "Plain-Secret-2024";
        QTest::newRow("outside ascii") << "Jürgen Ærø"
                                       << "pässwörd-✓-日本-\U0001F511";
        QTest::newRow("url characters") << "a b&c"
                                        << "a&b#c+d/e%f g=h?i";
    }
    void saveThenRead() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        awaitTask(saveSignIn(user, password));

        const auto read = awaitTask(StoredCredentials::read());
        QCOMPARE(read.userName, user);
        QCOMPARE(read.password, password);
        QVERIFY(awaitTask(StoredCredentials::isComplete()));

        QCOMPARE(store().getString("playlist_username"), user);
        QVERIFY(ProtectedValues::isSealed(*store().getString("playlist_password")));
        QVERIFY(ProtectedValues::isSealed(*store().getString("playlist_url")));
        const QByteArray onDisk = storeBytes();
        QVERIFY(!onDisk.isEmpty());
        QVERIFY2(!onDisk.contains(password.toUtf8()), "password in clear in the store");
        QVERIFY2(!onDisk.contains(QUrl::toPercentEncoding(password)), "encoded password in the store");
        QVERIFY2(!onDisk.contains("get.php"), "playlist URL in clear in the store");
        expectKeySource();

        // A fresh process (key loaded anew) reads the same values.
        StoredCredentials::resetForTests();
        PrefsHelper::resetForTests();
        awaitTask(PrefsHelper::init(storeFile()));
        QCOMPARE(awaitTask(StoredCredentials::read()).password, password);
    }

    void plainValuesAreReadAndProtected() {
        const QString url =
            "https://portal.test/get.php?username=old&password=Legacy-Clear-9&type=m3u_plus&output=ts";
        awaitTask(store().setString("playlist_url", url));
        awaitTask(store().setString("playlist_username", "old"));
        awaitTask(store().setString("playlist_password", "Legacy-Clear-9"));

        const auto read = awaitTask(StoredCredentials::read());
        QCOMPARE(read.userName, QString("old"));
        QCOMPARE(read.password, QString("Legacy-Clear-9"));
        QVERIFY(ProtectedValues::isSealed(*store().getString("playlist_password")));
        QVERIFY(ProtectedValues::isSealed(*store().getString("playlist_url")));
        QVERIFY(awaitTask(StoredCredentials::isComplete()));

        // The clear values are gone from disk too, once SQLite has folded its log into the file.
        PrefsHelper::resetForTests();
        awaitTask(PrefsHelper::init(storeFile()));
        QVERIFY(!storeBytes().contains("Legacy-Clear-9"));
    }

    void clearRemovesOnlyTheSignIn() {
        awaitTask(saveSignIn("user", "pass-word"));
        const QStringList kept = {"cached_channels", "cached_movies", "cached_series",
                                  "cached_version_response", "watch_progress"};
        for (const QString& key : kept)
            awaitTask(store().setString(key, key + "-value"));
        awaitTask(store().setInt("version_cache_timestamp", 1234));
        awaitTask(store().setString("m3u_playlist", "#EXTM3U"));

        awaitTask(StoredCredentials::clear());

        for (const char* key : {"m3u_playlist", "playlist_url", "playlist_username", "playlist_password"})
            QVERIFY2(!store().contains(key), key);
        for (const QString& key : kept)
            QCOMPARE(store().getString(key), key + "-value");
        QCOMPARE(store().getInt("version_cache_timestamp"), 1234);
        QVERIFY(!awaitTask(StoredCredentials::isComplete()));
        const auto read = awaitTask(StoredCredentials::read());
        QVERIFY(!read.userName && !read.password);
    }

    void twoOfThreeIsIncomplete_data() {
        QTest::addColumn<QString>("missing");
        QTest::newRow("url") << "playlist_url";
        QTest::newRow("user name") << "playlist_username";
        QTest::newRow("password") << "playlist_password";
    }
    void twoOfThreeIsIncomplete() {
        QFETCH(QString, missing);
        awaitTask(saveSignIn("user", "Pw-Two-Of-Three"));
        awaitTask(store().remove(missing));
        QVERIFY(!awaitTask(StoredCredentials::isComplete()));
    }

    void undecryptableValueReadsAsMissing() {
        LogCapture console;
        awaitTask(saveSignIn("user", "Original-Pass-1"));
        // Sealed under a key this user no longer has.
        QByteArray otherKey(crypto_secretbox_KEYBYTES, '\x42');
        const ProtectedValues stranger(otherKey);
        awaitTask(store().setString("playlist_password", stranger.seal("Foreign-Pass-2")));

        const auto read = awaitTask(StoredCredentials::read());
        QCOMPARE(read.userName, QString("user"));
        QVERIFY(!read.password);
        QVERIFY(!awaitTask(StoredCredentials::isComplete()));
        QVERIFY(
            console.contains("Stored \"playlist_password\" could not be decrypted; treating it as missing"));
        QVERIFY(!console.joined().contains("Foreign-Pass-2"));
        QVERIFY(!console.joined().contains("Original-Pass-1"));
    }

    void tamperedValueReadsAsMissing() {
        awaitTask(saveSignIn("user", "Pw-Two-Of-Three"));
        QString sealed = *store().getString("playlist_password");
        const qsizetype middle = sealed.size() / 2; // inside the ciphertext, away from base64 padding bits
        sealed[middle] = sealed[middle] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        awaitTask(store().setString("playlist_password", sealed));
        QVERIFY(!awaitTask(StoredCredentials::read()).password);
    }
    // ---- The protection key ----

    void damagedKeyFileIsReplaced_data() {
        QTest::addColumn<QByteArray>("contents");
        const QByteArray valid = randomKey().toBase64();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << valid.left(valid.size() / 2);
        QTest::newRow("NUL bytes") << QByteArray(valid.size(), '\0');
        QTest::newRow("not base64") << QByteArray("%%%% not a key %%%%");
        QTest::newRow("key of another size") << randomKey().left(16).toBase64();
    }
    void damagedKeyFileIsReplaced() {
        QFETCH(QByteArray, contents);
        const QString keyFile = ProtectedValues::keyFilePath(storeFile());
        writeFile(keyFile, contents);
        // Values sealed under the key the file held before it was damaged.
        const ProtectedValues lost(randomKey());
        awaitTask(store().setString("playlist_username", "user"));
        awaitTask(store().setString("playlist_password", lost.seal("Lost-Pass-1")));
        awaitTask(
            store().setString("playlist_url", lost.seal("https://portal.test/get.php?password=Lost-Pass-1")));

        LogCapture console;
        const auto read = awaitTask(StoredCredentials::read());
        QCOMPARE(read.userName, QString("user"));
        QVERIFY(!read.password);
        QVERIFY(!awaitTask(StoredCredentials::isComplete()));
        QCOMPARE(console.count("is damaged; replacing it with a new key"), 1);
        QVERIFY(!console.joined().contains("Lost-Pass-1"));

        // The user signs in once more, and that sticks, in this process and the next.
        awaitTask(saveSignIn("user", "New-Pass-2"));
        QCOMPARE(awaitTask(StoredCredentials::read()).password, QString("New-Pass-2"));
        StoredCredentials::resetForTests();
        QCOMPARE(awaitTask(StoredCredentials::read()).password, QString("New-Pass-2"));
        QCOMPARE(console.count("is damaged"), 1);
        expectKeySource();
        if (QFile::exists(keyFile)) {
            QFile file(keyFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(QByteArray::fromBase64(file.readAll()).size(), qsizetype(crypto_secretbox_KEYBYTES));
        }
    }

    void unusableCredentialStoreEntryIsReplaced() {
        if (!credentialStoreExpected())
            QSKIP("needs the credential store");
        const QString account = ProtectedValues::keychainKey(storeFile());
        QVERIFY(setCredentialStoreEntry(account, QByteArray("short")));
        awaitTask(store().setString("playlist_password", ProtectedValues(randomKey()).seal("Lost-Pass-3")));

        LogCapture console;
        QVERIFY(!awaitTask(StoredCredentials::read()).password);
        QCOMPARE(console.count("The protection key in the credential store cannot be used"), 1);
        awaitTask(saveSignIn("user", "New-Pass-4"));
        StoredCredentials::resetForTests();
        QCOMPARE(awaitTask(StoredCredentials::read()).password, QString("New-Pass-4"));
        QCOMPARE(credentialStoreEntry(account).value_or(QByteArray()).size(),
                 qsizetype(crypto_secretbox_KEYBYTES));
        QCOMPARE(console.count("cannot be used"), 1);
        expectKeySource();
    }

    // The key-file setting (the demo profile's) keeps the key in the key file and never contacts the
    // credential store, even when one answers and holds an older key; without it the store is used.
    void keyFileSettingLeavesTheCredentialStoreAlone_data() {
        QTest::addColumn<bool>("keyFileSetting");
        QTest::newRow("key-file setting") << true;
        QTest::newRow("no setting") << false;
    }
    void keyFileSettingLeavesTheCredentialStoreAlone() {
        QFETCH(bool, keyFileSetting);
        AppSettings settings = AppSettings::current();
        if (keyFileSetting)
            settings.protectionKeyStore = AppSettings::KeyStore::KeyFile;
        AppSettings::install(settings);
        const QString account = ProtectedValues::keychainKey(storeFile());
        const QString keyFile = ProtectedValues::keyFilePath(storeFile());
        const QByteArray older = randomKey();
        if (credentialStoreExpected())
            QVERIFY(setCredentialStoreEntry(account, older));

        LogCapture console;
        awaitTask(saveSignIn("user", "Key-Place-8"));
        StoredCredentials::resetForTests();
        QCOMPARE(awaitTask(StoredCredentials::read()).password, QString("Key-Place-8"));

        const bool storeUsed = credentialStoreExpected() && !keyFileSetting;
        QCOMPARE(QFile::exists(keyFile), !storeUsed);
        if (QFile::exists(keyFile))
            QCOMPARE(QFile::permissions(keyFile) & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
        if (keyFileSetting) {
            // Not even asked: no "did not answer" or "unavailable" line when there is no store either.
            QVERIFY2(!console.joined().contains("Credential store"), qPrintable(console.joined()));
            if (credentialStoreExpected())
                QCOMPARE(credentialStoreEntry(account), std::optional<QByteArray>(older));
        } else if (storeUsed) {
            // The key the store already held is the one in use.
            QCOMPARE(credentialStoreEntry(account), std::optional<QByteArray>(older));
        }
    }

    void keyFileSettingWithoutAnEntryCreatesNone() {
        if (!credentialStoreExpected())
            QSKIP("needs the credential store");
        AppSettings settings = AppSettings::current();
        settings.protectionKeyStore = AppSettings::KeyStore::KeyFile;
        AppSettings::install(settings);
        awaitTask(saveSignIn("user", "Key-Place-9"));
        QVERIFY(QFile::exists(ProtectedValues::keyFilePath(storeFile())));
        QCOMPARE(credentialStoreEntry(ProtectedValues::keychainKey(storeFile())), std::nullopt);
    }

    // A key file left from a time the credential store was away, beside an older key in the store: the
    // store's key is kept, the values sealed under the file's key open and are sealed again under the
    // store's, and then the key file goes. Nothing sealed under either key is lost.
    void keyFileValuesMoveUnderTheCredentialStoresKey() {
        if (!credentialStoreExpected())
            QSKIP("needs the credential store");
        const QString account = ProtectedValues::keychainKey(storeFile());
        const QByteArray older = randomKey();
        const QByteArray fromFile = randomKey();
        QVERIFY(setCredentialStoreEntry(account, older));
        writeFile(ProtectedValues::keyFilePath(storeFile()), fromFile.toBase64());
        awaitTask(store().setString("playlist_username", "user"));
        awaitTask(store().setString("playlist_password", ProtectedValues(fromFile).seal("File-Pass-5")));
        awaitTask(store().setString("playlist_url", ProtectedValues(older).seal("https://portal.test/u")));

        LogCapture console;
        QCOMPARE(awaitTask(StoredCredentials::read()).password, QString("File-Pass-5"));
        QVERIFY(awaitTask(StoredCredentials::isComplete()));
        QVERIFY(console.contains("Sealed the values of the key file under the credential store's key"));
        QCOMPARE(credentialStoreEntry(account), std::optional<QByteArray>(older));
        expectKeySource(); // the key file is gone
        QCOMPARE(ProtectedValues(older).open(*store().getString("playlist_password")),
                 QString("File-Pass-5"));
        StoredCredentials::resetForTests();
        QCOMPARE(awaitTask(StoredCredentials::read()).password, QString("File-Pass-5"));
        QVERIFY(!console.joined().contains("File-Pass-5"));
    }

    // Runs of the app, each its own process, with the credential store up or away (no session bus),
    // each signing in or only reading the saved sign-in as a start does. A run without the store cannot
    // open what is sealed under the store's key, but changes nothing; the next run with the store opens
    // it again. The store's key is never replaced.
    void savedSignInSurvivesRunsWithoutTheCredentialStore_data() {
        QTest::addColumn<QStringList>("runs");      // "up save PASSWORD", "down read", ...
        QTest::addColumn<QStringList>("passwords"); // what each run reads back ("-": nothing)
        QTest::newRow("up, down, up") << QStringList({"up save Pass-A", "down read", "up read"})
                                      << QStringList({"Pass-A", "-", "Pass-A"});
        QTest::newRow("up, down, down, up")
            << QStringList({"up save Pass-A", "down read", "down read", "up read"})
            << QStringList({"Pass-A", "-", "-", "Pass-A"});
        QTest::newRow("signed in again while away")
            << QStringList({"up save Pass-A", "down save Pass-B", "down read", "up read", "up read"})
            << QStringList({"Pass-A", "Pass-B", "Pass-B", "Pass-B", "Pass-B"});
    }
    void savedSignInSurvivesRunsWithoutTheCredentialStore() {
        if (!credentialStoreExpected())
            QSKIP("needs the credential store");
        QFETCH(QStringList, runs);
        QFETCH(QStringList, passwords);
        PrefsHelper::resetForTests(); // the runs write the file
        const QString account = ProtectedValues::keychainKey(storeFile());
        std::optional<QByteArray> firstKey;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            const QStringList words = runs[i].split(' ');
            QProcess run;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            if (words[0] == "down")
                environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantora-no-bus");
            run.setProcessEnvironment(environment);
            run.setProcessChannelMode(QProcess::SeparateChannels);
            QStringList arguments = {"--run", storeFile(), words[1]};
            if (words[1] == "save")
                arguments << "user" << words[2];
            run.start(QCoreApplication::applicationFilePath(), arguments);
            QVERIFY(run.waitForFinished(120000));
            QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
            QCOMPARE(QString::fromUtf8(run.readAllStandardOutput()).trimmed(), "password " + passwords[i]);
            if (i == 0)
                firstKey = credentialStoreEntry(account);
        }
        QVERIFY(firstKey);
        QCOMPARE(credentialStoreEntry(account), firstKey);
        QVERIFY(!QFile::exists(ProtectedValues::keyFilePath(storeFile())));
    }

    // A credential store that answers too late the first time: that start knows no key and makes none
    // unless it seals; a sign-in then goes under a key file. Once the store answers, everything opens
    // and ends up under the store's key.
    void slowCredentialStoreLosesNothing_data() {
        QTest::addColumn<bool>("signInWhileSlow");
        QTest::newRow("nothing sealed while slow") << false;
        QTest::newRow("signed in while slow") << true;
    }
    void slowCredentialStoreLosesNothing() {
        if (!credentialStoreExpected())
            QSKIP("needs the credential store");
        QFETCH(bool, signInWhileSlow);
        awaitTask(saveSignIn("user", "Before-Slow-1"));
        const QString account = ProtectedValues::keychainKey(storeFile());
        const std::optional<QByteArray> storeKey = credentialStoreEntry(account);
        QVERIFY(storeKey);

        ProtectedValues slow =
            awaitTask(ProtectedValues::forStore(storeFile(), std::chrono::milliseconds(1)));
        QVERIFY(!slow.canSeal());
        QVERIFY(!slow.open(*store().getString("playlist_password")));
        QVERIFY(!QFile::exists(ProtectedValues::keyFilePath(storeFile())));
        if (signInWhileSlow) {
            awaitTask(slow.prepareToSeal());
            QCOMPARE(slow.keySource(), ProtectedValues::KeySource::KeyFile);
            awaitTask(store().setString("playlist_password", slow.seal("While-Slow-2")));
            awaitTask(store().setString("playlist_url", slow.seal("https://portal.test/slow")));
        }

        StoredCredentials::resetForTests();
        QCOMPARE(awaitTask(StoredCredentials::read()).password,
                 QString(signInWhileSlow ? "While-Slow-2" : "Before-Slow-1"));
        QVERIFY(awaitTask(StoredCredentials::isComplete()));
        QCOMPARE(credentialStoreEntry(account), storeKey);
        QVERIFY(!QFile::exists(ProtectedValues::keyFilePath(storeFile())));
    }

    // A key file that cannot be read (a folder in its place: as root, no permission stops a read) is
    // left alone: a sign-in is not saved and says why, serves this session, and overwrites nothing.
    void unreadableKeyFileKeepsTheSignInForTheSession() {
        AppSettings settings = AppSettings::current();
        settings.protectionKeyStore = AppSettings::KeyStore::KeyFile;
        AppSettings::install(settings);
        const ProtectedValues earlier(randomKey());
        awaitTask(store().setString("playlist_username", "user"));
        awaitTask(store().setString("playlist_password", earlier.seal("Earlier-Pass-1")));
        const QString keyFile = ProtectedValues::keyFilePath(storeFile());
        QVERIFY(QDir().mkdir(keyFile));
        const QString sealedBefore = *store().getString("playlist_password");

        LogCapture console;
        QVERIFY(!awaitTask(StoredCredentials::read()).password);
        const QString url = "https://portal.test/get.php?password=Now-Pass-2";
        const std::optional<QString> notSaved =
            awaitTask(StoredCredentials::save("other", "Now-Pass-2", url));
        QVERIFY(notSaved);
        QVERIFY2(notSaved->startsWith("the key file " + keyFile + " cannot be read"), qPrintable(*notSaved));
        QVERIFY(console.contains("The sign-in cannot be saved: the key file " + keyFile + " cannot be read"));
        QVERIFY(!console.joined().contains("Now-Pass-2"));
        // This session goes on signed in; nothing on disk changed.
        const auto read = awaitTask(StoredCredentials::read());
        QCOMPARE(read.userName, QString("other"));
        QCOMPARE(read.password, QString("Now-Pass-2"));
        QVERIFY(awaitTask(StoredCredentials::isComplete()));
        QCOMPARE(store().getString("playlist_username"), QString("user"));
        QCOMPARE(store().getString("playlist_password"), sealedBefore);
        QVERIFY(QFileInfo(keyFile).isDir());
        // Signing out ends the session's sign-in too.
        awaitTask(StoredCredentials::clear());
        QVERIFY(!awaitTask(StoredCredentials::read()).password);
        QDir(keyFile).removeRecursively();
    }

    // Signed in with the store answering, then once without it (another process, no session bus), then
    // with it again: the second sign-in is what reads back, not the first one's key.
    void signInWhileTheStoreWasAwayIsKept() {
        if (!credentialStoreExpected())
            QSKIP("needs the credential store");
        awaitTask(saveSignIn("user", "With-Store-6"));
        PrefsHelper::resetForTests(); // the other process writes the file

        QProcess away;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantora-no-bus");
        away.setProcessEnvironment(environment);
        away.setProcessChannelMode(QProcess::ForwardedChannels);
        away.start(QCoreApplication::applicationFilePath(),
                   {"--save-sign-in", storeFile(), "user", "Without-Store-7"});
        QVERIFY(away.waitForFinished(120000));
        QCOMPARE(away.exitCode(), 0);
        QVERIFY(QFile::exists(ProtectedValues::keyFilePath(storeFile())));

        StoredCredentials::resetForTests();
        awaitTask(PrefsHelper::init(storeFile()));
        QCOMPARE(awaitTask(StoredCredentials::read()).password, QString("Without-Store-7"));
        expectKeySource();
        StoredCredentials::resetForTests();
        QCOMPARE(awaitTask(StoredCredentials::read()).password, QString("Without-Store-7"));
    }
};

// `--save-sign-in STORE USER PASSWORD`: signs in on that store and ends, for the tests above.
// `--run STORE save USER PASSWORD` or `--run STORE read`: one start of the app on that store that signs
// in or reads the saved sign-in, printing "password P" or "password -" (none could be read).
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool saveOnly = arguments.size() == 5 && arguments[1] == "--save-sign-in";
    const bool run = arguments.size() >= 4 && arguments[1] == "--run";
    if (saveOnly || run) {
        try {
            awaitTask(PrefsHelper::init(arguments[2]));
            AppSettings settings = AppSettings::builtIn();
            settings.portalBaseUrl = "https://portal.test/";
            AppSettings::install(settings);
            if (saveOnly)
                awaitTask(saveSignIn(arguments[3], arguments[4]));
            else if (arguments[3] == "save")
                awaitTask(saveSignIn(arguments[4], arguments[5]));
            if (run) {
                const std::optional<QString> password = awaitTask(StoredCredentials::read()).password;
                std::printf("password %s\n", password ? qPrintable(*password) : "-");
            }
            PrefsHelper::resetForTests();
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    CredentialsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_credentials.moc"
