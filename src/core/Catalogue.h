#pragma once

#include "CatalogueEntry.h"
#include "Channel.h"

#include <QHash>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One catalogue (live channels, movies or series) in portal order, stored compactly: the texts of all
// items live in one arena and each item is a small fixed record, because catalogues reach 200,000
// items. Screens share a catalogue through CatalogueRef, so a category rewrite is seen by all of them.
class Catalogue {
public:
    explicit Catalogue(CatalogueKind kind) : m_kind(kind) {}

    CatalogueKind kind() const { return m_kind; }
    qsizetype size() const { return qsizetype(m_records.size()); }
    bool isEmpty() const { return m_records.empty(); }

    Channel at(qsizetype index) const;
    QString name(qsizetype index) const { return text(m_records[size_t(index)].name); }
    qint64 streamId(qsizetype index) const { return m_records[size_t(index)].streamId; }
    QString streamIcon(qsizetype index) const { return text(m_records[size_t(index)].icon); }
    std::optional<QString> categoryId(qsizetype index) const;
    std::optional<QString> added(qsizetype index) const;
    // The same, as UTF-8 pointing into the catalogue: no text is made (the home screen scans every movie).
    std::optional<std::string_view> addedUtf8(qsizetype index) const;
    // Category values are kept in slots shared by the items with the same value: slot of an item
    // (kNoCategory when it has none) and text of a slot. Two slots may hold the same text after a rewrite.
    static constexpr uint32_t kNoCategory = UINT32_MAX;
    uint32_t categorySlot(qsizetype index) const { return m_records[size_t(index)].categoryId; }
    size_t categorySlotCount() const { return m_categoryIds.size(); }
    const QString& categorySlotText(uint32_t slot) const { return m_categoryIds[slot]; }
    // The name lower-cased by Unicode rules, as UTF-8, for search.
    std::string_view searchName(qsizetype index) const { return view(m_records[size_t(index)].lowerName); }

    void reserve(size_t items, size_t textBytes);
    // Gives back the records a reserve guessed too many of (the text arena's untouched room costs no
    // memory; copying it would).
    void shrinkToFit();
    void append(const CatalogueEntry& entry);
    // Replaces every categoryId that is a key of `idToName` by its value, in every item.
    void replaceCategoryIds(const QHash<QString, QString>& idToName);

    size_t memoryBytes() const;

private:
    struct Span {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    static constexpr uint32_t kAbsent = UINT32_MAX;
    struct Record {
        Span name;
        Span lowerName;
        Span icon;
        Span added; // length kAbsent when absent
        int64_t streamId = 0;
        uint32_t categoryId = kAbsent; // index into m_categoryIds
        uint16_t extension = 0;        // index into m_shortTexts
        uint16_t streamType = 0;       // index into m_shortTexts
    };

    Span store(std::string_view text);
    std::string_view view(Span span) const {
        return std::string_view(m_arena).substr(span.offset, span.length);
    }
    QString text(Span span) const;
    uint16_t shortText(std::string_view text);
    uint32_t categoryIndex(std::string_view text);

    CatalogueKind m_kind;
    std::vector<Record> m_records;
    std::string m_arena;
    // Texts shared by many items (extensions, stream types, category ids) are kept once.
    std::vector<QString> m_shortTexts;
    std::vector<QString> m_categoryIds;
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> m_categoryIndex;
    std::vector<std::string> m_shortTextKeys; // a handful of extensions and stream types: scanned
    std::vector<std::string> m_categoryKeys;  // the ids as decoded, by index
    std::string_view categoryKey(uint32_t index) const { return m_categoryKeys[index]; }
    std::string m_lowerScratch;
    uint32_t m_lastCategory = kAbsent; // portals list items category by category
};

using CatalogueRef = std::shared_ptr<Catalogue>;

// The search form of a text: lower-cased by Unicode rules, code point by code point, as UTF-8. Names
// and queries both go through it, so a query matches a name when its folded form is inside the name's.
void foldForSearch(std::string_view utf8, std::string& out);
QByteArray foldForSearch(const QString& text);
