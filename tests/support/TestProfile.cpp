/*
 * Gives each test clean global state: resets the preferences, credentials and logged secrets,
 * opens a new store and installs settings that point at the fake portal. The portal is built first
 * because the settings need its port.
 */
#include "TestProfile.h"

#include "Await.h"
#include "SavedSignIn.h"
#include "core/AppSettings.h"
#include "core/Logging.h"
#include "core/PrefsHelper.h"
#include "core/StoredCredentials.h"
#include "ui/Navigator.h"

#include <QCoreApplication>

TestProfile::TestProfile() : m_portal(std::make_unique<FakePortal>()) {
    PrefsHelper::resetForTests();
    StoredCredentials::resetForTests();
    Logging::clearSecretsForTests();
    awaitTask(PrefsHelper::init(m_dir.filePath(QStringLiteral("prefs.sqlite"))));
    AppSettings settings = AppSettings::builtIn();
    settings.portalBaseUrl = m_portal->baseUrl();
    settings.versionServiceUrl = m_portal->baseUrl() + QStringLiteral("seller/version.php");
    AppSettings::install(settings);
}

TestProfile::~TestProfile() {
    while (Navigator::instance().depth() > 0)
        Navigator::instance().pop();
    // Carries out pending deleteLater() calls now, while the store is still open for the
    // destructors they run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PrefsHelper::resetForTests();
}

PrefsStore& TestProfile::store() {
    return PrefsHelper::instance();
}

void TestProfile::signIn(const QString& user, const QString& password) {
    awaitTask(saveSignIn(user, password));
}
