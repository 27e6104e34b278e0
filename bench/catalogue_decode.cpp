// How long decodeCatalogue takes on a large portal (50,000 live channels, 120,000 movies, 25,000 series,
// about 72 MB of JSON) and how much memory the decoded catalogues hold. Prints figures; asserts nothing.
//
//   bench_catalogue_decode [--runs N] [--warmup N] [--scale F] [--seed S] [--no-reference]
//
// --scale shrinks or grows all three lists (0.05 gives a catalogue small enough for callgrind);
// --no-reference skips the bare simdjson and QJsonDocument timings. To profile the decoder alone:
//   perf record --call-graph dwarf bench_catalogue_decode --no-reference --runs 3
//   valgrind --tool=callgrind --toggle-collect='decodeCatalogue*'
//       bench_catalogue_decode --scale 0.05 --runs 1 --warmup 0 --no-reference
// (callgrind counts instructions only; the page faults on fresh parser buffers show up only in perf.)
#include "CatalogueGenerator.h"
#include "core/Catalogue.h"
#include "core/CatalogueEntry.h"
#include "services/CatalogueDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef VANTORA_BENCH_BUILD_TYPE
// Used when the build does not pass its type in; it appears only in the heading of the report.
#define VANTORA_BENCH_BUILD_TYPE "unknown"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is not moved by changes to the system time, and the double keeps fractions of a
// millisecond.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The warm-up runs come on top of the measured ones: the defaults decode 17 times and drop the
// first two results.
struct Options {
    int runs = 15;
    int warmup = 2;
    double scale = 1.0;
    quint32 seed = 1;
    bool reference = true;
};

// Exits with 2, which keeps a wrong command line apart from the 1 given for a body that fails to
// parse or decodes to the wrong size.
[[noreturn]] void usage() {
    std::fputs(
        "usage: bench_catalogue_decode [--runs N] [--warmup N] [--scale F] [--seed S] [--no-reference]\n",
        stderr);
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the value, so the loop's own step then goes past it: in "--runs 3" the
        // option is at 1, the value at 2, and the next turn starts at 3. An option at the end
        // without its value ends in usage().
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (arg == "--runs")
            options.runs = std::atoi(value());
        else if (arg == "--warmup")
            options.warmup = std::atoi(value());
        else if (arg == "--scale")
            options.scale = std::atof(value());
        else if (arg == "--seed")
            options.seed = quint32(std::strtoul(value(), nullptr, 10));
        else if (arg == "--no-reference")
            options.reference = false;
        else
            usage();
    }
    // atoi and atof give 0 for text that is not a number, so "--runs x" and "--scale x" end here,
    // while "--warmup x" passes as 0. The lower limit on runs also guarantees spreadOf a sample to
    // work on.
    if (options.runs < 1 || options.warmup < 0 || options.scale <= 0)
        usage();
    return options;
}

// ---- Figures ------------------------------------------------------------------------------------------

struct Spread {
    double min = 0, median = 0, max = 0;
};

// Needs at least one sample, as it reads the first and last element. An even count averages the
// two middle values: 1, 2, 3, 4 gives 2.5, while 1, 2, 9 gives 2.
Spread spreadOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return {samples.front(), median, samples.back()};
}

void printSpread(const char* label, const Spread& s) {
    std::printf("  %-34s %9.1f %9.1f %9.1f\n", label, s.min, s.median, s.max);
}

// Decimal megabytes of 1,000,000 bytes; the MiB figure in the totals line is worked out separately
// with 1024 * 1024.
double megabytes(double bytes) {
    return bytes / 1e6;
}

