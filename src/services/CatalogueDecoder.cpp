#include "CatalogueDecoder.h"

#include "core/AppError.h"

#include <cstring>
#include <simdjson.h>

namespace {
QString listName(CatalogueKind kind) {
    return QString::fromLatin1(catalogueListName(kind));
}

[[noreturn]] void notJson(CatalogueKind kind, simdjson::error_code error) {
    throw FormatError(QStringLiteral("The %1 is not valid JSON (%2)")
                          .arg(listName(kind), QString::fromUtf8(simdjson::error_message(error))));
}

bool isJsonSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

const char* skipSpaces(const char* p, const char* end) {
    while (p < end && isJsonSpace(*p))
        ++p;
    return p;
}

// Where the next batch may end: a comma between two objects (`},{`) at about `batchBytes` from `begin`,
// or `end` when the rest is short or has no such comma. Only a guess: the comma may stand inside a
// string or a nested value, and then the batch does not parse.
const char* guessBatchEnd(const char* begin, const char* end, size_t batchBytes) {
    if (size_t(end - begin) <= batchBytes + batchBytes / 2)
        return end;
    const auto isCut = [&](const char* brace) {
        const char* comma = skipSpaces(brace + 1, end);
        if (comma == end || *comma != ',')
            return static_cast<const char*>(nullptr);
        const char* next = skipSpaces(comma + 1, end);
        return next < end && *next == '{' ? comma : nullptr;
    };
    const char* target = begin + batchBytes;
    for (const char* p = target; p > begin;) {
        const auto* brace = static_cast<const char*>(memrchr(begin, '}', size_t(p - begin)));
        if (!brace)
            break;
        if (const char* comma = isCut(brace))
            return comma;
        p = brace;
    }
    for (const char* p = target; p < end;) {
        const auto* brace = static_cast<const char*>(std::memchr(p, '}', size_t(end - p)));
        if (!brace)
            break;
        if (const char* comma = isCut(brace))
            return comma;
        p = brace + 1;
    }
    return end;
}
} // namespace

CatalogueDecoder::CatalogueDecoder(size_t batchBytes)
    : m_batchBytes(std::max<size_t>(batchBytes, 1)), m_parser(std::make_unique<simdjson::dom::parser>()) {}
CatalogueDecoder::~CatalogueDecoder() = default;

CatalogueRef CatalogueDecoder::decode(CatalogueKind kind, const QByteArray& utf8Body) {
    return decode(kind, utf8Body.constData(), size_t(utf8Body.size()));
}

CatalogueRef CatalogueDecoder::decode(CatalogueKind kind, const char* utf8, size_t size) {
    const PieceReader copy = [utf8](size_t offset, char* into, size_t length) {
        std::memcpy(into, utf8 + offset, length);
    };
    if (CatalogueRef catalogue = decodeInBatches(kind, size, copy))
        return catalogue;
    // Text that is not a well-formed list of good elements: the whole document says exactly what is
    // wrong (a syntax error anywhere comes before a bad element), as it always has.
    return decodeWhole(kind, utf8, size);
}

CatalogueRef CatalogueDecoder::decode(CatalogueKind kind, size_t size, const PieceReader& read) {
    if (CatalogueRef catalogue = decodeInBatches(kind, size, read))
        return catalogue;
    std::vector<char> whole(size + simdjson::SIMDJSON_PADDING);
    read(0, whole.data(), size);
    return decodeWhole(kind, whole.data(), size);
}

