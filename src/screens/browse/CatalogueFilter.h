#pragma once

#include "core/Catalogue.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

// The browsing screen's filter: items whose lower-cased name contains the lower-cased query (not
// trimmed) and, when a category is chosen, whose category value equals it exactly. Remembers its last
// result, so that typing one more letter searches only the items that matched before.
class CatalogueFilter {
public:
    explicit CatalogueFilter(CatalogueRef catalogue) : m_catalogue(std::move(catalogue)) {}

    const std::vector<uint32_t>& apply(const QString& query, const std::optional<QString>& category);
    const std::vector<uint32_t>& rows() const { return m_rows; }
    // Forget the last result (the catalogue's categories were rewritten).
    void reset();

private:
    CatalogueRef m_catalogue;
    std::vector<uint32_t> m_rows;
    bool m_valid = false;
    std::string m_query;
    std::optional<QString> m_category;
};
