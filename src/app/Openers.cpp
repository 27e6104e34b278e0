#include "ui/Openers.h"

#include "ui/AppControl.h"

#include <QtDebug>

namespace Openers {

Table& table() {
    static Table openers{
        [](const Channel& item, std::optional<qint64>, bool) { qInfo().noquote() << "Open player:" << item.name; },
        [](const Channel&) { Toaster::instance().show(QStringLiteral("Series pages are not available yet")); },
        [] { Toaster::instance().show(QStringLiteral("The account page is not available yet")); },
    };
    return openers;
}

} // namespace Openers
