// pxhost validate's reports for CI: the JUnit file agrees with itself and with the JSON
// document, texts are escaped so that both parse whatever bytes a plug-in gives, and
// --only / --module narrow a run without changing the results of what still runs.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <random>

#include "cli/validate/markup.h"
#include "validate_results.h"

namespace {

using pxtest::checkOf;
using pxtest::Json;
using pxtest::outcomeOf;
using pxtest::pluginOf;
using pxtest::pluginPath;
using pxtest::ScratchFolder;
using pxtest::validateJson;

// ---- A parsed JUnit file --------------------------------------------------------

struct XmlDocument {
    explicit XmlDocument(const std::string& text)
        : doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {}
    ~XmlDocument() { xmlFreeDoc(doc); }
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    xmlDocPtr doc;
};

std::string name(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

std::string attribute(const xmlNode* node, const char* key) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(key));
    const std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::vector<const xmlNode*> children(const xmlNode* node, const std::string& tag) {
    std::vector<const xmlNode*> found;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && name(child) == tag) {
            found.push_back(child);
        }
    }
    return found;
}

// A test case's verdict element ("failure", "error", "skipped"), or null when it passed.
const xmlNode* verdict(const xmlNode* testcase) {
    for (const char* tag : {"failure", "error", "skipped"}) {
        const auto found = children(testcase, tag);
        if (!found.empty()) {
            return found.front();
        }
    }
    return nullptr;
}

// The counts an element claims against the cases below it.
void expectCountsMatch(const std::vector<const xmlNode*>& cases, const xmlNode* element) {
    std::map<std::string, size_t> counted{{"failure", 0}, {"error", 0}, {"skipped", 0}};
    for (const xmlNode* c : cases) {
        if (const xmlNode* v = verdict(c)) {
            ++counted[name(v)];
        }
    }
    const std::string what = name(element) + " " + attribute(element, "name");
    EXPECT_EQ(attribute(element, "tests"), std::to_string(cases.size())) << what;
    EXPECT_EQ(attribute(element, "failures"), std::to_string(counted["failure"])) << what;
    EXPECT_EQ(attribute(element, "errors"), std::to_string(counted["error"])) << what;
    EXPECT_EQ(attribute(element, "skipped"), std::to_string(counted["skipped"])) << what;
}

size_t checksOf(const Json& plugin) {
    size_t n = plugin["checks"].size();
    for (const Json& module : plugin["modules"]) {
        n += module["checks"].size();
    }
    return n;
}

