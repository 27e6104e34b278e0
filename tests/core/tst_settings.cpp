/*
 * Checks how AppSettings::load turns an INI file into settings: built-in values for a missing
 * file, accepted or refused overrides, the choice of key store, and the masking of an API key in
 * log output. Most tests write a small INI file with writeIni, load it and compare the result with
 * expected values or AppSettings::builtIn(). A LogCapture has to exist before the load, so that
 * the messages the load prints can be examined.
 */
#include "core/AppSettings.h"
#include "core/Logging.h"
#include "support/LogCapture.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class SettingsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString writeIni(const QList<std::pair<QString, QString>>& values) {
        const QString path = m_dir.filePath("vantora.ini");
        // The tests share one path, and QSettings keeps keys it finds in an existing file. Without
        // the removal, the value of one data row would still be there in the next.
        QFile::remove(path);
        QSettings ini(path, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            ini.setValue(key, value);
        // Writes the values to disk before the path goes to load, which reads the file by itself.
        ini.sync();
        return path;
    }

private slots:
    void missingFileGivesTheBuiltInValues() {
        const AppSettings s = AppSettings::load(m_dir.filePath("absent.ini"));
        const AppSettings b = AppSettings::builtIn();
        QCOMPARE(s.portalBaseUrl, b.portalBaseUrl);
        QCOMPARE(s.versionServiceUrl, b.versionServiceUrl);
        QCOMPARE(s.appVersion, QString("3.6"));
        QVERIFY(b.portalBaseUrl.startsWith("https://") && b.portalBaseUrl.endsWith("/"));
        QVERIFY(b.versionServiceUrl.endsWith("/seller/version.php"));
    }

    void overrides_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // empty: the override is refused
        QTest::newRow("https") << "https://other.example/"
                               << "https://other.example/";
        QTest::newRow("slash added") << "https://other.example/api"
                                     << "https://other.example/api/";
        QTest::newRow("loopback http") << "http://127.0.0.1:9000/"
                                       << "http://127.0.0.1:9000/";
        QTest::newRow("remote http") << "http://other.example/"
                                     << "";
        QTest::newRow("not a url") << "portal"
                                   << "";
    }
    void overrides() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        LogCapture console;
        const AppSettings s = AppSettings::load(writeIni({{"portal_base_url", value}}));
        if (expected.isEmpty()) {
            QCOMPARE(s.portalBaseUrl, AppSettings::builtIn().portalBaseUrl);
            // A refused value must be reported as well as replaced by the built-in one.
            QVERIFY(console.contains("Setting portal_base_url in"));
        } else {
            QCOMPARE(s.portalBaseUrl, expected);
        }
    }

    void protectionKeyStore_data() {
        QTest::addColumn<QString>("value"); // empty: no such line
        QTest::addColumn<bool>("keyFile");
        QTest::addColumn<bool>("reported");
        QTest::newRow("absent") << "" << false << false;
        QTest::newRow("key file") << "key-file" << true << false;
        QTest::newRow("credential store") << "credential-store" << false << false;
        QTest::newRow("unknown") << "clear-text" << false << true;
    }
    void protectionKeyStore() {
        QFETCH(QString, value);
        QFETCH(bool, keyFile);
        QFETCH(bool, reported);
        LogCapture console;
        const AppSettings s = AppSettings::load(
            writeIni(value.isEmpty() ? QList<std::pair<QString, QString>>{}
                                     : QList<std::pair<QString, QString>>{{"protection_key_store", value}}));
        // Compares against KeyFile only, so "clear-text" passes by not choosing the key file and
        // by being reported.
        QCOMPARE(s.protectionKeyStore == AppSettings::KeyStore::KeyFile, keyFile);
        QCOMPARE(console.contains("Setting protection_key_store in"), reported);
    }

    void apiKeyIsNeverPrinted() {
        LogCapture console;
        // The key also sits inside the second URL, so a message quoting that setting would reveal
        // it.
        const AppSettings s =
            AppSettings::load(writeIni({{"metadata_api_key", "k3y-abcdef"},
                                        {"metadata_api_base_url", "http://10.0.0.1/?api_key=k3y-abcdef"}}));
        QCOMPARE(s.metadataApiKey, QString("k3y-abcdef"));
        qInfo() << "request" << s.metadataApiKey;
        QVERIFY(!console.joined().contains("k3y-abcdef"));
        // Proves that a message about the URL was captured; with empty output the check above
        // would pass for nothing.
        QVERIFY(console.contains("metadata_api_base_url"));
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
