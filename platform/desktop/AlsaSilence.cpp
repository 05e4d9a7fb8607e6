/*
 * Swaps ALSA's error handler for an empty one, then puts the default back before letting the
 * library go.
 */
#include "AlsaSilence.h"

#include <dlfcn.h>

namespace {
void quiet(const char*, int, const char*, int, const char*, ...) {}
} // namespace

AlsaSilence::AlsaSilence() {
    library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    setHandler = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (setHandler)
        setHandler(quiet);
}

AlsaSilence::~AlsaSilence() {
    // Null gives ALSA its own handler back.
    if (setHandler)
        setHandler(nullptr);
    // Closed last, since the reset above still calls into it.
    if (library)
        dlclose(library);
}
