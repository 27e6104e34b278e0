#pragma once

#include "HttpClient.h"
#include "core/Catalogue.h"
#include "core/WorkScope.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

// The three catalogues a sign-in brings home (live channels, movies, series): from the portal, stored in
// the cache and decoded from it, or from the cache alone.
namespace CatalogueLoader {

struct Catalogues {
    CatalogueRef live, movies, series;
};

// Asks the portal for the three lists. Once all three have answered they are stored, each let go of as
// soon as it is written, and decoded from the store. A load whose ticket has gone stale (cancelled, or
// superseded by a newer sign-in) stops and stores nothing; its result is empty. Throws CredentialsRefused
// when the portal does not accept the account (nothing stored), and the decoding error when an answer is
// not a catalogue (removed from the cache again).
QCoro::Task<Catalogues> fetch(QString user, QString password, WorkScope::Ticket load,
                              QPointer<RequestCanceller> canceller);

// Decodes the three cached lists; throws when one is missing or cannot be decoded.
QCoro::Task<Catalogues> decodeCached();

} // namespace CatalogueLoader
