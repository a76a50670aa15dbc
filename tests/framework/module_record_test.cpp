// The module host record and the request table, through the probe plug-in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio_instance.h"
#include "loaded_plugin.h"
#include "probe_protocol.h"

namespace {

using pxhost::AudioInstance;

const pxhost::PluginLibrary& probePlugin() { return pxtest::fixture("probe"); }

std::vector<int32_t> reportedCodes(const AudioInstance& host) {
    std::vector<int32_t> codes;
    for (const auto& call : host.log()) {
        // Keeps the codes from probe::kReportDescribe upwards, which are the probe's own reports,
        // and drops the requests the module made to its host.
        if (call.code >= probe::kReportDescribe) {
            codes.push_back(call.code);
        }
    }
    return codes;
}

TEST(ModuleRecord, FreshRecordWords) {
    AudioInstance host(probePlugin(), probe::kRowMatrix);
    const PXMod_struct_base2* r = host.record();
    EXPECT_EQ(r->magic, 0x5058507B);
    // Checks the order in memory as well as the number. The low byte comes first, so the bytes are
    // 7B 50 58 50, which holds on a little-endian machine.
    unsigned char magic_bytes[4];
    std::memcpy(magic_bytes, &r->magic, 4);
    EXPECT_EQ(magic_bytes[0], 0x7B);
    EXPECT_EQ(magic_bytes[3], 0x50);
    EXPECT_EQ(r->version, 1);
    EXPECT_EQ(r->host_ptr, &host);
    EXPECT_NE(r->object, nullptr);
    EXPECT_EQ(r->reserved1, 0);
    EXPECT_NE(r->dispatch_entry, nullptr);
    EXPECT_NE(r->process_entry, nullptr);
    EXPECT_NE(r->event_entry, nullptr);
    for (int32_t word : r->reserved2) {
        EXPECT_EQ(word, 0);
    }
}

TEST(ModuleRecord, ProcessInfoIsSharedAndNamesTheAskingModulesRoutine) {
    AudioInstance first(probePlugin(), probe::kRowMatrix);
    AudioInstance second(probePlugin(), probe::kRowMatrix);
    // The request's integer answer carries an address. The structure behind it is shared by the
    // modules of the plug-in, so word2 is valid for the asker only until another module asks.
    auto* info = reinterpret_cast<PXProcessInfo*>(first.request(MOD_GET_PROCESS_INFO));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->word0, 1);
    // The size in bytes of the two words that word2 points to: 16 where pointers have 8 bytes.
    EXPECT_EQ(info->word1, static_cast<int32_t>(2 * sizeof(void*)));
    EXPECT_EQ(info->word3, 1002);
    // The holder's routine word is callable: it is the record's processing entry.
    const auto* holder = static_cast<const PXProcessEntry*>(info->word2);
    EXPECT_EQ(holder[0], first.record()->process_entry);
    EXPECT_EQ(reinterpret_cast<const intptr_t*>(info->word2)[1], 0) << "adjustment word";
    // Saved now because the second module's request overwrites word2 in the same structure.
    void* first_holder = info->word2;

    EXPECT_EQ(reinterpret_cast<PXProcessInfo*>(second.request(MOD_GET_PROCESS_INFO)), info);
    EXPECT_NE(info->word2, first_holder);
}

