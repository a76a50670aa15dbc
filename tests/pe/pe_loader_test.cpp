// The 32-bit host's PE loader at its edges, with small Windows libraries built for it.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host_clock.h"
#include "pe_image.h"
#include "pe_mapping.h"
#include "pe_relocations.h"
#include "plugin_library.h"
#include "win32_runtime.h"
#include "win32_system_exports.h"

namespace {

using pxhost::pe::PeImage;

// Loads fixture DLLs into the test's own process, calls their exports through typed pointers and
// compares the answers with the host's own readings. Most tests of an image go through loadImage
// and exported; the load errors go through PluginLibrary, mostly with patched copies of a good
// file; the relocation test maps the file step by step itself. The tests of imports call the
// host's functions straight from findImport, with no image between. What they share is the
// process: its clock, which HostClockAt puts back, and its address space, where two live images
// cannot have the same base.
std::string fixtureDll(const std::string& name) {
    return std::string(PX_FIXTURE_DIR) + "/" + name + ".dll";
}

// A failed load is recorded here with the loader's reason, but the null pointer still goes back,
// so callers assert on it before they use the image.
std::unique_ptr<PeImage> loadImage(const std::string& path) {
    std::string error;
    std::unique_ptr<PeImage> image = PeImage::load(path, &error);
    EXPECT_NE(image, nullptr) << error;
    return image;
}

// The cast takes the caller's word for the signature: a wrong type or calling convention goes
// unnoticed here and shows up when the pointer is called.
template <typename Function>
Function exported(const PeImage& image, const char* name) {
    void* symbol = image.symbol(name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<Function>(symbol);
}

using IntFunction = int (*)();

// Sets the host's clock for one test and puts it back after.
class HostClockAt {
public:
    // The old time is read in the initialiser list, before the body overwrites it.
    explicit HostClockAt(int32_t ms) : m_saved(pxhost::HostClock::now()) {
        pxhost::HostClock::set(ms);
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~HostClockAt() { pxhost::HostClock::set(m_saved); }

private:
    int32_t m_saved;
};

TEST(PeLoader, TlsCallbacksRunAndTheTemplateReachesTheThread) {
    const auto image = loadImage(fixtureDll("pe_fixture"));
    ASSERT_NE(image, nullptr);
    // Exactly 1: a callback that was skipped, or run twice for one load, fails here.
    EXPECT_EQ(exported<IntFunction>(*image, "fixture_tls_attach_callbacks")(), 1);
    EXPECT_EQ(exported<IntFunction>(*image, "fixture_tls_value")(), 0x5EED1234);
}

TEST(PeLoader, ClockAnswersTheHostsMillisecondsUnscaled) {
    const auto image = loadImage(fixtureDll("pe_fixture"));
    ASSERT_NE(image, nullptr);
    const auto clock = exported<IntFunction>(*image, "fixture_clock");
    // The image divides clock() by this number, so the two must agree: at 1000 a second,
    // milliseconds pass through as they are, and 1000 advanced by 16 reads 1016. A POSIX clock()
    // counts 1000000 a second.
    EXPECT_EQ(exported<IntFunction>(*image, "fixture_clocks_per_second")(), 1000);
    const HostClockAt at(1000);
    EXPECT_EQ(clock(), 1000);
    pxhost::HostClock::advance(16);
    EXPECT_EQ(clock(), 1016);
}

// The runtime names standard error &_iob[2], an address in the host's own `_iob`.
TEST(PeLoader, StandardErrorOfTheImageIsTheHosts) {
    const auto image = loadImage(fixtureDll("pe_fixture"));
    ASSERT_NE(image, nullptr);
    const auto write = exported<int (*)(const char*)>(*image, "fixture_write_stderr");
    testing::internal::CaptureStderr();
    const int written = write("from the image\n");
    // The capture sees what has reached the file descriptor, so whatever the stream still holds is
    // pushed out first.
    std::fflush(stderr);
    EXPECT_GE(written, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "from the image\n");
}

TEST(PeLoader, UnloadingTellsTheEntryPointOfTheDetach) {
    auto image = loadImage(fixtureDll("pe_fixture"));
    ASSERT_NE(image, nullptr);
    int detaches = 0;
    // The image keeps this address and counts through it when it is unloaded. As `image` is
    // declared before `detaches` it would be destroyed after it, so the reset below has to unload
    // it while the counter still exists.
    exported<void (*)(int*)>(*image, "fixture_count_detach")(&detaches);
    EXPECT_EQ(detaches, 0);
    image.reset();
    EXPECT_EQ(detaches, 1);
}

// The first copy takes the preferred base; the second must be relocated to work at all.
TEST(PeLoader, ASecondCopyIsRelocatedAndKeepsItsOwnDataAndTls) {
    // Both copies stay alive to the end of the test. If the first were released, the second could
    // take the preferred base and nothing would need relocating.
    const auto first = loadImage(fixtureDll("pe_fixture"));
    const auto second = loadImage(fixtureDll("pe_fixture"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    using Address = const void* (*)();
    EXPECT_NE(exported<Address>(*first, "fixture_data_address")(),
              exported<Address>(*second, "fixture_data_address")());
    // Both are checked after both loads, so a second load that disturbed the first copy's data or
    // TLS would show as well.
    for (const PeImage* image : {first.get(), second.get()}) {
        EXPECT_EQ(exported<IntFunction>(*image, "fixture_read_only_value")(), 7);
        EXPECT_EQ(exported<IntFunction>(*image, "fixture_tls_attach_callbacks")(), 1);
        EXPECT_EQ(exported<IntFunction>(*image, "fixture_tls_value")(), 0x5EED1234);
    }
}

TEST(PeLoaderDeathTest, AWriteToReadOnlyDataFaults) {
    const auto image = loadImage(fixtureDll("pe_fixture"));
    ASSERT_NE(image, nullptr);
    const auto write = exported<void (*)()>(*image, "fixture_write_read_only");
    // The write runs in a child process, which is the one to die. It must die of the signal
    // itself; ending with an exit code would not pass.
    EXPECT_EXIT(write(), testing::KilledBySignal(SIGSEGV), "");
}

// Names Windows exports but this host does not provide stay bound, as the file may never
// call them; a call names the function and ends the process.
TEST(PeLoaderDeathTest, ACallOfAnImportTheHostLacksEndsTheProcessNamingIt) {
    // This load already proves half the case: the unprovided imports do not stop the file from
    // loading.
    const auto image = loadImage(fixtureDll("pe_fixture"));
    ASSERT_NE(image, nullptr);
    // The messages are regular expressions matched against the child's standard error, hence the
    // escaped dots.
    const struct {
        const char* function;
        const char* message;
    } cases[] = {
        {"fixture_unknown_import", "uses KERNEL32\\.dll!GetComputerNameA, which pxhost cannot run"},
        {"fixture_unknown_runtime_import", "uses msvcrt\\.dll!_msize, which pxhost cannot run"},
    };
    for (const auto& c : cases) {
        const auto call = exported<IntFunction>(*image, c.function);
        EXPECT_DEATH(call(), c.message) << c.function;
    }
}

int64_t unixSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds are cut down to whole milliseconds: 2 s and 345678901 ns give 2345.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
// The cast keeps the low 32 bits, so after 4294967296 ms, about 49.7 days, the count starts again
// from 0.
int64_t tickMs() { return static_cast<uint32_t>(monotonicMs()); }  // wraps as GetTickCount
// This is the kernel's thread number, which in the main thread equals the process number.
int64_t threadId() { return static_cast<int64_t>(syscall(SYS_gettid)); }
int64_t processId() { return static_cast<int64_t>(getpid()); }
// The expected answer of the functions that return 1 instead of a reading.
int64_t one() { return 1; }

// The system's clocks, sleeping, thread identity and locks, each called by the library
// (directly, or through the C++ library as an author's code calls them) and compared with
// the host's own reading.
TEST(PeLoader, TheSystemFunctionsOfTimeThreadsAndLocksAnswerAsTheSystemDoes) {
    const auto image = loadImage(fixtureDll("pe_fixture"));
    ASSERT_NE(image, nullptr);
    using Reading = int64_t (*)();
    // The tolerance is in the unit of the reading: seconds beside unixSeconds, milliseconds beside
    // tickMs and monotonicMs. Thread and process numbers must match exactly.
    const struct {
        const char* function;
        int64_t (*expected)();
        int64_t tolerance;
    } cases[] = {
        {"fixture_system_time", &unixSeconds, 2},
        {"fixture_precise_system_time", &unixSeconds, 2},
        {"fixture_system_clock", &unixSeconds, 2},
        {"fixture_tick_count", &tickMs, 1000},
        {"fixture_tick_count64", &monotonicMs, 1000},
        {"fixture_performance_counter", &monotonicMs, 1000},
        {"fixture_steady_clock", &monotonicMs, 1000},
        {"fixture_sleep", &one, 0},
        {"fixture_sleep_ex", &one, 0},
        {"fixture_sleep_for", &one, 0},
        {"fixture_thread_id", &threadId, 0},
        {"fixture_process_id", &processId, 0},
        {"fixture_critical_section", &one, 0},
        {"fixture_mutex", &one, 0},
        {"fixture_event", &one, 0},
    };
    for (const auto& c : cases) {
        const int64_t answer = exported<Reading>(*image, c.function)();
        // The host's reading is taken after the library's, so time passes between them and a
        // second may turn over. The tolerance absorbs this.
        EXPECT_LE(std::llabs(answer - c.expected()), c.tolerance)
            << c.function << " answered " << answer;
    }
}

// ---- load errors, through the plug-in boundary --------------------------------------

std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators hand over the raw bytes and skip no white space. A file that did not
    // open gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The DOS header keeps the offset of the "PE" signature in the four bytes at 0x3C. The caller must
// pass at least 0x40 bytes; the test below first asserts more than 0x1000.
uint32_t peHeader(const std::vector<char>& bytes) {
    uint32_t offset = 0;
    std::memcpy(&offset, bytes.data() + 0x3C, sizeof offset);
    return offset;
}

// Writes in the host's byte order, which on i386 is the little-endian order of the file. The two
// bytes at `at` must lie inside the vector, as nothing checks it here.
void put16(std::vector<char>* bytes, size_t at, uint16_t value) {
    std::memcpy(bytes->data() + at, &value, sizeof value);
}

// `bytes` with the one occurrence of `from` replaced by `to`, of the same length.
std::vector<char> renamed(std::vector<char> bytes, const std::string& from, const std::string& to) {
    // Another length would shift all that follows, and the offsets stored in the file would point
    // to the wrong places.
    EXPECT_EQ(from.size(), to.size());
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    EXPECT_NE(at, bytes.end()) << from;
    // A second occurrence would leave it open which one the loader reads, so the name has to be
    // unique in the file.
    EXPECT_EQ(std::search(at + 1, bytes.end(), from.begin(), from.end()), bytes.end()) << from;
    if (at != bytes.end()) {
        std::copy(to.begin(), to.end(), at);
    }
    return bytes;
}

TEST(PeLoader, LoadErrorsSayWhatIsWrong) {
    const std::vector<char> good = readBytes(fixtureDll("pe_fixture"));
    ASSERT_GT(good.size(), 0x1000u);
    const uint32_t pe = peHeader(good);
    struct Case {
        const char* name;
        std::vector<char> bytes;
        const char* error;
    };
    std::vector<Case> cases;
    // Four bytes cannot hold the offset at 0x3C. Such a stub is reported as having no "MZ" header
    // even though the two letters are there.
    cases.push_back({"no_pe", {'M', 'Z', 0, 0}, "no \"MZ\" header"});
    std::vector<char> no_signature(good);
    no_signature[pe] = 'X';
    cases.push_back({"no_signature", no_signature, "no \"PE\" signature"});
    std::vector<char> amd64(good);
    // The machine field comes straight after the four-byte signature; 0x8664 stands for x86-64.
    put16(&amd64, pe + 4, 0x8664);
    cases.push_back({"amd64", amd64, "machine 0x8664 is not i386"});
    std::vector<char> pe32plus(good);
    // The optional header starts after the signature (4 bytes) and the file header (20 bytes), and
    // its first field is the format's magic number. The machine still says i386 here, so the magic
    // alone has to cause the refusal.
    put16(&pe32plus, pe + 24, 0x020B);
    cases.push_back({"pe32plus", pe32plus, "64-bit (PE32+)"});
    // The front half survives, so the headers still describe data that the file no longer holds.
    cases.push_back({"cut", std::vector<char>(good.begin(), good.begin() + good.size() / 2),
                     "lies outside the file"});
    // Imports Windows would not resolve: the file is refused at load, as Windows does.
    cases.push_back({"no_such_export", renamed(good, "_msize", "mallod"),
                     "msvcrt.dll has no export \"mallod\""});
    cases.push_back({"no_such_system_export", renamed(good, "GetComputerNameA", "GetComputerNameQ"),
                     "KERNEL32.dll has no export \"GetComputerNameQ\""});
    // Both library names have ten characters, as renamed() requires.
    cases.push_back({"other_library", renamed(good, "msvcrt.dll", "USER32.dll"),
                     "needs USER32.dll, which this host does not provide"});

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pe-loader-test";
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        const std::string path = (folder / (std::string(c.name) + ".dll")).string();
        // The stream is a temporary: it is destroyed at the end of this statement, which flushes
        // and closes the file before load() opens it.
        std::ofstream(path, std::ios::binary).write(c.bytes.data(), c.bytes.size());
        std::string error;
        // EXPECT and not ASSERT, so that one bad case neither hides the others nor skips the
        // removal of the folder.
        EXPECT_EQ(pxhost::PluginLibrary::load(path, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
    std::filesystem::remove_all(folder);

    // Both are unpatched files that fail later. The first is turned down by its own entry point;
    // pe_fixture loads as a PeImage in the tests above but lacks an export that a plug-in must
    // have.
    const struct {
        std::string path;
        const char* error;
    } fixtures[] = {
        {fixtureDll("pe_refuses"), "entry point answered FALSE"},
        {fixtureDll("pe_fixture"), "does not export getModuleProperties"},
    };
    for (const auto& f : fixtures) {
        std::string error;
        EXPECT_EQ(pxhost::PluginLibrary::load(f.path, &error), nullptr) << f.path;
        EXPECT_NE(error.find(f.error), std::string::npos) << error;
    }
}

// ---- relocations -----------------------------------------------------------------------

// The first copy takes the preferred base (or finds it taken); the second lies elsewhere.
// Every HIGHLOW target, the last of each block too, must move by the same distance, and
// nothing else may change.
TEST(PeLoader, EveryHighLowTargetOfAMovedImageIsRelocated) {
    using namespace pxhost::pe;
    const std::vector<char> file = readBytes(fixtureDll("pe_fixture"));
    const Bytes bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    Headers headers;
    std::string error;
    ASSERT_TRUE(readHeaders(bytes, &headers, &error)) << error;
    // This mapping is never read. It must stay alive while the next one is made, so that both
    // cannot lie at the preferred base.
    const auto first = MappedImage::map(bytes, headers, &error);
    const auto moved = MappedImage::map(bytes, headers, &error);
    ASSERT_TRUE(first && moved) << error;
    // At the preferred base the distance would be 0, and a relocation that did nothing would pass.
    ASSERT_NE(moved->address(), headers.image_base);
    // Unsigned arithmetic covers a move downwards too: from 0x10000000 to 0x0F000000 the distance
    // is 0xFF000000, and adding it wraps round to the right address.
    const uint32_t delta = moved->address() - headers.image_base;

    // A copy of the image before it is relocated. The loop below applies the table to this copy on
    // its own, so applyRelocations is measured against a second reading of the same table.
    std::vector<uint8_t> expected(moved->base(), moved->base() + moved->bytes().size());
    const Directory table = headers.directories[kDirectoryBaseReloc];
    size_t targets = 0;
    size_t blocks_ending_in_a_target = 0;
    // A block is a header of page RVA and block size, then 16-bit entries. The size counts the
    // header, so adding it leads to the next block.
    for (size_t block = table.rva; block + kRelocBlockHeaderSize <= size_t{table.rva} + table.size;
         block += moved->bytes().u32(block + 4)) {
        const uint32_t page = moved->bytes().u32(block);
        const size_t end = block + moved->bytes().u32(block + 4);
        // A block size of 0 would keep the loop on the same block for ever, so a block without
        // entries ends the test.
        ASSERT_GT(end, block + kRelocBlockHeaderSize);
        for (size_t entry = block + kRelocBlockHeaderSize; entry < end; entry += 2) {
            const uint16_t value = moved->bytes().u16(entry);
            // The top four bits are the type and the low twelve an offset into the page. With page
            // 0x2000, the entry 0x3A10 has type 3 (HIGHLOW) and the target 0x2A10. Entries of type
            // 0 pad a block and move nothing.
            if (value >> kRelocTypeShift != kRelocTypeHighLow) {
                continue;
            }
            uint32_t address = 0;
            const size_t target = page + (value & kRelocOffsetMask);
            // Copied bytewise, as a target need not lie on a four-byte boundary.
            std::memcpy(&address, expected.data() + target, sizeof address);
            address += delta;
            std::memcpy(expected.data() + target, &address, sizeof address);
            ++targets;
            // Counts the blocks whose last entry is a real target and not padding.
            blocks_ending_in_a_target += entry + 2 == end ? 1 : 0;
        }
    }
    ASSERT_GT(targets, 0u);
    ASSERT_GT(blocks_ending_in_a_target, 0u);  // else a lost last entry would go unseen

    ASSERT_TRUE(applyRelocations(*moved, headers, &error)) << error;
    // With no difference, mismatch stops at the end and this equals the size of the image.
    // Otherwise it is the RVA of the first wrong byte, including a byte that should have stayed as
    // it was.
    const auto differs =
        std::mismatch(expected.begin(), expected.end(), moved->base()).first - expected.begin();
    EXPECT_EQ(differs, static_cast<ptrdiff_t>(expected.size()))
        << "first difference at RVA 0x" << std::hex << differs;
}

// ---- what the imports answer ----------------------------------------------------------

TEST(PeLoader, SystemExportsComeFromTheImportLibraries) {
    using pxhost::win32::systemExports;
    using pxhost::win32::systemLibrary;
    // Library names are found in any case and come back in one fixed spelling. The table below
    // shows that function names are stricter: "Malloc" is not "malloc", and the decorated
    // "GetTickCount@0" is unknown.
    EXPECT_STREQ(systemLibrary("kernel32.DLL"), "KERNEL32.dll");
    EXPECT_STREQ(systemLibrary("MSVCRT.dll"), "msvcrt.dll");
    EXPECT_EQ(systemLibrary("USER32.dll"), nullptr);
    const struct {
        const char* library;
        const char* name;
        bool exported;
    } cases[] = {
        {"msvcrt.dll", "malloc", true},    {"msvcrt.dll", "_msize", true},
        {"msvcrt.dll", "_iob", true},      {"msvcrt.dll", "mallod", false},
        {"msvcrt.dll", "Malloc", false},   {"KERNEL32.dll", "GetTickCount", true},
        {"KERNEL32.dll", "malloc", false}, {"KERNEL32.dll", "GetTickCount@0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(systemExports(c.library, c.name), c.exported) << c.library << "!" << c.name;
    }
    // Every function the host stands in with is one Windows has under that name.
    for (const pxhost::win32::ExportTable& t : pxhost::win32::kExportTables) {
        for (const pxhost::win32::Export& e : *t.exports) {
            EXPECT_TRUE(systemExports(t.library, e.name)) << t.library << "!" << e.name;
        }
    }
}

// The calling convention is part of Function: the KERNEL32 functions are stdcall and remove their
// own arguments, those of msvcrt are cdecl. A wrong one would leave the stack pointer off after
// the call.
template <typename Function>
Function import(const char* dll, const char* name) {
    return reinterpret_cast<Function>(pxhost::win32::findImport(dll, name));
}

TEST(PeLoader, GetProcAddressOnTheHostAnswersOnlyTheProgramsExports) {
    using GetModuleHandleW = void*(__attribute__((stdcall))*)(const uint16_t*);
    using GetModuleHandleA = void*(__attribute__((stdcall))*)(const char*);
    using GetProcAddress = void*(__attribute__((stdcall))*)(void*, const char*);
    const auto module_w = import <GetModuleHandleW>("kernel32.dll", "GetModuleHandleW");
    const auto module_a = import <GetModuleHandleA>("KERNEL32.dll", "GetModuleHandleA");
    const auto proc = import <GetProcAddress>("KERNEL32.dll", "GetProcAddress");
    ASSERT_TRUE(module_w && module_a && proc);
    // A null name asks for the module of the running program itself, and proc() below searches
    // that.
    void* host = module_w(nullptr);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(proc(host, "px_host_clock_ms"), reinterpret_cast<void*>(&px_host_clock_ms));
    EXPECT_EQ(proc(host, "malloc"), nullptr);  // the C library's, not the program's
    EXPECT_EQ(proc(host, "no_such_export"), nullptr);
    // The unwinder asks for the shared runtime library: none is loaded.
    EXPECT_EQ(module_a("libgcc_s_dw2-1.dll"), nullptr);
}

#define STDCALL __attribute__((stdcall))

TEST(PeLoader, TlsSlotsAndLastErrorFollowTheSystem) {
    const auto alloc = import <uint32_t(STDCALL*)()>("KERNEL32.dll", "TlsAlloc");
    const auto set = import <int32_t(STDCALL*)(uint32_t, void*)>("KERNEL32.dll", "TlsSetValue");
    const auto get = import <void*(STDCALL*)(uint32_t)>("KERNEL32.dll", "TlsGetValue");
    const auto free = import <int32_t(STDCALL*)(uint32_t)>("KERNEL32.dll", "TlsFree");
    const auto last_error = import <uint32_t(STDCALL*)()>("KERNEL32.dll", "GetLastError");
    const auto set_last_error = import <void(STDCALL*)(uint32_t)>("KERNEL32.dll", "SetLastError");
    const uint32_t slot = alloc();
    int value = 0;
    ASSERT_TRUE(set(slot, &value));
    // Leaves an error behind on purpose, so that the 0 read after the successful get shows that
    // TlsGetValue cleared it.
    set_last_error(5);
    EXPECT_EQ(get(slot), &value);
    EXPECT_EQ(last_error(), 0u);  // a stored null is told from a failure by this
    ASSERT_TRUE(free(slot));
    // A freed slot also reads as null, so the pointer alone does not tell it from a slot that
    // stores null; the last error does.
    EXPECT_EQ(get(slot), nullptr);
    EXPECT_EQ(last_error(), 87u);  // ERROR_INVALID_PARAMETER: the slot is free
    EXPECT_FALSE(free(slot));
}

TEST(PeLoader, SemaphoresCountWithinTheirMaximum) {
    const auto create = import <void*(STDCALL*)(void*, int32_t, int32_t, const uint16_t*)>(
        "KERNEL32.dll", "CreateSemaphoreW");
    const auto release =
        import <int32_t(STDCALL*)(void*, int32_t, int32_t*)>("KERNEL32.dll", "ReleaseSemaphore");
    const auto wait =
        import <uint32_t(STDCALL*)(void*, uint32_t)>("KERNEL32.dll", "WaitForSingleObject");
    const auto close = import <int32_t(STDCALL*)(void*)>("KERNEL32.dll", "CloseHandle");
    constexpr uint32_t kWaitObject0 = 0;
    constexpr uint32_t kWaitTimeout = 0x102;
    // Starts at 1 with a maximum of 2. The first wait takes the count to 0, and the second, with a
    // timeout of 0, gives up at once.
    void* semaphore = create(nullptr, 1, 2, nullptr);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(wait(semaphore, 0), kWaitObject0);
    EXPECT_EQ(wait(semaphore, 0), kWaitTimeout);
    // Starts at -1, so that the 0 expected later must have been written by the call.
    int32_t previous = -1;
    // Raises the count from 0 to 2 and reports the count before. One more would make 3, which is
    // why the next release is refused.
    EXPECT_TRUE(release(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(release(semaphore, 1, nullptr));  // past the maximum of 2
    EXPECT_TRUE(close(semaphore));
    // The first close ended the handle, so closing it again must be reported as a failure.
    EXPECT_FALSE(close(semaphore));
}

// The host runs a library's audio and GUI sides on two threads: a critical section keeps
// them apart, and an event one thread sets ends the other's wait.
TEST(PeLoader, CriticalSectionsAndEventsWorkAcrossThreads) {
    // A 32-bit CRITICAL_SECTION is 24 bytes, six words of four. The host has to manage with the
    // memory the library sets aside for it.
    struct Section {
        void* words[6];
    } section{};
    const auto initialise =
        import <void(STDCALL*)(Section*)>("KERNEL32.dll", "InitializeCriticalSection");
    const auto enter = import <void(STDCALL*)(Section*)>("KERNEL32.dll", "EnterCriticalSection");
    const auto leave = import <void(STDCALL*)(Section*)>("KERNEL32.dll", "LeaveCriticalSection");
    const auto create_event = import <void*(STDCALL*)(void*, int32_t, int32_t, const char*)>(
        "KERNEL32.dll", "CreateEventA");
    const auto set_event = import <int32_t(STDCALL*)(void*)>("KERNEL32.dll", "SetEvent");
    const auto wait =
        import <uint32_t(STDCALL*)(void*, uint32_t)>("KERNEL32.dll", "WaitForSingleObject");
    constexpr int kRounds = 2000;
    constexpr uint32_t kInfinite = 0xFFFFFFFF;
    initialise(&section);
    int counter = 0;
    const auto count = [&] {
        for (int i = 0; i < kRounds; ++i) {
            enter(&section);
            // Reading, yielding and writing are kept apart to invite the other thread in between.
            // Without the lock both could read the same number, one increment would be lost and
            // the sum would fall short of 4000.
            const int seen = counter;
            std::this_thread::yield();
            counter = seen + 1;
            leave(&section);
        }
    };
    std::thread other(count);
    count();
    other.join();
    EXPECT_EQ(counter, 2 * kRounds);

    // The two zeros ask for an event that resets itself and starts unset. Once set it stays so
    // until a wait takes it, so it does not matter whether the setter runs before or after the
    // wait begins.
    void* event = create_event(nullptr, 0, 0, nullptr);
    ASSERT_NE(event, nullptr);
    std::thread setter([&] { set_event(event); });
    EXPECT_EQ(wait(event, kInfinite), 0u);
    setter.join();
}

TEST(PeLoader, TextImportsUseSixteenBitWideCharacters) {
    const auto to_wide =
        import <int32_t(STDCALL*)(uint32_t, uint32_t, const char*, int32_t, uint16_t*, int32_t)>(
            "KERNEL32.dll", "MultiByteToWideChar");
    // The host's own wchar_t has four bytes on Linux, so its C library's wcslen would take two of
    // these characters for one.
    const auto wcslen = import <size_t (*)(const uint16_t*)>("msvcrt.dll", "wcslen");
    uint16_t wide[8] = {};
    // A length of -1 reads up to and including the NUL, so "abc" counts 3 + 1 = 4. A buffer size
    // of 0 asks for the needed size and writes nothing.
    EXPECT_EQ(to_wide(0, 0, "abc", -1, nullptr, 0), 4);  // the size, with the NUL
    EXPECT_EQ(to_wide(0, 0, "abc", -1, wide, 8), 4);
    EXPECT_EQ(wcslen(wide), 3u);
    EXPECT_EQ(to_wide(0, 0, "abc", -1, wide, 2), 0);       // too small
    // The two bytes are one accented letter in UTF-8.
    EXPECT_EQ(to_wide(0, 0, "\xC3\xA9", -1, wide, 8), 0);  // beyond ASCII: refused
}

// ---- a caller that aligns the stack to 4 bytes only -----------------------------------

// Calls `function(argument)` with the stack `misalignment` bytes off 16-byte alignment.
int32_t callMisaligned(int32_t (*function)(int32_t), int32_t argument, uint32_t misalignment) {
    int32_t result = 0;
    // ESP is rounded down to 16, lowered by 12 and raised by the misalignment; the pushed argument
    // takes 4 more. At the call it is therefore off by exactly `misalignment`: for 4, -12 + 4 - 4
    // = -12, which is 4 past a multiple of 16. ESI holds the old stack pointer, since a callee
    // must preserve that register, and restoring it also drops the argument.
    asm volatile(
        "mov %%esp, %%esi\n\t"
        "and $-16, %%esp\n\t"
        "sub $12, %%esp\n\t"
        "add %3, %%esp\n\t"
        "push %2\n\t"
        "call *%1\n\t"
        "mov %%esi, %%esp\n\t"
        : "=a"(result)
        : "r"(function), "r"(argument), "r"(misalignment)
        : "esi", "ecx", "edx", "memory", "cc");
    return result;
}

// A host function keeping 16-byte aligned data on its stack, as SSE code does: it answers
// how far that data is off its alignment.
int32_t alignedLocalOffset(int32_t seed) {
    // Volatile keeps the array in memory. The compiler places it relative to the stack it expects,
    // so the offset is 0 when the function realigns the stack on entry.
    alignas(16) volatile float values[4] = {static_cast<float>(seed), 1, 2, 3};
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(&values[0]) % 16);
}

// Takes an unused argument to fit the signature callMisaligned expects.
int32_t boundClock(int32_t) { return import <int32_t (*)()>("msvcrt.dll", "clock")(); }

TEST(PeLoader, HostFunctionsRealignAStackAlignedTo4Bytes) {
    const HostClockAt at(77);
    // These are the four positions a stack aligned to 4 bytes can have within 16; 0 is the
    // ordinary case, for comparison.
    for (const uint32_t misalignment : {0u, 4u, 8u, 12u}) {
        EXPECT_EQ(callMisaligned(&alignedLocalOffset, 1, misalignment), 0) << misalignment;
        EXPECT_EQ(callMisaligned(&boundClock, 0, misalignment), 77) << misalignment;
    }
}

}  // namespace