// Resident set size, from /proc/self/statm (its second field counts pages).
long long residentBytes() {
    // The first field is read just to reach the second. Both start at 0, so an unreadable file
    // gives 0. With pages of 4096 bytes, 1000 resident pages are 4,096,000 bytes.
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Bytes handed out by malloc and not yet freed, in the heap and in separately mapped blocks.
long long heapInUseBytes() {
    // mallinfo2 has size_t fields, where the older mallinfo has int fields that wrap on large
    // heaps. Large blocks are mapped on their own and counted in hblkhd, so both fields are
    // needed.
    const struct mallinfo2 info = mallinfo2();
    return (long long)(info.uordblks + info.hblkhd);
}

// ---- The lists ----------------------------------------------------------------------------------------

struct List {
    // The shape steers the JSON generator and the kind steers the decoder, so the two must agree
    // within a list. The body stays empty until main has generated it from the count.
    const char* label;
    CatalogueShape shape;
    CatalogueKind kind;
    int count;
    QByteArray body;
};

CatalogueRef decode(CatalogueDecoder& decoder, const List& list) {
    return decoder.decode(list.kind, list.body);
}

// simdjson alone, as decodeCatalogue calls it (unpadded input, so it is copied); a new parser per list
// unless one is passed in. Returns the element count so the parse cannot be optimised away.
size_t parseOnly(const List& list, simdjson::dom::parser* reused) {
    simdjson::dom::parser fresh;
    simdjson::dom::parser& parser = reused ? *reused : fresh;
    simdjson::dom::array array;
    // get() returns an error code, zero on success, so this branch is the failure path. It covers
    // both a parse error and a document whose root is not an array.
    if (parser.parse(list.body.constData(), size_t(list.body.size()), true).get_array().get(array)) {
        std::fprintf(stderr, "simdjson rejected the %s body\n", catalogueShapeName(list.shape));
        std::exit(1);
    }
    return array.size();
}

// simdjson plus the per-element field reading of the app, without building a Catalogue.
size_t parseAndReadEntries(const List& list) {
    simdjson::dom::parser parser;
    simdjson::dom::array array;
    if (parser.parse(list.body.constData(), size_t(list.body.size()), true).get_array().get(array)) {
        std::fprintf(stderr, "simdjson rejected the %s body\n", catalogueShapeName(list.shape));
        std::exit(1);
    }
    // One entry and one scratch string serve the whole list, so the loop does not construct a new
    // pair for each element.
    CatalogueEntry entry;
    std::string scratch;
    size_t checksum = 0;
    for (const simdjson::dom::element element : array) {
        readCatalogueEntry(list.kind, element, entry, scratch);
        // The sum depends on fields that were read, which keeps the compiler from dropping the
        // reading as unused work.
        checksum += entry.name.size() + size_t(entry.streamId);
    }
    return checksum;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    // Rounds to the nearest whole item, but never below one: 25,000 at 0.05 gives 1250, and at
    // 0.00001 it gives 1 instead of 0. The per-item figures divide by these counts.
    const auto scaled = [&](int count) { return std::max(1, int(count * options.scale + 0.5)); };

    std::array<List, 3> lists = {{
        {"live", CatalogueShape::Live, CatalogueKind::Live, scaled(kLargeCatalogueCounts.live), {}},
        {"movies", CatalogueShape::Movies, CatalogueKind::Movie, scaled(kLargeCatalogueCounts.movies), {}},
        {"series", CatalogueShape::Series, CatalogueKind::Series, scaled(kLargeCatalogueCounts.series), {}},
    }};
    long long totalBytes = 0, totalItems = 0;
    for (List& list : lists) {
        list.body = generateCatalogueJson(list.shape, list.count, options.seed);
        // Gives back the spare capacity left from building the text, so it does not count in the
        // memory baseline taken below.
        list.body.squeeze();
        totalBytes += list.body.size();
        totalItems += list.count;
    }

    std::printf("Catalogue decode benchmark (build %s, simdjson %d.%d.%d, kernel %s)\n",
                VANTORA_BENCH_BUILD_TYPE, int(simdjson::SIMDJSON_VERSION_MAJOR),
                int(simdjson::SIMDJSON_VERSION_MINOR), int(simdjson::SIMDJSON_VERSION_REVISION),
                simdjson::get_active_implementation()->name().c_str());
    std::printf("JSON bodies (seed %u):\n", options.seed);
    for (const List& list : lists)
        std::printf("  %-7s %8d items  %9.2f MB  %6.0f B/item\n", list.label, list.count,
                    megabytes(double(list.body.size())), double(list.body.size()) / list.count);
    std::printf("  %-7s %8lld items  %9.2f MB  (%.2f MiB)\n", "total", totalItems,
                megabytes(double(totalBytes)), double(totalBytes) / (1024.0 * 1024.0));

    // ---- First decode in this process, holding the results, for the memory figures. ----
    malloc_trim(0);
    // The baseline is taken with the JSON bodies already in memory, so the growth figures show
    // what decoding adds and not the input.
    const long long residentBefore = residentBytes();
    const long long heapBefore = heapInUseBytes();
    std::array<CatalogueRef, 3> held;
    std::array<double, 3> coldMs{};
    // One decoder for the three lists, as a sign-in uses it, released before memory is measured.
    auto coldDecoder = std::make_unique<CatalogueDecoder>();
    for (size_t i = 0; i < lists.size(); ++i) {
        // Generating the JSON is long done, so the timer covers the decode alone. The result goes
        // into `held`, which keeps the catalogue alive until the memory has been read.
        const auto start = Clock::now();
        held[i] = decode(*coldDecoder, lists[i]);
        coldMs[i] = millisecondsSince(start);
        // A catalogue that lacks items would make both the times and the bytes per item look
        // better than they are, so a wrong count ends the benchmark.
        if (held[i]->size() != lists[i].count) {
            std::fprintf(stderr, "the %s catalogue has %lld items, expected %d\n", lists[i].label,
                         (long long)held[i]->size(), lists[i].count);
            return 1;
        }
    }
    coldDecoder.reset();
    const long long residentHeld = residentBytes();
    const long long heapHeld = heapInUseBytes();
    // Memory is read before and after the trim: the difference is what malloc had kept from freed
    // blocks, such as the parse buffers, without returning it to the system.
    const auto trimStart = Clock::now();
    malloc_trim(0);
    const double trimMs = millisecondsSince(trimStart);
    const long long residentTrimmed = residentBytes();

    std::printf(
        "\nFirst decode in a fresh process (ms): live %.1f, movies %.1f, series %.1f, all three %.1f\n",
        coldMs[0], coldMs[1], coldMs[2], coldMs[0] + coldMs[1] + coldMs[2]);

    std::printf("\nMemory while the three catalogues are held (parse buffers released):\n");
    size_t catalogueBytes = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        const size_t bytes = held[i]->memoryBytes();
        catalogueBytes += bytes;
        std::printf("  Catalogue::memoryBytes %-7s %9.2f MB  %6.1f B/item\n", lists[i].label,
                    megabytes(double(bytes)), double(bytes) / lists[i].count);
    }
    const double perItem = double(catalogueBytes) / double(totalItems);
    std::printf("  Catalogue::memoryBytes %-7s %9.2f MB  %6.1f B/item\n", "total",
                megabytes(double(catalogueBytes)), perItem);
    // Growth is spread over the items of all three lists. At scale 1 these are 195,000, so a
    // growth of 39 MB comes to 200 bytes an item.
    const double heapPerItem = double(heapHeld - heapBefore) / double(totalItems);
    const double residentPerItem = double(residentHeld - residentBefore) / double(totalItems);
    const double trimmedPerItem = double(residentTrimmed - residentBefore) / double(totalItems);
    std::printf("  malloc heap in use growth        %9.2f MB  %6.1f B/item (mallinfo2)\n",
                megabytes(double(heapHeld - heapBefore)), heapPerItem);
    std::printf("  RSS growth                       %9.2f MB  %6.1f B/item (/proc/self/statm)\n",
                megabytes(double(residentHeld - residentBefore)), residentPerItem);
    std::printf("  RSS growth after malloc_trim(0)  %9.2f MB  %6.1f B/item (the trim took %.1f ms)\n",
                megabytes(double(residentTrimmed - residentBefore)), trimmedPerItem, trimMs);
    // Lets go of the first catalogues, so the warm runs do not carry a second full set in memory.
    for (CatalogueRef& catalogue : held)
        catalogue.reset();

    // ---- Warm timings: one decoder kept across runs, its parser buffers warm. ----
    CatalogueDecoder warmDecoder;
    std::vector<double> allMs, listMs[3];
    // The results live inside the loop body, so the catalogues of one run are freed at its end,
    // after the timers have been read.
    for (int run = 0; run < options.warmup + options.runs; ++run) {
        std::array<CatalogueRef, 3> results;
        std::array<double, 3> ms{};
        for (size_t i = 0; i < lists.size(); ++i) {
            const auto start = Clock::now();
            results[i] = decode(warmDecoder, lists[i]);
            ms[i] = millisecondsSince(start);
        }
        if (run < options.warmup)
            continue;
        // The three times are added up per run before the median is taken, so "all three" need not
        // equal the sum of the three medians printed under it.
        allMs.push_back(ms[0] + ms[1] + ms[2]);
        for (size_t i = 0; i < lists.size(); ++i)
            listMs[i].push_back(ms[i]);
    }
    const Spread all = spreadOf(allMs);
    std::printf("\ndecodeCatalogue, %d warm-up + %d measured runs (ms)  %9s %9s %9s\n", options.warmup,
                options.runs, "min", "median", "max");
    printSpread("all three", all);
    for (size_t i = 0; i < lists.size(); ++i)
        printSpread(lists[i].label, spreadOf(listMs[i]));
    // Bytes per second use the JSON size, not the size of the decoded catalogues. For 72 MB in 90
    // ms this prints 800 MB/s, and for 195,000 items 462 ns each.
    std::printf("  throughput at the median: %.0f MB/s, %.0f ns/item\n",
                megabytes(double(totalBytes)) / (all.median / 1e3), all.median * 1e6 / double(totalItems));

    if (options.reference) {
        std::printf("\nReference, the three bodies together (ms)          %9s %9s %9s\n", "min", "median",
                    "max");
        // Collects something from each parse and is tested at the end, so the parsing cannot be
        // removed as unused.
        size_t sink = 0;
        std::vector<double> fresh, reused, reading;
        // Lives outside the loop, so its buffers are there from the first pass on. Comparing it
        // with the new-parser figure shows what allocating those buffers costs.
        simdjson::dom::parser sharedParser;
        for (int run = 0; run < options.warmup + options.runs; ++run) {
            // The three variants take turns within a run, so a slow change in the machine's speed
            // touches them all and not just one.
            auto start = Clock::now();
            for (const List& list : lists)
                sink += parseOnly(list, nullptr);
            const double freshMs = millisecondsSince(start);
            start = Clock::now();
            for (const List& list : lists)
                sink += parseOnly(list, &sharedParser);
            const double reusedMs = millisecondsSince(start);
            start = Clock::now();
            for (const List& list : lists)
                sink += parseAndReadEntries(list);
            const double readingMs = millisecondsSince(start);
            if (run < options.warmup)
                continue;
            fresh.push_back(freshMs);
            reused.push_back(reusedMs);
            reading.push_back(readingMs);
        }
        printSpread("simdjson dom parse, new parser", spreadOf(fresh));
        printSpread("simdjson dom parse, reused parser", spreadOf(reused));
        printSpread("new parser + readCatalogueEntry", spreadOf(reading));

        std::printf("  QJsonDocument::fromJson, 1 run:");
        double qtTotal = 0;
        for (const List& list : lists) {
            // The time is taken before the document goes out of scope, so freeing it is not
            // counted. There is one run without warm-up, so this figure is rougher than the
            // medians above it.
            const auto start = Clock::now();
            const QJsonDocument document = QJsonDocument::fromJson(list.body);
            const double ms = millisecondsSince(start);
            qtTotal += ms;
            sink += size_t(document.array().size());
            std::printf(" %s %.0f,", list.label, ms);
        }
        std::printf(" all three %.0f\n", qtTotal);
        if (sink == 0)
            std::printf("(nothing parsed)\n");
    }

    // Memory is judged twice, by the catalogues' own count and by the RSS growth before the trim.
    // A missed goal is only printed: the exit code stays 0.
    std::printf("\nGoals: median for all three <= 100 ms: %.1f ms, %s; <= 350 B/item: memoryBytes %.1f, %s; "
                "RSS growth %.1f, %s\n",
                all.median, all.median <= 100 ? "met" : "NOT met", perItem,
                perItem <= 350 ? "met" : "NOT met", residentPerItem,
                residentPerItem <= 350 ? "met" : "NOT met");
    return 0;
}
