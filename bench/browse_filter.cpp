// How long a search keystroke and a category choice take on the large movie catalogue (120,000 items):
// the filter pass plus the grid model's reset, as the browsing screen does them.
//   bench_browse_filter [--runs N]
#include "CatalogueGenerator.h"
#include "screens/browse/CatalogueFilter.h"
#include "screens/browse/ChannelGridModel.h"
#include "services/CatalogueDecoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Takes the samples by value, so sorting leaves the caller's order alone. With an even count it
// gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int runs = 5;
    // Stopping one short of the end means that a value follows the option. Text that is not a
    // number reads as 0 and becomes one run.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));

    const QByteArray body = generateCatalogueJson(CatalogueShape::Movies, kLargeCatalogueCounts.movies);
    const CatalogueRef movies = decodeCatalogue(CatalogueKind::Movie, body);
    std::printf("Browse filter benchmark: %lld movies\n", (long long)movies->size());

    // Category values in first-appearance order, as the panel lists them.
    std::vector<QString> categories;
    // Stops at eight distinct categories; movies without a category are passed over.
    for (qsizetype i = 0; i < movies->size() && categories.size() < 8; ++i) {
        const auto c = movies->categoryId(i);
        if (c && std::find(categories.begin(), categories.end(), *c) == categories.end())
            categories.push_back(*c);
    }

    ChannelGridModel grid;
    grid.setCatalogue(movies);
    CatalogueFilter filter(movies);
    QElapsedTimer timer;
    std::vector<double> typing, deleting, choosing;
    const QString word = QStringLiteral("the night");
    for (int run = 0; run < runs; ++run) {
        // Back to the full list outside the timer, so the first letter is timed from the same
        // state in each run.
        filter.reset();
        grid.setRows(filter.apply(QString(), std::nullopt));
        // Nine samples a run, from "t" to "the night"; each covers the filter pass and the model's
        // reset.
        for (int n = 1; n <= word.size(); ++n) { // typing, one letter at a time
            timer.start();
            grid.setRows(filter.apply(word.left(n), std::nullopt));
            typing.push_back(timer.nsecsElapsed() / 1e6);
        }
        // Nine samples again, from "the nigh" down to the empty text, which brings the full list
        // back.
        for (int n = word.size() - 1; n >= 0; --n) { // deleting back to nothing
            timer.start();
            grid.setRows(filter.apply(word.left(n), std::nullopt));
            deleting.push_back(timer.nsecsElapsed() / 1e6);
        }
        // The text is empty by now, so these samples time the category alone.
        for (const QString& category : categories) {
            timer.start();
            grid.setRows(filter.apply(QString(), category));
            choosing.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::printf("  typing a letter      median %6.2f ms  max %6.2f ms  (%zu keystrokes)\n", median(typing),
                *std::max_element(typing.begin(), typing.end()), typing.size());
    std::printf("  deleting a letter    median %6.2f ms  max %6.2f ms\n", median(deleting),
                *std::max_element(deleting.begin(), deleting.end()));
    std::printf("  choosing a category  median %6.2f ms  max %6.2f ms\n", median(choosing),
                *std::max_element(choosing.begin(), choosing.end()));
    // The goal is judged on typing and deleting together, 90 samples with five runs; category
    // choices are left out.
    std::vector<double> all = typing;
    all.insert(all.end(), deleting.begin(), deleting.end());
    std::printf("Goal: a keystroke at most 5 ms median: %.2f ms, %s\n", median(all),
                median(all) <= 5 ? "met" : "NOT met");
    return 0;
}
