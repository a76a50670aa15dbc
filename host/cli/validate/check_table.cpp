/*
 * Defines the validation checks as one constant table and hands it out as a read-only span. Each
 * row ties a name and a description to a scope and to the function that does the work. Nothing is
 * run here: whoever walks the span calls a row's function with a Context and a Result, and the
 * function reports through that Result. The rows go from the registry through records, pins,
 * instance lifetime, processing, events and real-time rules to the GUI side.
 */
#include <array>

#include "validate/checks.h"

namespace pxcli::validate {
namespace {

// Short names for the two scopes keep the rows below readable. The scope also tells what a
// function may rely on, since the context's module pointer is null for a plug-in check.
constexpr auto kPlugin = Scope::kPlugin;
constexpr auto kModule = Scope::kModule;

// The order of the rows is the order in which the checks run. The array's size is deduced, so a
// new row needs no count changed, but each row must be spelled Check{...} because deduction needs
// typed elements. A function must take a Context and a Result by reference and return nothing, or
// its address does not fit the row. Descriptions split over several literals are joined without a
// separator, so each piece but the last ends in its own space. Severity has no field here: wording
// such as "a warning only" informs the reader, while the outcome is set by the function.
constexpr std::array kChecks{
    Check{"registry-dense", kPlugin,
          "rows answer from index 0 up to the first 0, nothing past it or below 0; names and ids "
          "set, ids unique",
          &checkRegistryDense},
    Check{"registry-stable", kPlugin,
          "every read of the registry gives the same rows, before and after modules are made",
          &checkRegistryStable},
    Check{"audio-record", kModule,
          "the audio-side record has the magic, version 1, zero reserved words, its entries and "
          "the host pointer echoed",
          &checkAudioRecord},
    Check{"gui-record", kModule,
          "the GUI-side record has the magic, version 1, zero reserved words, its entry and the "
          "host pointer echoed",
          &checkGuiRecord},
    Check{"unsupported-kinds", kModule, "makeModule answers null for kinds other than 1 and 2",
          &checkUnsupportedKinds},
    Check{"pins-dense", kModule,
          "descriptions answer from index 0 up to the first 0, nothing past it or below 0",
          &checkPinsDense},
    Check{"pins-well-formed", kModule,
          "each description has a name, a known direction and type, zero reserved word, "
          "choices for enums and a default text of the pin's type",
          &checkPinsWellFormed},
    Check{"pins-patch-store-rule", kModule,
          "a pin with IO_PATCH_STORE also has IO_PRIVATE, is an output, or has "
          "IO_UI_COMMUNICATION",
          &checkPinsPatchStoreRule},
    Check{"pins-stable", kModule, "two instances and two readings describe the same pins",
          &checkPinsStable},
    Check{"make-close-repeatedly", kModule,
          "both sides made, opened or initialised and closed many times; every make matched by "
          "a close that answers 1",
          &checkMakeCloseRepeatedly},
    Check{"open-asks-pin-count", kModule,
          "opening asks the host for the pin count, as the base class's open() does to bind "
          "the pins",
          &checkOpenAsksPinCount},
    Check{"many-instances", kModule,
          "many instances live at once, processed in turn and closed in random order",
          &checkManyInstances},
    Check{"unknown-requests", kModule,
          "request codes without a meaning answer 0 on both sides and change nothing",
          &checkUnknownRequests},
    Check{"process-separate-buffers", kModule,
          "random rates, block sizes, stretches and values with separate buffers: nothing "
          "written outside the stretch, guards intact, no host finding",
          &checkProcessSeparateBuffers},
    Check{"process-in-place", kModule, "the same with each output sharing an input's buffer",
          &checkProcessInPlace},
    Check{"reads-inside-stretch", kModule,
          "output samples of a stretch come from input samples of that stretch: with NaN "
          "around it they stay as without",
          &checkReadsInsideStretch},
    Check{"output-states", kModule,
          "after open and the first block every audio output has a stream state, sent before "
          "the module first asks to sleep",
          &checkOutputStates},
    Check{"finite-output", kModule,
          "finite inputs in [-1, 1] with default values give finite outputs (a warning only)",
          &checkFiniteOutput},
    Check{"sleep-when-constant", kModule,
          "with every input and output constant the module asks to sleep within four blocks (a "
          "warning; a failure with --strict)",
          &checkSleepWhenConstant},
    Check{"wake-on-state-change", kModule,
          "a sleeping module processes again after its inputs start running and stays awake "
          "while they run",
          &checkWakeOnStateChange},
    Check{"events-on-time", kModule,
          "state changes at random sample times; every event delivered at its time stamp, none "
          "posted for the past",
          &checkEventsOnTime},
    Check{"realtime-allocation", kModule,
          "no malloc, calloc, realloc, free, operator new or delete while processing, taking "
          "events and answering requests between blocks (open and close may)",
          &checkRealtimeAllocation},
    Check{"realtime-locks", kModule,
          "no lock, wait or sleep (mutexes, critical sections, semaphores) while processing, "
          "taking events and answering requests between blocks",
          &checkRealtimeLocks},
    Check{"realtime-io", kModule,
          "no file or console I/O (printing included) while processing, taking events and "
          "answering requests between blocks",
          &checkRealtimeIo},
    Check{"gui-initialise-close", kModule,
          "the GUI side initialised with either flag and closed, answering 1",
          &checkGuiInitialiseClose},
    Check{"gui-random-values", kModule,
          "the GUI side notified of random values and texts (empty, very long, not UTF-8) and "
          "idled on a jumping clock",
          &checkGuiRandomValues},
};

}  // namespace

// The span refers to the table itself and copies no rows. The table has static storage, so the
// span and the names and descriptions reached through it stay valid for the whole run. The
// elements are const, so callers can filter or search the rows but not change them.
std::span<const Check> checkTable() { return kChecks; }

}  // namespace pxcli::validate
