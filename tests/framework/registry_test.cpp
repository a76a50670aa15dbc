// Entry points and registries of the three plug-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "loaded_plugin.h"

namespace {

// Expected in sdk_version even for an index that is refused, so it does not tell whether a row was
// found; the return value does.
constexpr int32_t kSdkVersion = 2230;
// Differs from the flag values 512 and 256, so a field the plug-in left alone can be told from one
// it wrote.
constexpr int32_t kUntouched = 0x5A5A5A5A;
// Later checks compare this by address, not by its letters, so the field must still hold this very
// pointer.
const char* const kUntouchedText = "untouched";

// What one registry row must answer. index counts within its plug-in, not within the whole table.
// writes_flags is false where the plug-in leaves both flag fields as the caller set them.
struct Row {
    const char* plugin;
    int32_t index;
    std::string name;
    std::string id;
    std::string about;  // empty: the maker's address, checked for sameness instead
    bool writes_flags;
};

// Built on the first call and kept, so iterators and references taken in separate calls refer to
// the same vector. In the zk_PeakHold row the id is spelled differently from the name, which is
// why the two are stored apart.
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        {"matrixdec", 0, "ZK_Mid/SideToStereo-A", "ZK_Mid/SideToStereo-A",
         "by qen\n\ninputs mid/side, outputs stereo\n\nAssembler version\n\nv 1.0", false},
        {"matrixenc", 0, "ZK_StereoToMid/Side-A", "ZK_StereoToMid/Side-A",
         "by qen\n\ninputs stereo, outputs mid/side\n\n\n\nAssembly version\n\nv 1.0", false},
        {"utilkit", 0, "zk_11Bools", "zk_11Bools", "", true},
        {"utilkit", 1, "zk_4Shaping", "zk_4Shaping", "", true},
        {"utilkit", 2, "zk_Tick", "zk_Tick", "", true},
        {"utilkit", 3, "zk_PeakHold", "zkPeakHold", "zk_PeakHold", true},
        {"utilkit", 4, "zk_BoolLabel", "zk_BoolLabel", "", true},
        {"utilkit", 5, "zk_Choke3", "zk_Choke3", "", true},
        {"utilkit", 6, "zk_TextPass2", "zk_TextPass2", "", true},
        {"utilkit", 7, "zk_GStop", "zk_GStop", "", true},
        {"utilkit", 8, "zk_DSPFloatScaler", "zk_DSPFloatScaler", "", true},
        {"utilkit", 9, "zk_Lock", "zk_Lock", "", true},
    };
    return table;
}

// A plug-in's number of rows, and a module's index, as the table above has them: a new
// row changes the table only.
int32_t rowCount(const char* plugin) {
    // Compares the characters, because == on two const char* values would compare addresses.
    return static_cast<int32_t>(std::ranges::count_if(
        rows(), [&](const Row& row) { return std::strcmp(row.plugin, plugin) == 0; }));
}

// The name must be in the table: a search that finds nothing gives the end iterator, which must
// not be dereferenced. For "zk_Lock" the result is 9, its index in utilkit, although it stands
// twelfth in the table.
int32_t rowIndex(const std::string& name) {
    return std::ranges::find(rows(), name, &Row::name)->index;
}

// Fills the fields with markers before a call, so a test can see which of them the plug-in wrote.
PXModuleProperties untouchedProperties() {
    PXModuleProperties p;
    p.name = p.id = p.about = kUntouchedText;
    p.flags = p.flags2 = p.sdk_version = kUntouched;
    return p;
}

TEST(Registry, RowsAnswerTheirTextsAndFlags) {
    // Stays null until the first row with an empty about text, which is utilkit row 0; the later
    // ones must then give the same address.
    const char* maker_address = nullptr;
    for (const Row& row : rows()) {
        SCOPED_TRACE(std::string(row.plugin) + " row " + std::to_string(row.index));
        PXModuleProperties p = untouchedProperties();
        ASSERT_EQ(pxtest::plugin(row.plugin).getModuleProperties(row.index, &p), 1);
        EXPECT_STREQ(p.name, row.name.c_str());
        EXPECT_STREQ(p.id, row.id.c_str());
        if (row.id == row.name) {
            // Both are character pointers, so this compares addresses: equal letters in two
            // separate places would fail.
            EXPECT_EQ(p.id, p.name) << "id is the same text as name";
        }
        if (row.about.empty()) {
            // The rows without an about text of their own share one maker's address text.
            if (maker_address == nullptr) {
                maker_address = p.about;
            }
            EXPECT_EQ(p.about, maker_address);
        } else {
            EXPECT_STREQ(p.about, row.about.c_str());
        }
        // The matrix plug-ins must leave the marker in both fields; utilkit must write 512 and
        // 256.
        EXPECT_EQ(p.flags, row.writes_flags ? 512 : kUntouched);
        EXPECT_EQ(p.flags2, row.writes_flags ? 256 : kUntouched);
        EXPECT_EQ(p.sdk_version, kSdkVersion);
    }
}

