#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <iterator>
#include <optional>

// Made-up texts for the demo portal. Everything is a pure function of its seed, so a title keeps its
// plot, cast and programme guide across runs and no table of them needs to be kept.
namespace DemoText {

// splitmix64: spreads neighbouring seeds far apart.
constexpr quint64 mix(quint64 value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// A small deterministic random source.
class Dice {
public:
    explicit Dice(quint64 seed) : m_state(mix(seed)) {}

    quint64 next() { return m_state = mix(m_state); }
    // 0 .. n-1
    int below(int n) { return n <= 0 ? 0 : int((next() >> 33) % quint64(n)); }
    // lo .. hi, both included
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename List> auto pick(const List& items) -> decltype(*std::begin(items)) {
        auto it = std::begin(items);
        std::advance(it, below(int(std::size(items))));
        return *it;
    }

private:
    quint64 m_state;
};

QString personName(int person);      // "Imre Castellano"
QString characterName(quint64 seed); // a role in a cast list
QString plot(quint64 seed);          // one or two sentences about a film or an episode
QString tagline(quint64 seed);
QString episodeTitle(quint64 seed);
QString countryOf(quint64 seed); // a production country

// The title without a country tag in front ("┃UK┃ ", "FR - ") or a year and quality tags behind it.
QString cleanTitle(const QString& listName);
// The year in "Title (1998)", if any.
std::optional<int> yearOf(const QString& listName);

} // namespace DemoText
