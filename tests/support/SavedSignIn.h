#pragma once

#include "core/AppError.h"
#include "core/StoredCredentials.h"
#include "services/PortalClient.h"

// Saves a sign-in as the sign-in screen does, with the playlist URL of the portal in the settings; a
// sign-in that could not be saved throws, with why.
inline QCoro::Task<> saveSignIn(QString user, QString password) {
    const QString url = PortalClient().playlistUrl(user, password);
    const std::optional<QString> notSaved =
        co_await StoredCredentials::save(std::move(user), std::move(password), url);
    if (notSaved)
        throw AppError(QStringLiteral("The sign-in cannot be saved: ") + *notSaved);
}
