#include "Catalogue.h"

#include "AppError.h"

namespace {
bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
bool hasUpperAscii(std::string_view s) {
    for (char c : s)
        if (c >= 'A' && c <= 'Z')
            return true;
    return false;
}
} // namespace

QString Catalogue::text(Span span) const {
    const std::string_view v = view(span);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

Channel Catalogue::at(qsizetype index) const {
    const Record& r = m_records[size_t(index)];
    Channel item;
    item.name = text(r.name);
    item.streamId = r.streamId;
    item.streamIcon = text(r.icon);
    item.containerExtension = m_shortTexts[r.extension];
    item.streamType = m_shortTexts[r.streamType];
    item.categoryId = categoryId(index);
    item.added = added(index);
    return item;
}

std::optional<QString> Catalogue::categoryId(qsizetype index) const {
    const uint32_t category = m_records[size_t(index)].categoryId;
    if (category == kAbsent)
        return std::nullopt;
    return m_categoryIds[category];
}

std::optional<QString> Catalogue::added(qsizetype index) const {
    const Span span = m_records[size_t(index)].added;
    if (span.length == kAbsent)
        return std::nullopt;
    return text(span);
}

void Catalogue::reserve(size_t items, size_t textBytes) {
    m_records.reserve(items);
    m_arena.reserve(textBytes);
}

Catalogue::Span Catalogue::store(std::string_view text) {
    if (m_arena.size() + text.size() >= kAbsent)
        throw FormatError(QStringLiteral("The catalogue is too large"));
    const Span span{uint32_t(m_arena.size()), uint32_t(text.size())};
    m_arena.append(text);
    return span;
}

uint16_t Catalogue::shortText(std::string_view text) {
    const auto it = m_shortTextIndex.find(std::string(text));
    if (it != m_shortTextIndex.end())
        return it->second;
    if (m_shortTexts.size() >= UINT16_MAX)
        throw FormatError(QStringLiteral("The catalogue has too many different stream types or extensions"));
    const auto index = uint16_t(m_shortTexts.size());
    m_shortTexts.push_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
    m_shortTextIndex.emplace(std::string(text), index);
    return index;
}

uint32_t Catalogue::categoryIndex(std::string_view text) {
    const auto it = m_categoryIndex.find(std::string(text));
    if (it != m_categoryIndex.end())
        return it->second;
    const auto index = uint32_t(m_categoryIds.size());
    m_categoryIds.push_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
    m_categoryIndex.emplace(std::string(text), index);
    return index;
}

void Catalogue::append(const CatalogueEntry& entry) {
    Record r;
    r.name = store(entry.name);
    if (isAscii(entry.name)) {
        if (!hasUpperAscii(entry.name)) {
            r.lowerName = r.name;
        } else {
            m_lowerScratch.assign(entry.name);
            for (char& c : m_lowerScratch)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            r.lowerName = store(m_lowerScratch);
        }
    } else {
        const QByteArray lower =
            QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size())).toLower().toUtf8();
        r.lowerName = store(std::string_view(lower.constData(), size_t(lower.size())));
    }
    r.icon = store(entry.streamIcon);
    r.added = entry.added ? store(*entry.added) : Span{0, kAbsent};
    r.streamId = entry.streamId;
    r.categoryId = entry.categoryId ? categoryIndex(*entry.categoryId) : kAbsent;
    r.extension = shortText(entry.containerExtension);
    r.streamType = shortText(entry.streamType);
    m_records.push_back(r);
}

void Catalogue::replaceCategoryIds(const QHash<QString, QString>& idToName) {
    // Items with equal ids share one entry, so rewriting the entries rewrites every item.
    for (QString& value : m_categoryIds) {
        const auto it = idToName.constFind(value);
        if (it != idToName.cend())
            value = *it;
    }
    m_categoryIndex.clear(); // only used while appending; stale after a rewrite
}

size_t Catalogue::memoryBytes() const {
    size_t bytes = sizeof(*this) + m_records.capacity() * sizeof(Record) + m_arena.capacity();
    for (const QString& s : m_shortTexts)
        bytes += sizeof(QString) + size_t(s.capacity()) * 2;
    for (const QString& s : m_categoryIds)
        bytes += sizeof(QString) + size_t(s.capacity()) * 2;
    return bytes;
}
