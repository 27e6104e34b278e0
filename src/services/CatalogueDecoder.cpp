#include "CatalogueDecoder.h"

#include "core/AppError.h"

#include <simdjson.h>

namespace {
QString listName(CatalogueKind kind) { return QString::fromLatin1(catalogueListName(kind)); }

[[noreturn]] void notJson(CatalogueKind kind, simdjson::error_code error) {
    throw FormatError(QStringLiteral("The %1 is not valid JSON (%2)")
                          .arg(listName(kind), QString::fromUtf8(simdjson::error_message(error))));
}
} // namespace

CatalogueRef decodeCatalogue(CatalogueKind kind, const QByteArray& utf8Body) {
    // The DOM parser picks the fastest SIMD kernel of this CPU at run time and validates the whole text.
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (auto error = parser.parse(utf8Body.constData(), size_t(utf8Body.size()), true).get(document))
        notJson(kind, error);
    if (document.type() != simdjson::dom::element_type::ARRAY)
        throw FormatError(QStringLiteral("The %1 is not a JSON array").arg(listName(kind)));
    const simdjson::dom::array array = document.get_array().value_unsafe();

    auto catalogue = std::make_shared<Catalogue>(kind);
    catalogue->reserve(array.size(), size_t(utf8Body.size()) / 3);
    CatalogueEntry entry;
    std::string scratch;
    qsizetype index = 0;
    for (const simdjson::dom::element element : array) {
        try {
            readCatalogueEntry(kind, element, entry, scratch);
        } catch (const FormatError& e) {
            throw FormatError(QStringLiteral("Element %1 of the %2: %3").arg(index).arg(listName(kind), e.message()));
        }
        catalogue->append(entry);
        ++index;
    }
    return catalogue;
}
