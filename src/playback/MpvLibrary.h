#pragma once

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

// libmpv, loaded into the process when the first player is made and kept until it ends: the library and
// the codecs, filters and outputs it brings cost every launch memory and time, and most launches only
// browse. Each function the app calls is listed once here, typed by libmpv's own header.
#define VANTORA_MPV_FUNCTIONS(X)                                                                             \
    X(client_api_version)                                                                                    \
    X(error_string)                                                                                          \
    X(free)                                                                                                  \
    X(create)                                                                                                \
    X(initialize)                                                                                            \
    X(terminate_destroy)                                                                                     \
    X(set_option_string)                                                                                     \
    X(request_log_messages)                                                                                  \
    X(observe_property)                                                                                      \
    X(set_wakeup_callback)                                                                                   \
    X(wait_event)                                                                                            \
    X(command_async)                                                                                         \
    X(command_ret)                                                                                           \
    X(free_node_contents)                                                                                    \
    X(get_property_string)                                                                                   \
    X(set_property_string)                                                                                   \
    X(set_property_async)                                                                                    \
    X(render_context_create)                                                                                 \
    X(render_context_set_update_callback)                                                                    \
    X(render_context_get_info)                                                                               \
    X(render_context_render)                                                                                 \
    X(render_context_free)

namespace Mpv {

// mpv_NAME is called as Mpv::api().NAME(...).
struct Api {
#define VANTORA_MPV_MEMBER(name) decltype(&::mpv_##name) name = nullptr;
    VANTORA_MPV_FUNCTIONS(VANTORA_MPV_MEMBER)
#undef VANTORA_MPV_MEMBER
};

// Loads the library on the first call, from any thread, once for the process. Throws AppError naming
// the library or the function that is missing; later calls throw the same.
const Api& api();

// The library's file name as the build found it, e.g. "libmpv.so.2".
const char* libraryName();

} // namespace Mpv
