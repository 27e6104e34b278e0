// Linked into every program of the checked build (VANTORA_SANITIZE) only.
//
// At exit the GL driver (Mesa's libGLX_mesa and its DRI driver) is unloaded while its own globals still
// hold blocks it allocated; the leak checker then reports them from an "<unknown module>" that no
// suppression can name. Here libraries are never unloaded, so what they hold stays reachable and only
// leaks of the program itself are reported. The program's definition takes the place of the C
// library's for every library loaded (it is exported with --export-dynamic-symbol).
extern "C" int dlclose(void*) {
    return 0;
}
