// A faulty patch file is refused before anything plays, naming the line at fault; a
// misshapen one says what the entry should be.
#include "engine_fixture.h"

namespace pxtest {
namespace {

// Each patch here is well-formed TOML whose fault lies in a name or a value, so the refusal has to
// come from readPatchFile or resolvePatch, which patch() runs one after the other inside
// expectRefused. No player is built, so a refusal at play time would not count.
TEST_F(EngineTest, FaultyPatchesNameTheirLine) {
    struct Case {
        const char* name;
        const char* patch;
        // Compared as a prefix, so ":4: " pins the line and leaves the wording open. The space
        // after the colon matters: a message beginning ":4:1: " would not match.
        const char* expected;  // the message after the file's path
    };
    const Case cases[] = {
        {"misspelled wires key",
         "[modules.a]\nplugin = \"utilkit\"\nmodule = \"zk_Tick\"\n[wires]\nvalue = []\n",
         ":5:1: unknown key \"value\" in [wires]"},
        {"unknown module, on its key's line",
         "\n[modules.a]\nplugin = \"utilkit\"\nmodule = \"zk_Nope\"\n", ":4: "},
        {"bad set value, on its key's line",
         "[modules.first]\nplugin = \"utilkit\"\nmodule = \"zk_Tick\"\n\n"
         "[modules.a]\nplugin = \"utilkit\"\nmodule = \"zk_DSPFloatScaler\"\n"
         "set = { MULTIPLY = \"lots\" }\n",
         ":8: "},
        {"wire to a pin the module lacks",
         "[modules.a]\nplugin = \"utilkit\"\nmodule = \"zk_Tick\"\n[wires]\n"
         "values = [\n  \"a.0 -> a.40\",\n]\n",
         ":6: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A mismatch is a non-fatal failure, so the remaining cases still run. Each call
        // overwrites the same patch.toml.
        expectRefused(c.patch, c.expected);
    }
}

// Each way a patch's shape can be wrong is one line naming the entry, where it is and what
// the entry should be, rather than a module or wire quietly left out.
TEST_F(EngineTest, MisshapenPatchesSayWhatTheEntryShouldBe) {
    const std::string tick = "plugin = \"utilkit\"\nmodule = \"zk_Tick\"\n";
    const struct {
        // Owns its text because many rows are joined with tick at run time; a pointer into such a
        // temporary would dangle once the table is built.
        std::string patch;
        const char* expected;  // the message after the file's path
    } cases[] = {
        {"", ": the patch has no modules; add a [modules.NAME] table"},
        {"[module.a]\n" + tick, ":1:2: unknown table \"module\"; a patch has [modules.NAME]"},
        {"modules = 3\n", ":1:11: modules must be a table"},
        {"[modules]\na = 1\n", ":2:5: modules.a must be a table"},
        {"[modules.in]\n" + tick, ":1:10: a module cannot be named \"in\""},
        {"[modules.\"a.b\"]\n" + tick, ":1:10: a module cannot be named \"a.b\""},
        {"[modules.a]\nplugin = 2\nmodule = 0\n",
         ":2:10: modules.a.plugin must be a text, not an integer (2)"},
        {"[modules.a]\nplugin = \"utilkit\"\nmodule = 1.5\n",
         ":3:10: modules.a.module must be a text or a whole number, not a float (1.5)"},
        {"[modules.a]\nplugin = \"utilkit\"\nmodule = true\n",
         ":3:10: modules.a.module must be a text or a whole number, not a bool (true)"},
        {"[modules.a]\nplugin = [\"utilkit\"]\nmodule = 0\n",
         ":2:10: modules.a.plugin must be a text, not an array"},
        {"[modules.a]\nplugin = { name = \"utilkit\" }\nmodule = 0\n",
         ":2:10: modules.a.plugin must be a text, not a table"},
        {"[modules.a]\nplugin = 1979-05-27\nmodule = 0\n",
         ":2:10: modules.a.plugin must be a text, not a date or time"},
        {"[modules.a]\nplugin = \"utilkit\"\n", ":1: [modules.a] needs both plugin and module"},
        {"[modules.a]\n" + tick + "gain = 1\n",
         ":4:1: unknown key \"gain\" in [modules.a]; a module takes plugin, module and set"},
        {"[modules.a]\n" + tick + "set = 1\n", ":4:7: modules.a.set must be a table"},
        {"[modules.a]\n" + tick + "set = { MS = [1] }\n",
         ":4:14: modules.a.set.MS must be a number, a bool or a text"},
        {"[modules.a]\n" + tick + "wires = 1\n", ":4:1: unknown key \"wires\" in [modules.a]"},
        {"[modules.a]\n" + tick + "[wires]\nvalues = \"a.0 -> a.2\"\n",
         ":5:10: wires.values must be a list"},
        {"[modules.a]\n" + tick + "[wires]\nvalues = [1]\n",
         ":5:11: a wire is a text \"a.PIN -> b.PIN\""},
        {"[modules.a]\n" + tick + "[wires]\nvalues = [\"a.0 to a.2\"]\n",
         ":5:11: wire \"a.0 to a.2\" is not written \"a.PIN -> b.PIN\""},
        {"[modules.a]\n" + tick + "[wires]\nvalues = [\"a.0 -> a.2 -> a.1\"]\n",
         ":5:11: wire \"a.0 -> a.2 -> a.1\" is not written \"a.PIN -> b.PIN\""},
        {"[modules.a]\n" + tick + "[wires]\nvalues = [\"a -> a.2\"]\n",
         ":5:11: wire \"a -> a.2\": \"a\" is not MODULE.PIN (or in.N, out.N)"},
        {"[modules.a]\n" + tick + "[wires]\nvalues = [\"a.0 -> a.\"]\n",
         ":5:11: wire \"a.0 -> a.\": \"a.\" is not MODULE.PIN (or in.N, out.N)"},
    };
    for (const auto& c : cases) {
        // These cases carry no name, so the patch text itself identifies a failing one.
        SCOPED_TRACE(c.patch);
        expectRefused(c.patch, c.expected);
    }
}

}  // namespace
}  // namespace pxtest
