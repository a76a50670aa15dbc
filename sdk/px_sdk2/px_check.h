// Precondition reports of the framework.
//
// In builds with checks enabled (PX_CHECKS=1) a broken precondition is
// reported with a fixed text and the operation then proceeds exactly as it
// does without checks. Reports go to px_report, which writes one line
// "<source>: <text>" to standard error, where a host or a test can capture it.
#pragma once

namespace px {

void px_report(const char* source, const char* text);

}  // namespace px

#if PX_CHECKS
#define PX_CHECK(source, condition, text)  \
    do {                                   \
        if (!(condition)) {                \
            ::px::px_report(source, text); \
        }                                  \
    } while (false)
#else
#define PX_CHECK(source, condition, text) \
    do {                                  \
    } while (false)
#endif
