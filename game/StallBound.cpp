/*
 * Turns the environment variable's text into a stall bound, falling back to the configured one.
 */
#include "StallBound.h"

#include <cerrno>
#include <cstdlib>

#include "GameConfig.h"

Uint32 StallBound::parse(const char* value) {
    if (!value || !*value)
        return config::run::longestPlayedGap;
    char* end = nullptr;
    errno = 0;
    const long long ms = std::strtoll(value, &end, 10);
    // Trailing text refuses the whole value, as in "500ms"; errno catches overflow of long long.
    if (*end != '\0' || errno != 0 || ms < 0 || ms > 0xFFFFFFFFLL)
        return config::run::longestPlayedGap;
    return static_cast<Uint32>(ms);
}

Uint32 StallBound::fromEnvironment() {
    static const Uint32 bound = parse(std::getenv(variable));
    return bound;
}
