#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

#include <simdjson.h>

// The portal's guide answers (the short guide and the full programme table) share one shape: a JSON
// object whose "epg_listings" is the list of programmes.
namespace GuideAnswer {

enum class Listings { Missing, Null, Read };

// Hands every element of the answer's "epg_listings" to `readOne`, in order (a repeated key counts by
// its last value). Throws FormatError "<answerName> is not valid JSON: ...", "<answerName> is not a JSON
// object", "\"epg_listings\" is not a list" for any other value than a list or null, and "Listing N: ..."
// when `readOne` throws FormatError for element N.
Listings forEachListing(QByteArrayView body, const QString& answerName,
                        const std::function<void(simdjson::dom::element)>& readOne);

} // namespace GuideAnswer
