// The C library's dynamic loading for the page: there are no shared
// libraries to load (emscripten's own dlopen aborts the page without its
// linking support), so each load fails as one of a missing library does.
// dlerror stays the C library's.
#include <dlfcn.h>

extern "C" {

void* dlopen(const char*, int) {
    return nullptr;
}

void* dlsym(void*, const char*) {
    return nullptr;
}

int dlclose(void*) {
    return -1;
}

} // extern "C"