TEST(ModuleRecord, RequestsWithoutActionAnswerZero) {
    AudioInstance host(probePlugin(), probe::kRowMatrix);
    // Index, value and float are all non-zero, so a code that did act on its arguments would be
    // more likely to show in the answer or the log.
    for (int32_t code : {-1, 4, 5, 7, 9, 10, 11, 14, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(host.request(code, 1, 2, nullptr, 3.0f), 0);
    }
    EXPECT_TRUE(host.log().empty());
}

TEST(ModuleRecord, SettingsDefaultThenFollowRequests) {
    AudioInstance host(probePlugin(), probe::kRowMatrix);
    struct {
        float rate;
        int32_t block;
    } settings{};
    // The probe fills this through an untyped pointer, so the order and types of the members must
    // match what it writes: the rate first, then the block size.
    host.request(MOD_GUI_NOTIFY, 0, probe::kReadSettings, &settings);
    EXPECT_EQ(settings.rate, 44100.0f);
    EXPECT_EQ(settings.block, 1024);

    // The rate travels in the float argument and the block size in value; the fields not used are
    // 0.
    EXPECT_EQ(host.request(MOD_NEW_SAMPLE_RATE, 0, 0, nullptr, 48000.0f), 0);
    EXPECT_EQ(host.request(MOD_NEW_BLOCK_SIZE, 0, 64), 0);
    host.request(MOD_GUI_NOTIFY, 0, probe::kReadSettings, &settings);
    EXPECT_EQ(settings.rate, 48000.0f);
    EXPECT_EQ(settings.block, 64);
}

TEST(ModuleRecord, ResumeResetsAVoiceOnlyForPositiveIndices) {
    const struct {
        int32_t index;
        bool resets;
    } cases[] = {{0, false}, {-1, false}, {INT32_MIN, false}, {3, true}};
    for (const auto& c : cases) {
        AudioInstance host(probePlugin(), probe::kRowMatrix);
        EXPECT_EQ(host.request(MOD_RESUME, c.index), 0);
        std::vector<int32_t> expected{probe::kReportResume};
        // Index 3 must give two reports, the resume and then the voice reset, with the reset
        // carrying the 3. Index 0 and the negative ones give the resume alone.
        if (c.resets) {
            expected.push_back(probe::kReportVoiceReset);
            EXPECT_EQ(host.log().back().index, c.index);
        }
        EXPECT_EQ(reportedCodes(host), expected) << "index " << c.index;
    }
}

TEST(ModuleRecord, CloseRunsCloseThenDestroysAndAnswersOne) {
    AudioInstance host(probePlugin(), probe::kRowMatrix);
    host.open();
    // Opening makes the probe report its descriptions; without this they would stand before the
    // two expected codes.
    host.clearLog();
    EXPECT_EQ(host.close(), 1);
    EXPECT_FALSE(host.valid());
    EXPECT_EQ(reportedCodes(host),
              (std::vector<int32_t>{probe::kReportClose, probe::kReportDestroyed}));
}

TEST(ModuleRecord, NullCallbackAnswersZeroWithoutEffect) {
    // Made directly, because AudioInstance would supply a callback. The test therefore owns the
    // record and has to close it itself, which the last line does.
    auto* record = static_cast<PXMod_struct_base2*>(
        probePlugin().makeModule(probe::kRowMatrix, 1, nullptr, nullptr));
    ASSERT_NE(record, nullptr);
    // Starts at a value other than 0, so the 0 read afterwards must have been written by the
    // probe.
    uint32_t clock = 12345;
    record->dispatch_entry(record, MOD_GUI_NOTIFY, 0, probe::kReadClock, &clock, 0.0f);
    EXPECT_EQ(clock, 0u);
    // Nothing to compare: the call passes by returning although there is no host to ask.
    record->dispatch_entry(record, MOD_GUI_NOTIFY, 0, probe::kSleep, nullptr, 0.0f);
    record->dispatch_entry(record, MOD_OPEN, 0, 0, nullptr, 0.0f);  // pin count 0: no pins
    EXPECT_EQ(record->dispatch_entry(record, MOD_CLOSE, 0, 0, nullptr, 0.0f), 1);
}

TEST(ModuleRecord, EarlyProcessingCallsDoNothing) {
    AudioInstance host(probePlugin(), probe::kRowMatrix);
    // Called before MOD_OPEN, so no pins are bound yet. The entry takes the object, not the
    // record, as its first argument.
    host.record()->process_entry(host.record()->object, 0, 64);
    EXPECT_TRUE(host.log().empty());
}

}  // namespace
