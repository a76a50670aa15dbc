/*
 * Gives outcomes their report names and folds the outcomes of one check into its result.
 */
#include "validate/check.h"

namespace pxcli::validate {

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::kSuccess:
        return "success";
    case Outcome::kSkipped:
        return "skipped";
    case Outcome::kWarning:
        return "warning";
    case Outcome::kFailed:
        return "failed";
    case Outcome::kCrashed:
        return "crashed";
    }
    // Reached only for a value outside the enumeration. Without a default label, compilers can
    // warn when an enumerator has no case.
    return "unknown";
}

void Result::add(Outcome outcome, const std::string& note) {
    // Relies on the enumerators standing in order of severity. A warning after a failure leaves
    // the result failed, but its note is still kept.
    if (outcome > m_outcome) {
        m_outcome = outcome;
    }
    m_notes.push_back(note);
}

}  // namespace pxcli::validate
