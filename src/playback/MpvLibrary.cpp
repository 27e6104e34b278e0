#include "MpvLibrary.h"

#include "core/AppError.h"

#include <QLibrary>
#include <mutex>

namespace Mpv {
namespace {

struct Loaded {
    Api api;
    QString failure; // empty once every function is resolved
};

Loaded load() {
    Loaded loaded;
    // Never unloaded: players, render contexts and the engine's own threads live on the library.
    static QLibrary* const library = new QLibrary(QString::fromUtf8(libraryName()));
    // Every symbol bound now (a missing one is an error here, not a crash later); its symbols stay out
    // of the process's global scope.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        loaded.failure = QStringLiteral("libmpv could not be loaded: %1").arg(library->errorString());
        return loaded;
    }
    const auto resolve = [&](auto& function, const char* symbol) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library->resolve(symbol));
        if (!function && loaded.failure.isEmpty())
            loaded.failure = QStringLiteral("libmpv (%1) lacks %2")
                                 .arg(QString::fromUtf8(libraryName()), QString::fromLatin1(symbol));
    };
#define VANTORA_MPV_RESOLVE(name) resolve(loaded.api.name, "mpv_" #name);
    VANTORA_MPV_FUNCTIONS(VANTORA_MPV_RESOLVE)
#undef VANTORA_MPV_RESOLVE
    return loaded;
}

} // namespace

const Api& api() {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.failure.isEmpty())
        throw AppError(loaded.failure);
    return loaded.api;
}

// Set by the build (see the top CMakeLists.txt).
const char* libraryName() {
    return VANTORA_MPV_LIBRARY;
}

} // namespace Mpv
