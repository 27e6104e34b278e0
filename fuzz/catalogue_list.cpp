// A portal stream list (live, movie or series) as it arrives, decoded as each of the three kinds by a
// decoder that reads it in parts of a few bytes and by one that reads it whole: both must give the
// same items or the same error. Every item is read back.
#include "FuzzInput.h"
#include "core/AppError.h"
#include "services/CatalogueDecoder.h"

#include <cstdlib>

namespace {
void readAll(const Catalogue& catalogue) {
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        const Channel item = catalogue.at(i);
        (void)catalogue.searchName(i);
        (void)catalogue.categoryId(i);
        (void)catalogue.added(i);
        (void)item;
    }
}

struct Outcome {
    CatalogueRef catalogue;
    QString error;
};

Outcome decodeWith(CatalogueDecoder& decoder, CatalogueKind kind, const QByteArray& body) {
    try {
        return {decoder.decode(kind, body), {}};
    } catch (const FormatError& e) {
        return {nullptr, e.message()};
    }
}

void agree(bool same) {
    if (!same)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CatalogueDecoder inParts(8); // one decoder serves many lists, as in a load
    static CatalogueDecoder whole(size_t(1) << 30);
    const QByteArray body = fuzzBytes(data, size);
    for (const CatalogueKind kind : {CatalogueKind::Live, CatalogueKind::Movie, CatalogueKind::Series}) {
        const Outcome parts = decodeWith(inParts, kind, body);
        const Outcome one = decodeWith(whole, kind, body);
        agree(parts.error == one.error && !parts.catalogue == !one.catalogue);
        if (!parts.catalogue)
            continue;
        agree(parts.catalogue->size() == one.catalogue->size());
        for (qsizetype i = 0; i < parts.catalogue->size(); ++i)
            agree(parts.catalogue->at(i).name == one.catalogue->at(i).name &&
                  parts.catalogue->streamId(i) == one.catalogue->streamId(i) &&
                  parts.catalogue->categoryId(i) == one.catalogue->categoryId(i));
        readAll(*parts.catalogue);
        parts.catalogue->replaceCategoryIds({{QStringLiteral("1"), QStringLiteral("News")}});
        readAll(*parts.catalogue);
    }
    return 0;
}
