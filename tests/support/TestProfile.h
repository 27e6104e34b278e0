#pragma once

#include "FakePortal.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class PrefsStore;

// A fresh profile for one test: its own preferences store in a temporary folder, a fake portal on
// loopback, and the app's settings pointing at it (portal and version service). Going away, it closes
// every screen left open (they may still use the store) before it closes the store.
class TestProfile {
public:
    TestProfile();
    ~TestProfile();
    TestProfile(const TestProfile&) = delete;
    TestProfile& operator=(const TestProfile&) = delete;

    FakePortal& portal() { return *m_portal; }
    PrefsStore& store();
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Saves a sign-in as the sign-in screen does.
    void signIn(const QString& user = QStringLiteral("viewer"),
                const QString& password = QStringLiteral("pw"));

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FakePortal> m_portal;
};