TEST(PxhostValidateReports, JunitFileAgreesWithItselfAndTheJson) {
    ScratchFolder folder;
    const auto ran = validateJson({"--junit", "report.xml", pxtest::fixturePlugin("faulty"),
                                   pluginPath("matrixdec"), "missing.so"},
                                  folder);
    EXPECT_EQ(ran.status, 1);
    const XmlDocument xml(pxtest::readFile(folder / "report.xml"));
    ASSERT_NE(xml.doc, nullptr) << "not well-formed";
    const xmlNode* root = xmlDocGetRootElement(xml.doc);
    ASSERT_EQ(name(root), "testsuites");
    const auto suites = children(root, "testsuite");
    ASSERT_EQ(suites.size(), ran.doc["plugins"].size());
    std::vector<const xmlNode*> every_case;
    std::map<std::string, const xmlNode*> by_name;  // "suite/classname/name"
    for (size_t s = 0; s < suites.size(); ++s) {
        const Json& plugin = ran.doc["plugins"][s];
        EXPECT_EQ(attribute(suites[s], "name"), plugin["path"]);
        const auto cases = children(suites[s], "testcase");
        EXPECT_EQ(cases.size(), plugin["status"] == "validated" ? checksOf(plugin) : 1u);
        expectCountsMatch(cases, suites[s]);
        for (const xmlNode* c : cases) {
            every_case.push_back(c);
            by_name[std::to_string(s) + "/" + attribute(c, "classname") + "/" +
                    attribute(c, "name")] = c;
        }
    }
    expectCountsMatch(every_case, root);

    // One of each ending, with its reason or finding.
    const struct {
        const char* key;
        const char* element;  // "" for a pass
        const char* type;
        const char* message_start;
    } cases[] = {
        {"0/faulty_overrun (module 0)/process-in-place", "failure", "failed", "pin 0 \"In\": "},
        {"0/faulty_crash (module 2)/process-separate-buffers", "error", "crashed",
         "the check's process "},
        {"0/faulty_insomniac (module 1)/sleep-when-constant", "", "", ""},
        {"1/ZK_Mid/SideToStereo-A (module 0)/gui-record", "skipped", "",
         "the module offers no GUI side"},
        {"1/plug-in/registry-dense", "", "", ""},
        {"2/plug-in/load", "error", "not loaded", "missing.so: no such plug-in file"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(by_name.count(c.key), 1u) << c.key;
        const xmlNode* v = verdict(by_name[c.key]);
        if (*c.element == '\0') {
            EXPECT_EQ(v, nullptr) << c.key;
            continue;
        }
        ASSERT_NE(v, nullptr) << c.key;
        EXPECT_EQ(name(v), c.element) << c.key;
        EXPECT_EQ(attribute(v, "type"), c.type) << c.key;
        EXPECT_EQ(attribute(v, "message").rfind(c.message_start, 0), 0u)
            << c.key << ": " << attribute(v, "message");
    }
    // A warning passes, with its notes as the case's output.
    const auto output =
        children(by_name["0/faulty_insomniac (module 1)/sleep-when-constant"], "system-out");
    ASSERT_EQ(output.size(), 1u);
    xmlChar* text = xmlNodeGetContent(output.front());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text)).rfind("warning: never asked", 0),
              0u);
    xmlFree(text);
}

TEST(PxhostValidateReports, BadCommandLinesStopBeforeTheRun) {
    ScratchFolder folder;
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"--junit", "report.xml", "--only", "no-such-check", "x.so"},
         2,
         "--only names no check \"no-such-check\"; see --list-checks"},
        {{"--junit", "no-such-folder/report.xml", pluginPath("matrixdec")},
         1,
         "cannot write no-such-folder/report.xml: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"validate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto ran = pxtest::runPxhost(args, folder);
        EXPECT_EQ(ran.status, c.status) << c.message;
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
        EXPECT_TRUE(ran.out.empty()) << "nothing validated: " << ran.out;
        EXPECT_TRUE(folder.files().empty()) << "no report file";
    }
}

// ---- Escaping -------------------------------------------------------------------

bool parsesAsXml(const std::string& text) {
    const std::string doc = "<a b=\"" + pxcli::validate::xmlText(text, true) + "\">" +
                            pxcli::validate::xmlText(text, false) + "</a>";
    const XmlDocument xml(doc);
    return xml.doc != nullptr;
}

