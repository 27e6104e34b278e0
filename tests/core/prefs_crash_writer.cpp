// Writes ever-changing large values into a preferences store until it is killed. The store test kills
// it mid-write and checks that the store holds one whole value, never a mix of two.
#include "core/PrefsHelper.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 64;
    auto store = PrefsStore::open(QString::fromLocal8Bit(argv[1]));
    for (int round = 0;; ++round) {
        const char fill = char('a' + round % 26);
        QCoro::waitFor(store->setString(QStringLiteral("big"), QString(2 * 1024 * 1024, QLatin1Char(fill))));
        QCoro::waitFor(store->setInt(QStringLiteral("round"), round));
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
}