CatalogueRef CatalogueDecoder::decodeInBatches(CatalogueKind kind, size_t size, const PieceReader& read) {
    // The outline: an opening bracket, and a closing one with only spaces after it.
    char block[256];
    size_t begin = 0;
    for (;; begin += sizeof block) {
        if (begin >= size)
            return nullptr;
        const size_t length = std::min(sizeof block, size - begin);
        read(begin, block, length);
        const char* text = skipSpaces(block, block + length);
        if (text < block + length) {
            begin += size_t(text - block);
            if (*text != '[')
                return nullptr;
            break;
        }
    }
    size_t end = size;
    for (;;) {
        const size_t length = std::min(sizeof block, end - begin);
        read(end - length, block, length);
        const char* last = block + length;
        while (last > block && isJsonSpace(last[-1]))
            --last;
        if (last > block) {
            end -= size_t(block + length - last);
            if (last[-1] != ']')
                return nullptr;
            break;
        }
        end -= length;
    }
    if (end - begin < 2)
        return nullptr;
    // Between the brackets.
    ++begin;
    --end;

    auto catalogue = std::make_shared<Catalogue>(kind);
    // About 40 % of a list's bytes are kept (names, search names, images); reserving that avoids
    // regrowing the text arena through the load.
    catalogue->reserve(size / 300, size * 2 / 5);
    CatalogueEntry entry;
    std::string scratch;
    // The text is held from `begin` on, `held` bytes of it after the opening bracket in m_batch, and
    // decoded a batch at a time. Each batch is parsed as an array of its own. When every batch parses,
    // the cuts stood between elements (a cut inside a string or a nested value leaves one open), so the
    // list is valid.
    size_t held = 0;
    for (;;) {
        const char* batchEnd = nullptr;
        for (size_t want = std::min(end - begin, 2 * m_batchBytes);; want = std::min(end - begin, 2 * want)) {
            if (m_batch.size() < want + 2 + simdjson::SIMDJSON_PADDING)
                m_batch.resize(want + 2 + simdjson::SIMDJSON_PADDING);
            if (want > held) {
                read(begin + held, m_batch.data() + 1 + held, want - held);
                held = want;
            }
            const char* text = m_batch.data() + 1;
            batchEnd = guessBatchEnd(text, text + held, m_batchBytes);
            // No cut in what is held (one long element): hold more.
            if (batchEnd < text + held || begin + held == end)
                break;
        }
        const size_t length = size_t(batchEnd - (m_batch.data() + 1));
        m_batch[0] = '[';
        m_batch[length + 1] = ']'; // over the comma after the batch, or past the end of the list
        simdjson::dom::array array;
        if (m_parser->parse(m_batch.data(), length + 2, false).get_array().get(array))
            return nullptr;
        for (const simdjson::dom::element element : array) {
            try {
                readCatalogueEntry(kind, element, entry, scratch);
            } catch (const FormatError&) {
                return nullptr;
            }
            catalogue->append(entry);
        }
        if (length == held)
            break;
        // What follows the comma moves to the front.
        held -= length + 1;
        begin += length + 1;
        std::memmove(m_batch.data() + 1, m_batch.data() + 1 + length + 1, held);
    }
    catalogue->shrinkToFit();
    return catalogue;
}

CatalogueRef CatalogueDecoder::decodeWhole(CatalogueKind kind, const char* utf8, size_t size) {
    // The DOM parser picks the fastest SIMD kernel of this CPU at run time and validates the whole
    // text, values under keys the app does not read included. Its buffers go with it.
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (auto error = parser.parse(utf8, size, true).get(document))
        notJson(kind, error);
    if (document.type() != simdjson::dom::element_type::ARRAY)
        throw FormatError(QStringLiteral("The %1 is not a JSON array").arg(listName(kind)));
    const simdjson::dom::array array = document.get_array().value_unsafe();

    auto catalogue = std::make_shared<Catalogue>(kind);
    catalogue->reserve(array.size(), size * 2 / 5);
    CatalogueEntry entry;
    std::string scratch;
    qsizetype index = 0;
    for (const simdjson::dom::element element : array) {
        try {
            readCatalogueEntry(kind, element, entry, scratch);
        } catch (const FormatError& e) {
            throw FormatError(
                QStringLiteral("Element %1 of the %2: %3").arg(index).arg(listName(kind), e.message()));
        }
        catalogue->append(entry);
        ++index;
    }
    return catalogue;
}

CatalogueRef decodeCatalogue(CatalogueKind kind, const QByteArray& utf8Body) {
    return CatalogueDecoder().decode(kind, utf8Body);
}
