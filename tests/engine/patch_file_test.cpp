// A faulty patch file is refused before anything plays, naming the line at fault.
#include "cli_error.h"
#include "engine_fixture.h"

namespace pxtest {
namespace {

TEST_F(EngineTest, FaultyPatchesNameTheirLine) {
    struct Case {
        const char* name;
        const char* patch;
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
        try {
            patch(c.patch);
            ADD_FAILURE() << "accepted";
        } catch (const pxcli::CliError& error) {
            const std::string message = error.what();
            const std::string path = (m_folder / "patch.toml").string();
            // rfind with start 0 can only match at the very beginning, so this is a prefix test;
            // wording after the expected part may change freely.
            EXPECT_EQ(message.rfind(path + c.expected, 0), 0u) << message;
        }
    }
}

}  // namespace
}  // namespace pxtest