TEST(PxhostValidateReports, EscapedTextsParseWhateverTheBytes) {
    using pxcli::validate::jsonString;
    using pxcli::validate::validUtf8;
    using pxcli::validate::xmlText;
    // Well-formed UTF-8 comes back unchanged; anything else is kept readable as \xNN.
    const struct {
        std::string in;
        std::string utf8;
    } texts[] = {
        {"plain \"quoted\" <&>", "plain \"quoted\" <&>"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        {"cut \xC3", "cut \\xC3"},
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
        {"past U+10FFFF \xF4\x90\x80\x80", "past U+10FFFF \\xF4\\x90\\x80\\x80"},
        {"stray \x80 byte", "stray \\x80 byte"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(validUtf8(t.in), t.utf8) << t.in;
        EXPECT_EQ(Json::parse(jsonString(t.in)).get<std::string>(), t.utf8) << t.in;
        EXPECT_TRUE(parsesAsXml(t.in)) << t.in;
    }
    EXPECT_EQ(jsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
    EXPECT_EQ(xmlText("a\"<b>&\n\x01\xEF\xBF\xBE", true),
              "a&quot;&lt;b&gt;&amp;&#10;\\x01\\xEF\\xBF\\xBE");
    // Every single byte, and random byte strings.
    std::mt19937 random(7);
    for (int i = 0; i < 1256; ++i) {
        std::string text;
        if (i < 256) {
            text.push_back(static_cast<char>(i));
        } else {
            text.resize(random() % 16);
            for (char& c : text) {
                c = static_cast<char>(random());
            }
        }
        EXPECT_FALSE(Json::parse(jsonString(text), nullptr, false).is_discarded()) << i;
        EXPECT_TRUE(parsesAsXml(text)) << i;
    }
}

// ---- Narrowing a run ------------------------------------------------------------

std::vector<std::string> namesOf(const Json& checks) {
    std::vector<std::string> names;
    for (const Json& c : checks) {
        names.push_back(c["name"]);
    }
    return names;
}

TEST(PxhostValidateReports, OnlyAndModuleNarrowARun) {
    ScratchFolder folder;
    // Modules by name and by index; the plug-in's own checks are left out.
    const auto narrowed = validateJson({"--only", "pins-dense", "--only", "pins-stable", "--module",
                                        "zk_Tick", "--module", "0", pluginPath("utilkit")},
                                       folder);
    EXPECT_EQ(narrowed.status, 0) << narrowed.report;
    const Json utilkit = pluginOf(narrowed.doc, "utilkit.so");
    EXPECT_TRUE(utilkit["checks"].empty());
    ASSERT_EQ(utilkit["modules"].size(), 2u);
    EXPECT_EQ(utilkit["modules"][0]["name"], "zk_11Bools");
    EXPECT_EQ(utilkit["modules"][1]["name"], "zk_Tick");
    for (const Json& module : utilkit["modules"]) {
        EXPECT_EQ(namesOf(module["checks"]),
                  (std::vector<std::string>{"pins-dense", "pins-stable"}));
    }
    // --only alone keeps the plug-in's checks it names; --skip still wins.
    const auto registry = validateJson({"--only", "registry-dense", "--only", "pins-dense",
                                        "--skip", "pins-dense", pluginPath("matrixdec")},
                                       folder);
    const Json matrixdec = pluginOf(registry.doc, "matrixdec.so");
    EXPECT_EQ(namesOf(matrixdec["checks"]), std::vector<std::string>{"registry-dense"});
    EXPECT_EQ(outcomeOf(matrixdec, "ZK_Mid/SideToStereo-A", "pins-dense"), "skipped");
    // A --module that names nothing fails the run, instead of passing with nothing checked.
    const auto typo = validateJson({"--module", "zk_Tik", pluginPath("utilkit")}, folder);
    EXPECT_EQ(typo.status, 1);
    EXPECT_EQ(typo.doc["unmatched_modules"], Json::array({"zk_Tik"}));
    EXPECT_EQ(typo.doc["summary"]["passed"], false);
}

TEST(PxhostValidateReports, NarrowingKeepsEachChecksResult) {
    ScratchFolder folder;
    const std::string faulty = pxtest::fixturePlugin("faulty");
    const auto full = validateJson({faulty}, folder);
    const auto one = validateJson(
        {"--only", "process-separate-buffers", "--module", "faulty_overrun", faulty}, folder);
    const Json expected =
        checkOf(pluginOf(full.doc, "faulty.so"), "faulty_overrun", "process-separate-buffers");
    ASSERT_FALSE(expected.is_null());
    EXPECT_EQ(checkOf(pluginOf(one.doc, "faulty.so"), "faulty_overrun", "process-separate-buffers"),
              expected)
        << "each check draws its own random numbers";
}

}  // namespace
