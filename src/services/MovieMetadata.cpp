/*
 * Turns JSON answers about a movie into details, genres and cast members, and formats some of
 * their fields for display. The two entry points that take raw text parse it with a local parser,
 * check the outer shape and pass elements down to the `fromJson` functions. Those look fields up
 * with `valueOf` and convert them with the `read...` helpers, which throw FormatError naming the
 * key when the type is wrong. Text is copied into QString, so results outlive the parser.
 */
#include "MovieMetadata.h"

#include "core/AppError.h"
#include "core/AppSettings.h"

#include <QStringList>

using simdjson::dom::element;
using simdjson::dom::element_type;

namespace {

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// `[[noreturn]]` lets callers go straight on to an unchecked read, and lets `readNumber` end its
// default case without a value.
[[noreturn]] void wrongType(std::string_view key, const char* expected) {
    throw FormatError(QStringLiteral("\"%1\" is not %2").arg(qtext(key), QLatin1String(expected)));
}

simdjson::dom::object requireObject(element value, const char* what) {
    if (value.type() != element_type::OBJECT)
        throw FormatError(QStringLiteral("%1 is not a JSON object").arg(QLatin1String(what)));
    // `value_unsafe` skips simdjson's error check, so the type test above has to come first; the
    // other readers here follow the same order.
    return value.get_object().value_unsafe();
}

// The caller supplies the parser because the returned element points into its memory: it must
// outlive the element and not parse anything else meanwhile.
element parseDocument(simdjson::dom::parser& parser, QByteArrayView json, const char* what) {
    element document;
    if (const auto error = parser.parse(json.data(), size_t(json.size()), true).get(document))
        throw FormatError(QStringLiteral("%1 is not valid JSON: %2")
                              .arg(QLatin1String(what), QLatin1String(simdjson::error_message(error))));
    return document;
}

// The value of `key` when it is present and not null. A repeated key takes its last value, as in the
// app's other JSON readers.
std::optional<element> valueOf(simdjson::dom::object object, std::string_view key) {
    std::optional<element> found;
    for (const auto field : object) {
        if (field.key == key)
            found = field.value;
    }
    // Tested after the loop, so a null that comes last hides an earlier value: {"title": "A",
    // "title": null} counts as having no title.
    if (found && found->is_null())
        return std::nullopt;
    return found;
}

QString readText(element value, std::string_view key) {
    if (value.type() != element_type::STRING)
        wrongType(key, "text");
    return qtext(value.get_string().value_unsafe());
}

double readNumber(element value, std::string_view key) {
    switch (value.type()) {
    // Both 7 and 7.5 are accepted. Integers beyond 2^53 may be rounded by the conversion to
    // double.
    case element_type::INT64:
        return double(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return double(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return value.get_double().value_unsafe();
    default:
        wrongType(key, "a number");
    }
}

// simdjson keeps integer tokens (INT64) apart from 95.0 and 1e2 (DOUBLE); QJsonValue in Qt 6.4 cannot.
qint64 readInteger(element value, std::string_view key) {
    // A whole number written as 95.0 is refused, and so is one above the qint64 range, which
    // simdjson reports as UINT64.
    if (value.type() != element_type::INT64)
        wrongType(key, "an integer");
    return value.get_int64().value_unsafe();
}

} // namespace

Genre Genre::fromJson(element value) {
    const simdjson::dom::object object = requireObject(value, "A genre");
    Genre genre;
    if (const auto name = valueOf(object, "name"))
        genre.name = readText(*name, "name");
    return genre;
}

QString MovieDetails::formattedGenres() const {
    QStringList names;
    names.reserve(genres.size());
    for (const Genre& genre : genres)
        names.append(genre.name);
    return names.join(QStringLiteral(", "));
}

QString MovieDetails::formattedRuntime() const {
    // Minutes are not zero-padded: 125 gives "2h 5m" and 45 gives "0h 45m".
    return QStringLiteral("%1h %2m").arg(runtime / 60).arg(runtime % 60);
}

MovieDetails MovieDetails::fromJson(element value) {
    const simdjson::dom::object object = requireObject(value, "The movie details");
    // A key that is absent or null leaves its member at the default, while a value of the wrong
    // type rejects the whole answer.
    MovieDetails details;
    if (const auto title = valueOf(object, "title"))
        details.title = readText(*title, "title");
    if (const auto overview = valueOf(object, "overview"))
        details.overview = readText(*overview, "overview");
    if (const auto vote = valueOf(object, "vote_average"))
        details.voteAverage = readNumber(*vote, "vote_average");
    if (const auto runtime = valueOf(object, "runtime"))
        details.runtime = readInteger(*runtime, "runtime");
    if (const auto date = valueOf(object, "release_date"))
        details.releaseDate = readText(*date, "release_date");
    if (const auto genres = valueOf(object, "genres")) {
        if (genres->type() != element_type::ARRAY)
            wrongType("genres", "an array");
        const simdjson::dom::array items = genres->get_array().value_unsafe();
        for (const element genre : items)
            details.genres.append(Genre::fromJson(genre));
    }
    return details;
}

MovieDetails MovieDetails::fromJsonText(QByteArrayView json) {
    simdjson::dom::parser parser;
    return fromJson(parseDocument(parser, json, "The movie details answer"));
}

QString MovieCast::profileUrl() const {
    return profileUrl(AppSettings::current().metadataImageBaseUrl);
}

QString MovieCast::profileUrl(const QString& imageBaseUrl) const {
    if (profilePath.isEmpty())
        return {};
    // No slash is added before the path, so "/a.jpg" ends up as ".../t/p/w200/a.jpg".
    return imageBaseUrl + QStringLiteral("/t/p/w200") + profilePath;
}

MovieCast MovieCast::fromJson(element value) {
    const simdjson::dom::object object = requireObject(value, "A cast member");
    MovieCast member;
    if (const auto name = valueOf(object, "name"))
        member.name = readText(*name, "name");
    if (const auto character = valueOf(object, "character"))
        member.character = readText(*character, "character");
    if (const auto path = valueOf(object, "profile_path"))
        member.profilePath = readText(*path, "profile_path");
    return member;
}

std::optional<QList<MovieCast>> MovieCast::listFromCreditsJson(QByteArrayView json) {
    simdjson::dom::parser parser;
    const simdjson::dom::object credits =
        requireObject(parseDocument(parser, json, "The credits answer"), "The credits answer");
    // Searched by hand instead of through `valueOf`, which would treat null as absent. Here a
    // missing "cast" returns nullopt, an empty array returns an empty list, and null throws as not
    // an array.
    std::optional<element> cast;
    for (const auto field : credits) {
        if (field.key == "cast")
            cast = field.value;
    }
    if (!cast)
        return std::nullopt;
    if (cast->type() != element_type::ARRAY)
        wrongType("cast", "an array");
    QList<MovieCast> members;
    const simdjson::dom::array items = cast->get_array().value_unsafe();
    for (const element member : items)
        members.append(MovieCast::fromJson(member));
    return members;
}
