#pragma once

#include "core/Catalogue.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <vector>

namespace simdjson::dom {
class parser;
}

// Turns the body text of a portal stream list (UTF-8) into a catalogue. Throws FormatError when the
// text is not JSON, is not an array, or an element is rejected; the message names the element's index
// and key, e.g. `Element 12 of the movie stream list: "stream_id" is not an integer`.
//
// The elements are parsed in batches of whole elements, so the parser never holds a document of the
// whole list (about three times its size); one decoder serves the three lists of a load and keeps its
// small buffers between them.
class CatalogueDecoder {
public:
    // Parts of about this many bytes keep the parser's buffers small and warm in the cache.
    static constexpr size_t kBatchBytes = 512 * 1024;
    explicit CatalogueDecoder(size_t batchBytes = kBatchBytes);
    ~CatalogueDecoder();
    CatalogueRef decode(CatalogueKind kind, const QByteArray& utf8Body);
    CatalogueRef decode(CatalogueKind kind, const char* utf8, size_t size);
    // Copies `length` bytes of the text from `offset` into `into`; may throw, and that is rethrown.
    using PieceReader = std::function<void(size_t offset, char* into, size_t length)>;
    // The same for a text of `size` bytes read in pieces as they are needed, so the whole text is never
    // held at once (only a text that is not a good list is read whole, for the exact error).
    CatalogueRef decode(CatalogueKind kind, size_t size, const PieceReader& read);

private:
    // Null when the text is not a well-formed list of good elements.
    CatalogueRef decodeInBatches(CatalogueKind kind, size_t size, const PieceReader& read);
    CatalogueRef decodeWhole(CatalogueKind kind, const char* utf8, size_t size);

    size_t m_batchBytes;
    std::unique_ptr<simdjson::dom::parser> m_parser;
    // An opening bracket and the part of the text being decoded (with room for a closing bracket and
    // the parser's padding).
    std::vector<char> m_batch;
};

CatalogueRef decodeCatalogue(CatalogueKind kind, const QByteArray& utf8Body);
