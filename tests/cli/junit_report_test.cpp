// pxhost validate --junit: the file is well-formed XML (read back with libxml2), every
// count it claims matches its cases, it has one suite per plug-in and one case per check
// of the JSON document, and each kind of ending has its element, reason and finding.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <tuple>

#include "validate/markup.h"
#include "validate_results.h"

namespace {

using pxtest::Json;
using pxtest::pluginPath;
using pxtest::ScratchFolder;
using pxtest::validateJson;

// ---- A parsed JUnit file --------------------------------------------------------

struct XmlDocument {
    // Parses without network access and without printing errors. No recovery is asked for, so text
    // that is not well-formed leaves doc null, which is what the tests check.
    explicit XmlDocument(const std::string& text)
        : doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {}
    // xmlFreeDoc accepts null, so a failed parse needs no special case. Copying is deleted because
    // two owners would free one tree twice.
    ~XmlDocument() { xmlFreeDoc(doc); }
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Owns the nodes: each xmlNode pointer taken from the tree is valid while this object lives.
    xmlDocPtr doc;
};

std::string name(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// Returns "" both for an absent attribute and for an empty one. xmlGetProp hands back a copy that
// the caller must free, so the text is copied into a string first.
std::string attribute(const xmlNode* node, const char* key) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(key));
    const std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// Looks at direct children, not deeper descendants, and skips the text nodes between elements. The
// result keeps document order, which the test relies on to pair suites with plug-ins.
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
    // At most one element is returned, so a case adds to one count at most; were there several,
    // the first in this order would win.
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
    // The three keys are the names verdict can return; passed cases add to none of them. For four
    // cases with one failure and one skipped, the element must claim tests 4, failures 1, errors
    // 0, skipped 1.
    std::map<std::string, size_t> counted{{"failure", 0}, {"error", 0}, {"skipped", 0}};
    for (const xmlNode* c : cases) {
        if (const xmlNode* v = verdict(c)) {
            ++counted[name(v)];
        }
    }
    const std::string what = name(element) + " " + attribute(element, "name");
    // Compared as text, so a missing attribute, read as "", fails even where the count is 0.
    EXPECT_EQ(attribute(element, "tests"), std::to_string(cases.size())) << what;
    EXPECT_EQ(attribute(element, "failures"), std::to_string(counted["failure"])) << what;
    EXPECT_EQ(attribute(element, "errors"), std::to_string(counted["error"])) << what;
    EXPECT_EQ(attribute(element, "skipped"), std::to_string(counted["skipped"])) << what;
}

// Checks are held in two places: those of the plug-in as a whole and those of each module.
size_t checksOf(const Json& plugin) {
    size_t n = plugin["checks"].size();
    for (const Json& module : plugin["modules"]) {
        n += module["checks"].size();
    }
    return n;
}

