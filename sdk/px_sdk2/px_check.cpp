/*
 * Prints one report line to standard error and flushes it before returning.
 */
#include "px_check.h"

#include <cstdio>

namespace px {

void px_report(const char* source, const char* text) {
    std::fprintf(stderr, "%s: %s\n", source, text);
    std::fflush(stderr);
}

}  // namespace px
