#pragma once

#include <QString>
#include <QUrl>

// The settings fixed at build time, each overridable per user by a vantora.ini in the app's config
// folder (keys as the member names in snake case, e.g. portal_base_url). An override that is not an
// allowed URL is reported on the console and ignored.
struct AppSettings {
    QString portalBaseUrl; // ends with "/"
    QString versionServiceUrl;
    QString metadataApiBaseUrl;
    QString metadataImageBaseUrl;
    QString metadataApiKey;
    QString placeholderImageUrl;
    // Certificate authorities (a PEM file) the player trusts for HTTPS streams instead of the system's;
    // empty: the system's.
    QString streamCaFile;
    // Where the key that seals the saved sign-in lives: the OS credential store (a key file while it
    // does not answer), or always the key file, for profiles run where nobody could answer a
    // credential-store prompt (the demo profile of ./run). Set by protection_key_store = key-file.
    enum class KeyStore { CredentialStore, KeyFile };
    KeyStore protectionKeyStore = KeyStore::CredentialStore;
    QString appVersion; // fixed at build time, never overridden

    static AppSettings builtIn();
    static AppSettings load(const QString& iniPath);
    static QString defaultIniPath();

    // The settings in force: loaded from defaultIniPath() on first use, unless a test installed others.
    static const AppSettings& current();
    static void install(const AppSettings& settings);

    // HTTPS anywhere, plain HTTP only to a loopback host.
    static bool isAllowedUrl(const QUrl& url);
    // The URL's host is this computer: "localhost" (or a name under it), a loopback address, or the
    // unspecified address (0.0.0.0, ::), which connects here too.
    static bool isLocalHost(const QUrl& url);
};