TEST(Registry, IndicesPastTheEndAnswerZeroButSetTheVersion) {
    // rowCount gives the first index past the end, 10 for utilkit. The negative indices make sure
    // the check is not only for "too large".
    const struct {
        const char* plugin;
        int32_t index;
    } cases[] = {{"matrixdec", 1},
                 {"matrixdec", -1},
                 {"matrixenc", 1},
                 {"matrixenc", INT32_MIN},
                 {"utilkit", rowCount("utilkit")},
                 {"utilkit", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + " index " + std::to_string(c.index));
        PXModuleProperties p = untouchedProperties();
        EXPECT_EQ(pxtest::plugin(c.plugin).getModuleProperties(c.index, &p), 0);
        // Address comparisons again: a refused index must not replace the texts, not even with
        // equal ones.
        EXPECT_EQ(p.name, kUntouchedText);
        EXPECT_EQ(p.id, kUntouchedText);
        EXPECT_EQ(p.about, kUntouchedText);
        EXPECT_EQ(p.flags, kUntouched);
        EXPECT_EQ(p.sdk_version, kSdkVersion);
    }
}

TEST(Registry, EnumerationIsDenseAndStable) {
    const struct { const char* plugin; } cases[] = {{"matrixdec"}, {"matrixenc"}, {"utilkit"}};
    for (const auto& c : cases) {
        const auto first = pxtest::plugin(c.plugin).modules();
        const auto second = pxtest::plugin(c.plugin).modules();
        // Must match before the loop, which indexes both lists by the first one's size.
        ASSERT_EQ(first.size(), static_cast<size_t>(rowCount(c.plugin))) << c.plugin;
        for (size_t i = 0; i < first.size(); ++i) {
            // Compares the pointers of two separate enumerations, so a text built anew for each
            // call would fail.
            EXPECT_EQ(first[i].raw.name, second[i].raw.name) << "texts are library constants";
        }
    }
}

TEST(Registry, MakeModuleAnswersRecordsOnlyForOfferedKinds) {
    // Only its address matters: it goes in as the host pointer and must come back unchanged in
    // host_ptr.
    int host_object = 0;
    // A module with both sides, and the first index past the registry.
    const int32_t both = rowIndex("zk_Lock");
    const int32_t past = rowCount("utilkit");
    // Kind 1 is the audio side and kind 2 the GUI side. The matrix plug-ins offer only kind 1;
    // zk_Lock offers both. Kinds 0 and 3 and indices outside the registry must give a null record.
    const struct {
        const char* plugin;
        int32_t index;
        int32_t kind;
        bool made;
    } cases[] = {
        {"matrixdec", 0, 1, true},   {"matrixdec", 0, 2, false},  {"matrixdec", 1, 1, false},
        {"matrixenc", 0, 1, true},   {"matrixenc", 0, 2, false},  {"matrixenc", -1, 1, false},
        {"matrixenc", 0, 0, false},  {"utilkit", both, 2, true},  {"utilkit", both, 1, true},
        {"utilkit", both, 3, false}, {"utilkit", past, 1, false}, {"utilkit", -1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + " index " + std::to_string(c.index) + " kind " +
                     std::to_string(c.kind));
        // No callback: constructing and closing an object never calls the host.
        void* record = pxtest::plugin(c.plugin).makeModule(c.index, c.kind, nullptr, &host_object);
        ASSERT_EQ(record != nullptr, c.made);
        // A null record that was expected has passed already, and there is nothing to inspect or
        // close.
        if (record == nullptr) {
            continue;
        }
        // The kind decides the record's layout, its magic number and its close opcode, so the cast
        // has to follow it.
        if (c.kind == 1) {
            auto* r = static_cast<PXMod_struct_base2*>(record);
            EXPECT_EQ(r->magic, 0x5058507B);
            EXPECT_EQ(r->host_ptr, &host_object);
            // Closing is what frees the object, so each record made in this loop is closed through
            // its own entry; the answer 1 confirms it.
            EXPECT_EQ(r->dispatch_entry(r, MOD_CLOSE, 0, 0, nullptr, 0.0f), 1);
        } else {
            auto* r = static_cast<PXGUI_struct_base*>(record);
            EXPECT_EQ(r->magic, 0x5058504D);
            EXPECT_EQ(r->host_ptr, &host_object);
            EXPECT_EQ(r->dispatch_entry(r, GUI_CLOSE, 0, 0, nullptr, 0.0f), 1);
        }
    }
}

}  // namespace
