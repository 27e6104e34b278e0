/*
 * Builds invented names, plots and titles from fixed tables, and takes decorated list names apart
 * again. Most functions start a fresh Dice from the caller's seed, let it choose table entries and
 * turn them into a QString, so nothing carries over from one call to the next; personName does the
 * same with plain arithmetic on a number. Choices are positions taken modulo a table's size, so
 * adding, removing or moving entries changes the texts that existing seeds yield. The last two
 * functions need no seed: they use regular expressions to get a plain title and a year out of a
 * list name.
 */
#include "DemoText.h"

#include <QRegularExpression>

#include <array>

namespace DemoText {

namespace {

// The declared size has to match the number of entries, here and in the tables below. Too many do
// not compile, but too few leave null pointers at the end, which come out as empty text.
const std::array<const char*, 32> kFirstNames = {
    "Ada",   "Milo",    "Rosa",    "Teodor", "June",   "Hollis", "Imre",   "Nadia",
    "Elif",  "Bastien", "Saoirse", "Kofi",   "Maren",  "Ilya",   "Paloma", "Wendell",
    "Ines",  "Tobias",  "Yuki",    "Oona",   "Dorian", "Léonie", "Ansel",  "Priya",
    "Cosmo", "Greta",   "Rafael",  "Zélie",  "Casper", "Ngozi",  "Vesna",  "Lucan"};

// The size matters to personName: along one first name, the last name moves on by 1 + 32 * 7 = 225
// places, which reaches all 29 entries because 225 and 29 share no factor. With 30 entries they
// would share 15, and a first name would meet only two last names.
const std::array<const char*, 29> kLastNames = {
    "Castellano", "Marlowe",   "Okonkwo", "Vantongeren", "Halloran", "Brisbois", "Lindqvist", "Achterberg",
    "Duarte",     "Pemberton", "Szabó",   "Ferreira",    "Ashdown",  "Nakamura", "Rourke",    "Delacroix",
    "Whitlock",   "Mbeki",     "Varga",   "Thornbury",   "Ibáñez",   "Calloway", "Novotná",   "Sørensen",
    "Fairbairn",  "Quintero",  "Lemaire", "Oyelaran",    "Brandt"};

const std::array<const char*, 24> kRoles = {"The Lighthouse Keeper",
                                            "Detective Inspector Vale",
                                            "Marguerite",
                                            "The Stranger",
                                            "Captain Osei",
                                            "Young Ada",
                                            "Dr. Halvorsen",
                                            "The Courier",
                                            "Mayor Pruitt",
                                            "Sister Agnes",
                                            "Tomasz",
                                            "The Cartographer",
                                            "Lou",
                                            "Frankie Moss",
                                            "Agent Corliss",
                                            "Grandmother",
                                            "The Conductor",
                                            "Rémy",
                                            "Juno",
                                            "Station Chief",
                                            "Mrs. Abernathy",
                                            "The Pilot",
                                            "Beatriz",
                                            "Himself"};

// The three tables from here on are fragments of one sentence that plot() joins. A lead opens it,
// so it starts with a capital and has no full stop.
const std::array<const char*, 14> kLeads = {"A retired lighthouse keeper",
                                            "Two estranged sisters",
                                            "A young cartographer",
                                            "A night-shift nurse",
                                            "An ambitious sous-chef",
                                            "A disgraced detective",
                                            "The last radio operator in a mountain town",
                                            "A stubborn orchard owner",
                                            "A teenage chess prodigy",
                                            "A travelling piano tuner",
                                            "A weary ferry captain",
                                            "Three old school friends",
                                            "A museum night guard",
                                            "An out-of-work stunt double"};

// Events and turns start with a lowercase verb and end without punctuation, since plot() puts "
// and " between them and the full stop after the turn. With 14 leads, 14 events and 12 turns there
// are 2352 possible sentences.
const std::array<const char*, 14> kEvents = {"finds a letter that was never meant to be sent",
                                             "inherits a house full of locked rooms",
                                             "witnesses a theft nobody else believes happened",
                                             "is offered one last job across the border",
                                             "picks up a signal coming from under the ice",
                                             "comes home for a funeral that turns into a wedding",
                                             "wins a contest nobody remembers entering",
                                             "agrees to guide a stranger across the salt flats",
                                             "wakes up on the wrong side of a closed border",
                                             "is handed the keys to a failing seaside hotel",
                                             "spots the same face in three old photographs",
                                             "takes a wrong turn into a town missing from every map",
                                             "borrows a car with something valuable in the boot",
                                             "is asked to forge a painting that already exists"};

const std::array<const char*, 12> kTurns = {"must decide how much of the truth to tell",
                                            "watches a quiet town begin to unravel",
                                            "ends up allied with an old rival",
                                            "brings a long-buried secret back to the surface",
                                            "learns that every favour has a price",
                                            "has until the end of the week to put things right",
                                            "has to choose between loyalty and ambition",
                                            "discovers that nobody is quite who they claim to be",
                                            "starts a race against a very patient enemy",
                                            "finds an unlikely family along the way",
                                            "is forced to face the night that changed everything",
                                            "begins to suspect the whole thing was planned"};

// Codas are whole sentences with their own full stop, because plot() adds nothing after them.
const std::array<const char*, 10> kCodas = {"A story about second chances.",
                                            "Shot on location along the coast.",
                                            "Based on an original story.",
                                            "A story about family and forgiveness.",
                                            "Funny, tender and a little strange.",
                                            "Told over one long, sleepless night.",
                                            "A story about ambition and its cost.",
                                            "With a score recorded by a full orchestra.",
                                            "A story about friendship against the odds.",
                                            "Nothing is what it seems."};

const std::array<const char*, 12> kTaglines = {"Some doors stay closed for a reason.",
                                               "Every map has an edge.",
                                               "The tide always comes back.",
                                               "One night. One chance.",
                                               "Trust no postcard.",
                                               "Home is a moving target.",
                                               "It started with a wrong number.",
                                               "Nobody leaves the island.",
                                               "The truth has a long memory.",
                                               "Hold on to the light.",
                                               "Small town. Big secret.",
                                               "Run the numbers. Then run."};

const std::array<const char*, 40> kEpisodeTitles = {"Pilot",
                                                    "The Long Way Round",
                                                    "Crossing Lines",
                                                    "Paper Trail",
                                                    "Homecoming",
                                                    "Low Tide",
                                                    "The Visitor",
                                                    "Loose Ends",
                                                    "Cold Open",
                                                    "Second Chances",
                                                    "Smoke and Mirrors",
                                                    "The Reckoning",
                                                    "Fault Lines",
                                                    "Open Water",
                                                    "Night Shift",
                                                    "Blind Spot",
                                                    "The Quiet Part",
                                                    "Salt and Iron",
                                                    "Under the Bridge",
                                                    "Old Debts",
                                                    "The Inventory",
                                                    "Signal Fire",
                                                    "Borrowed Time",
                                                    "The Hollow",
                                                    "Clean Slate",
                                                    "Last Orders",
                                                    "Deep Water",
                                                    "Half-Light",
                                                    "The Gathering",
                                                    "Ghost Ship",
                                                    "Best Laid Plans",
                                                    "Carry the Weight",
                                                    "The Narrows",
                                                    "Wildfire",
                                                    "Lantern Season",
                                                    "Thin Ice",
                                                    "Tell Me Everything",
                                                    "The Other Shore",
                                                    "Reunion",
                                                    "Full Circle"};

const std::array<const char*, 10> kCountries = {"United Kingdom", "France",  "Germany", "Spain",    "Ireland",
                                                "Canada",         "Belgium", "Denmark", "Portugal", "Italy"};

} // namespace

// Numbers 0 to 927 (32 * 29) give 928 different names; 928 is "Ada Castellano" again, like 0.
// Negative numbers count as 0, which also keeps the conversion to size_t from turning them into
// huge values.
QString personName(int person) {
    const auto n = size_t(qMax(0, person));
    // The first name repeats after 32 people, and n / 32 then shifts the last name. Person 0 is
    // "Ada Castellano"; person 32 is Ada again, but (1 + 224) % 29 = 22 makes her "Ada Novotná".
    // fromUtf8 is needed for the accented letters in both tables.
    return QString::fromUtf8(kFirstNames[n % kFirstNames.size()]) + QLatin1Char(' ') +
           QString::fromUtf8(kLastNames[(n / kFirstNames.size() + n * 7) % kLastNames.size()]);
}

// Takes the first draw of a new Dice, as tagline, episodeTitle and countryOf do. One seed passed
// to several of them therefore gives linked choices: the 24 roles and 12 taglines share a draw, so
// role 13, "Frankie Moss", comes with tagline 13 % 12 = 1, "Every map has an edge." Use different
// seeds where the texts should vary independently.
QString characterName(quint64 seed) {
    return QString::fromUtf8(Dice(seed).pick(kRoles));
}

// A single Dice serves the whole text, so its picks are successive draws and not the same draw
// reduced to several table sizes.
QString plot(quint64 seed) {
    Dice dice(seed);
    QString text = QString::fromUtf8(dice.pick(kLeads)) + QLatin1Char(' ') +
                   QString::fromUtf8(dice.pick(kEvents)) + QStringLiteral(" and ") +
                   QString::fromUtf8(dice.pick(kTurns)) + QLatin1Char('.');
    // below(100) gives 0 to 99, and 0 to 69 pass, so about seven plots in ten get a second
    // sentence. The coda is drawn only then; as it is the last draw, skipping it shifts no other
    // choice.
    if (dice.chance(70))
        text += QLatin1Char(' ') + QString::fromUtf8(dice.pick(kCodas));
    return text;
}

QString tagline(quint64 seed) {
    return QString::fromUtf8(Dice(seed).pick(kTaglines));
}

// Titles are drawn without regard to neighbouring episodes, so two different seeds can give the
// same one of the 40.
QString episodeTitle(quint64 seed) {
    return QString::fromUtf8(Dice(seed).pick(kEpisodeTitles));
}

// Shares its draw with episodeTitle for an equal seed: title 13, "Open Water", goes with country
// 13 % 10 = 3, "Spain".
QString countryOf(quint64 seed) {
    return QString::fromUtf8(Dice(seed).pick(kCountries));
}

// Works from the outside in: outer spaces, the tag in front, the tail, then spaces left at the
// edges. "┃UK┃ Low Tide (1998) [HD] 4K" loses "┃UK┃ " and then " (1998) [HD] 4K", leaving "Low
// Tide".
QString cleanTitle(const QString& listName) {
    // Anchored at the start, so a single tag goes: "FR - 4K-Low Tide" becomes "4K-Low Tide".
    // Country letters must be capitals. Both expressions are static and are thus built once, at
    // the first call.
    static const QRegularExpression tag(QStringLiteral("^(\u2503[A-Z]{2}\u2503 *|[A-Z]{2} - |4K-|NF - )"));
    // The repeated group takes years, bracketed notes and "4K" in whatever order they end the
    // name, while the same marks in mid-title stay. Each alternative starts with a space, so a
    // name that is just "4K" or "(1998)" is not emptied.
    static const QRegularExpression tail(QStringLiteral("( \\(\\d{4}\\)| \\[[^\\]]*\\]| 4K)+$"));
    // Trimming has to come first: a leading space would keep the tag from matching at "^", and a
    // trailing one would keep the tail from reaching "$".
    QString title = listName.trimmed();
    title.remove(tag);
    title.remove(tail);
    // A second trim is needed because the patterns can leave spaces behind, as "4K- Low Tide" does
    // once "4K-" is gone.
    return title.trimmed();
}

// Unlike cleanTitle, this looks anywhere in the name and takes the first match, so "Low Tide
// (1998) [HD]" gives 1998 and "Low Tide (1998) (2004)" does too. Exactly four digits must fill the
// parentheses: "(98)" and "(19980)" give no year.
std::optional<int> yearOf(const QString& listName) {
    static const QRegularExpression year(QStringLiteral("\\((\\d{4})\\)"));
    const QRegularExpressionMatch match = year.match(listName);
    if (!match.hasMatch())
        return std::nullopt;
    // Four matched digits convert without failing or overflowing. The range is not checked, so
    // "(0000)" is the year 0, which differs from having no year.
    return match.captured(1).toInt();
}

} // namespace DemoText
