#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <simdjson.h>

// Which of the portal's three stream lists an element comes from.
enum class CatalogueKind { Live, Movie, Series };

const char* catalogueListName(CatalogueKind kind); // "live stream list", ...

// The fields of one stream list element after the mapping rules have been applied (name cleaned,
// defaults filled in). Views point into the parser's buffers or into the scratch string and stay valid
// until the next element is read.
struct CatalogueEntry {
    std::string_view name;
    int64_t streamId = 0;
    std::string_view streamIcon;
    std::string_view containerExtension;
    std::string_view streamType;
    std::optional<std::string_view> categoryId;
    std::optional<std::string_view> added; // movies only
};

// Reads one element. Throws FormatError("\"key\" is not ...") for a value of the wrong JSON type, or
// for an element that is not an object; the caller adds which element it was.
void readCatalogueEntry(CatalogueKind kind, simdjson::dom::element element, CatalogueEntry& out,
                        std::string& scratch);