TEST(PxhostJunitReport, AgreesWithItselfAndTheJson) {
    ScratchFolder folder;
    // One plug-in with faults, one that validates and one path that does not exist, so that a
    // single run gives every kind of ending looked up below. The first two alone would leave the
    // "not loaded" case out.
    const auto ran = validateJson({"--junit", "report.xml", pxtest::fixturePlugin("faulty"),
                                   pluginPath("matrixdec"), "missing.so"},
                                  folder);
    EXPECT_EQ(ran.status, 1);
    const XmlDocument xml(pxtest::readFile(folder / "report.xml"));
    // Must stop the test here, since the root element is read from this document next.
    ASSERT_NE(xml.doc, nullptr) << "not well-formed";
    const xmlNode* root = xmlDocGetRootElement(xml.doc);
    ASSERT_EQ(name(root), "testsuites");
    const auto suites = children(root, "testsuite");
    // Suites and JSON plug-ins are paired by index below, so the sizes must agree first.
    ASSERT_EQ(suites.size(), ran.doc["plugins"].size());
    std::vector<const xmlNode*> every_case;
    std::map<std::string, const xmlNode*> by_name;  // "suite/classname/name"
    for (size_t s = 0; s < suites.size(); ++s) {
        const Json& plugin = ran.doc["plugins"][s];
        EXPECT_EQ(attribute(suites[s], "name"), plugin["path"]);
        const auto cases = children(suites[s], "testcase");
        // A plug-in that was not validated has no checks to list and gets a single case carrying
        // the reason, as missing.so does with "2/plug-in/load".
        EXPECT_EQ(cases.size(), plugin["status"] == "validated" ? checksOf(plugin) : 1u);
        expectCountsMatch(cases, suites[s]);
        for (const xmlNode* c : cases) {
            every_case.push_back(c);
            // The suite's index leads the key because class names such as "plug-in" recur across
            // suites; without it a later case would replace an earlier one.
            by_name[std::to_string(s) + "/" + attribute(c, "classname") + "/" +
                    attribute(c, "name")] = c;
        }
    }
    // The root's totals cover the cases of all suites together.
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
         "the module crashed in process: segmentation fault"},
        {"0/faulty_insomniac (module 1)/sleep-when-constant", "", "", ""},
        {"1/ZK_Mid/SideToStereo-A (module 0)/gui-record", "skipped", "",
         "the module offers no GUI side"},
        {"1/plug-in/registry-dense", "", "", ""},
        {"2/plug-in/load", "error", "not loaded", "missing.so: no such plug-in file"},
    };
    for (const auto& c : cases) {
        // Without this stop, by_name[c.key] would insert a null node for an unknown key, and
        // verdict would dereference it.
        ASSERT_EQ(by_name.count(c.key), 1u) << c.key;
        const xmlNode* v = verdict(by_name[c.key]);
        if (*c.element == '\0') {
            EXPECT_EQ(v, nullptr) << c.key;
            continue;
        }
        ASSERT_NE(v, nullptr) << c.key;
        EXPECT_EQ(name(v), c.element) << c.key;
        EXPECT_EQ(attribute(v, "type"), c.type) << c.key;
        // rfind from position 0 is a prefix test, so a message may go on after the given start; an
        // empty start matches any message.
        EXPECT_EQ(attribute(v, "message").rfind(c.message_start, 0), 0u)
            << c.key << ": " << attribute(v, "message");
    }
    // Failures and crashes give the same reason as the JSON document and the text report.
    const Json faulty = ran.doc["plugins"][0];
    // The loop above has already asserted that both cases have a verdict, so its result can be
    // used here without a null check.
    for (const auto& [key, module, check] :
         {std::tuple{"0/faulty_overrun (module 0)/process-in-place", "faulty_overrun",
                     "process-in-place"},
          std::tuple{"0/faulty_crash (module 2)/process-separate-buffers", "faulty_crash",
                     "process-separate-buffers"}}) {
        const Json reason = pxtest::checkOf(faulty, module, check)["reason"];
        EXPECT_EQ(attribute(verdict(by_name[key]), "message"), reason) << key;
        // The text report shows the reason on a line of its own, indented by eight spaces; the
        // surrounding newlines in the search make it match the whole line.
        EXPECT_NE(ran.report.find("\n        " + reason.get<std::string>() + "\n"),
                  std::string::npos)
            << key;
    }
    // A warning passes, with its notes as the case's output.
    const auto output =
        children(by_name["0/faulty_insomniac (module 1)/sleep-when-constant"], "system-out");
    ASSERT_EQ(output.size(), 1u);
    // The content is an allocated copy, with entities resolved, that must be freed after the
    // comparison.
    xmlChar* text = xmlNodeGetContent(output.front());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text)).rfind("warning: never asked", 0),
              0u);
    xmlFree(text);
}

// Puts the text in an attribute value and in element content, which need different escaping; the
// flag selects the attribute form. A parse that succeeds shows well-formedness, not that the text
// reads back unchanged.
bool parsesAsXml(const std::string& text) {
    const std::string doc = "<a b=\"" + pxcli::validate::xmlText(text, true) + "\">" +
                            pxcli::validate::xmlText(text, false) + "</a>";
    const XmlDocument xml(doc);
    return xml.doc != nullptr;
}

TEST(PxhostJunitReport, XmlTextsParseWhateverTheBytes) {
    // In an attribute, newline and tab become character references, because a parser would turn
    // them into spaces. XML 1.0 forbids U+0001 and U+FFFE (EF BF BE) even as references, and a
    // lone C3 is incomplete UTF-8, so those bytes are spelled out as visible \x text.
    EXPECT_EQ(pxcli::validate::xmlText("a\"<b>&\n\t\x01\xEF\xBF\xBE\xC3", true),
              "a&quot;&lt;b&gt;&amp;&#10;&#9;\\x01\\xEF\\xBF\\xBE\\xC3");
    // In content a newline stays as it is, but a carriage return needs a reference, since parsers
    // normalise a raw one to a newline.
    EXPECT_EQ(pxcli::validate::xmlText("line\nnext\r", false), "line\nnext&#13;");
    for (const std::string& text : pxtest::awkwardTexts()) {
        EXPECT_TRUE(parsesAsXml(text)) << pxcli::validate::validUtf8(text);
    }
}

}  // namespace
