/*
 * Parses a guide answer and hands each listing to a callback while the local parser still owns the
 * tree. The elements point into that parser, so a callback must copy whatever it keeps.
 */
#include "GuideAnswer.h"

#include "core/AppError.h"

namespace GuideAnswer {

Listings forEachListing(QByteArrayView body, const QString& answerName,
                        const std::function<void(simdjson::dom::element)>& readOne) {
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    // The `true` lets simdjson copy a body that lacks the padding its parser needs past the end.
    if (const auto error = parser.parse(body.data(), size_t(body.size()), true).get(document))
        throw FormatError(QStringLiteral("%1 is not valid JSON: %2")
                              .arg(answerName, QLatin1String(simdjson::error_message(error))));
    simdjson::dom::object top;
    if (document.get(top) != simdjson::SUCCESS)
        throw FormatError(QStringLiteral("%1 is not a JSON object").arg(answerName));
    std::optional<simdjson::dom::element> listings;
    for (const auto field : top)
        if (field.key == "epg_listings")
            listings = field.value;
    if (!listings)
        return Listings::Missing;
    if (listings->is_null())
        return Listings::Null;
    simdjson::dom::array elements;
    if (listings->get(elements) != simdjson::SUCCESS)
        throw FormatError(QStringLiteral("\"epg_listings\" is not a list"));
    int index = 0;
    for (const auto element : elements) {
        // Indexes start at 0, so a bad third element reads "Listing 2: ..." after two were already
        // handed over; other exception types pass through unchanged.
        try {
            readOne(element);
        } catch (const FormatError& e) {
            throw FormatError(QStringLiteral("Listing %1: %2").arg(index).arg(e.message()));
        }
        ++index;
    }
    return Listings::Read;
}

} // namespace GuideAnswer
