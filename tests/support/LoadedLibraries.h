#pragma once

#include <cstring>
#include <link.h>

// Whether a shared library whose file name begins with `prefix` (e.g. "libmpv.so") is mapped into this
// process.
inline bool isLibraryLoaded(const char* prefix) {
    struct Search {
        const char* prefix;
        bool found;
    } search{prefix, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* search = static_cast<Search*>(data);
            const char* slash = std::strrchr(info->dlpi_name, '/');
            const char* name = slash ? slash + 1 : info->dlpi_name;
            search->found = std::strncmp(name, search->prefix, std::strlen(search->prefix)) == 0;
            return search->found ? 1 : 0;
        },
        &search);
    return search.found;
}
