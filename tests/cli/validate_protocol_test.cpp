// pxhost validate on the protocol_faults fixture: each faulty module fails the one check of
// its fault, with a note naming the pin; the generator (constant input, moving output)
// passes even --strict.
#include <gtest/gtest.h>

#include "validate_results.h"

namespace {

using pxtest::Json;

struct Fault {
    const char* module;
    const char* check;
    const char* note;  // a part of one of the check's notes
};

TEST(PxhostValidateProtocol, EachFaultFailsItsCheckNamingThePin) {
    const Fault faults[] = {
        {"pf_silent_sleeper", "output-states",
         "pin 1 \"Out\": the module sleeps without having sent its stream state"},
        {"pf_silent_tremolo", "output-states",
         "pin 1 \"Out\": no stream state sent after open and the first block"},
        {"pf_empty_name", "pins-well-formed", "pin 2 \"\" has an empty name"},
        {"pf_default_not_a_choice", "pins-well-formed",
         "pin 2 \"Mode\" has default \"2\", which is none of its choices \"Off=0,On=1\""},
        {"pf_default_not_a_number", "pins-well-formed",
         "pin 0 \"In\" has default text \"loud\", which is no value of its type"},
        {"pf_unknown_flag", "pins-well-formed", "pin 2 \"Mode\" has unknown flag bits 0x20"},
        {"pf_choices_without_values", "pins-well-formed",
         "pin 2 \"Mode\" is an enum without a list of label=value choices"},
        {"pf_reads_ahead", "reads-inside-stretch",
         "depends on input samples outside the stretch ["},
    };
    pxtest::ScratchFolder folder;
    const auto ran = pxtest::validateJson({pxtest::fixturePlugin("protocol_faults")}, folder);
    EXPECT_EQ(ran.status, 1) << ran.report;
    const Json plugin = pxtest::pluginOf(ran.doc, "protocol_faults.so");
    for (const Fault& fault : faults) {
        EXPECT_EQ(pxtest::outcomeOf(plugin, fault.module, fault.check), "failed")
            << fault.module << " " << fault.check;
        EXPECT_TRUE(pxtest::notesMention(plugin, fault.module, fault.check, fault.note))
            << fault.module << ": " << fault.note << "\n"
            << pxtest::checkOf(plugin, fault.module, fault.check).dump();
    }
    // Each fault fails nothing else: the silent sleeper's descriptions are sound, the
    // badly described modules report their states.
    EXPECT_EQ(pxtest::outcomeOf(plugin, "pf_silent_sleeper", "pins-well-formed"), "success");
    EXPECT_EQ(pxtest::outcomeOf(plugin, "pf_empty_name", "output-states"), "success");
}

TEST(PxhostValidateProtocol, AGeneratorWithConstantInputPassesStrict) {
    pxtest::ScratchFolder folder;
    const auto ran = pxtest::runValidate({"--strict", "--seed", pxtest::kValidateSeed, "--module",
                                          "pf_tremolo", pxtest::fixturePlugin("protocol_faults")},
                                         folder);
    EXPECT_EQ(ran.status, 0) << ran.report;
    const Json plugin = pxtest::pluginOf(ran.doc, "protocol_faults.so");
    EXPECT_EQ(pxtest::outcomeOf(plugin, "pf_tremolo", "sleep-when-constant"), "skipped");
    EXPECT_TRUE(pxtest::notesMention(plugin, "pf_tremolo", "sleep-when-constant",
                                     "its outputs move although every input is constant"));
}

}  // namespace
