#include "pe_call_stack.h"

#include <atomic>
#include <cstring>
#include <optional>

#include "pe_unwind.h"
#include "win32_thread_block.h"

namespace pxhost::pe {
namespace {

// Room for the sections of every image a process loads.
constexpr size_t kSectionRoom = 128;
// How far above the copy of its return address a function that realigns its stack keeps
// the original: the padding to a 16-byte boundary and the registers saved before it.
constexpr size_t kRealignWords = 8;
// How far up the stack the walk looks: frames with a few kilobytes of locals fit.
constexpr size_t kScanWords = 4096;
// A direct call's target starts the function holding the return address found before it,
// at most this far before that address.
constexpr uintptr_t kLongestFunction = 64 * 1024;
// The longest call instruction: FF /2 with a SIB byte and a 32-bit displacement.
constexpr size_t kLongestCall = 7;

constexpr uint8_t kCallRelative = 0xE8;
constexpr size_t kCallRelativeLength = 5;
constexpr uint8_t kGroup5 = 0xFF;  // FF /2 is an indirect call, FF /4 an indirect jump
constexpr uint8_t kModRmRegMask = 0x38;
constexpr uint8_t kRegCall = 0x10;
constexpr uint8_t kRegJump = 0x20;
constexpr uint8_t kJumpRelative = 0xE9;
constexpr uint8_t kJumpShort = 0xEB;

// A readable section of a loaded image.
struct SectionRange {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<SectionKind> kind{SectionKind::kData};
    std::atomic<uintptr_t> image{0};
};
SectionRange sections[kSectionRoom];

// The section of `kind` holding the bytes [address - before, address]; null if none.
const SectionRange* sectionOf(uintptr_t address, size_t before, SectionKind kind,
                              bool any_kind = false) {
    for (const SectionRange& range : sections) {
        const uintptr_t begin = range.begin.load(std::memory_order_acquire);
        if (begin != 0 && address >= begin + before &&
            address < range.end.load(std::memory_order_relaxed) &&
            (any_kind || range.kind.load(std::memory_order_relaxed) == kind)) {
            return &range;
        }
    }
    return nullptr;
}

bool inImageCode(uintptr_t address, size_t before) {
    return sectionOf(address, before, SectionKind::kCode) != nullptr;
}

// Whether the `size` bytes at `address` lie in a loaded image's section, so may be read.
bool inImage(uintptr_t address, size_t size) {
    return sectionOf(address + size - 1, size - 1, SectionKind::kData, true) != nullptr;
}

// How far above the stack pointer at `pc` its frame's canonical address lies, by the frame
// information of the image whose code holds `pc`.
std::optional<uint32_t> frameSizeOf(uintptr_t pc) {
    const SectionRange* code = sectionOf(pc, 0, SectionKind::kCode);
    if (code == nullptr) {
        return std::nullopt;
    }
    const uintptr_t image = code->image.load(std::memory_order_relaxed);
    for (const SectionRange& range : sections) {
        const uintptr_t begin = range.begin.load(std::memory_order_acquire);
        if (begin != 0 && range.kind.load(std::memory_order_relaxed) == SectionKind::kFrames &&
            range.image.load(std::memory_order_relaxed) == image) {
            return frameSizeAt(reinterpret_cast<const uint8_t*>(begin),
                               range.end.load(std::memory_order_relaxed) - begin, pc);
        }
    }
    return std::nullopt;
}

uint8_t byteAt(uintptr_t address) { return *reinterpret_cast<const uint8_t*>(address); }

uint32_t wordAt(uintptr_t address) {
    uint32_t word = 0;
    std::memcpy(&word, reinterpret_cast<const void*>(address), sizeof word);
    return word;
}

// The length of the FF /n instruction whose ModRM byte (and SIB byte) these are, in
// 32-bit addressing.
size_t group5Length(uint8_t modrm, uint8_t sib) {
    const unsigned mod = modrm >> 6;
    const unsigned rm = modrm & 7;
    constexpr unsigned kSib = 4;
    constexpr unsigned kAbsolute = 5;
    switch (mod) {
    case 0:
        if (rm == kSib) {
            return (sib & 7) == kAbsolute ? 7 : 3;
        }
        return rm == kAbsolute ? 6 : 2;
    case 1:
        return rm == kSib ? 4 : 3;
    case 2:
        return rm == kSib ? 7 : 6;
    default:
        return 2;
    }
}

// FF /n through an absolute address ([disp32]): an import's stub or call.
constexpr uint8_t kModRmAbsolute = 0x05;
constexpr size_t kAbsoluteLength = 6;
constexpr uintptr_t kUnknown = 0;  // a target the instruction alone does not give
constexpr uintptr_t kOutside = 1;  // a target outside every image

// Where the pointer at `address` (in an image) leads: outside every image, or its value.
uintptr_t pointerTarget(uintptr_t address) {
    if (!inImage(address, sizeof(uint32_t))) {
        return kUnknown;
    }
    const uintptr_t target = wordAt(address);
    return inImageCode(target, 0) ? target : kOutside;
}

// Where the code at `target` goes, following the jumps import stubs and aliases are made
// of: kOutside when it leaves the images (an import bound to the host).
uintptr_t finalTarget(uintptr_t target) {
    constexpr int kMostJumps = 4;
    for (int jump = 0; jump < kMostJumps && inImageCode(target, 0); ++jump) {
        const uint8_t opcode = byteAt(target);
        if (opcode == kJumpRelative && inImageCode(target + kCallRelativeLength - 1, 0)) {
            target += kCallRelativeLength + wordAt(target + 1);
        } else if (opcode == kJumpShort && inImageCode(target + 1, 0)) {
            target += 2 + static_cast<uintptr_t>(static_cast<int8_t>(byteAt(target + 1)));
        } else if (opcode == kGroup5 && inImageCode(target + kAbsoluteLength - 1, 0) &&
                   byteAt(target + 1) == (kRegJump | kModRmAbsolute)) {
            target = pointerTarget(wordAt(target + 2));
        } else {
            return target;
        }
    }
    return inImageCode(target, 0) ? target : kOutside;
}

// The function a call made it into can hold the return address found before it.
bool reaches(uintptr_t target, uintptr_t callee) {
    return target < callee && callee - target <= kLongestFunction;
}

// Whether an indirect call ends at `address` and could have led to `callee`.
bool indirectCallEndsAt(uintptr_t address, uintptr_t callee) {
    for (size_t length = 2; length <= kLongestCall; ++length) {
        const uintptr_t at = address - length;
        const uint8_t modrm = byteAt(at + 1);
        if (byteAt(at) != kGroup5 || (modrm & kModRmRegMask) != kRegCall ||
            group5Length(modrm, byteAt(at + 2)) != length) {
            continue;
        }
        if (modrm != (kRegCall | kModRmAbsolute)) {
            return true;  // through a register: any function
        }
        const uintptr_t target = pointerTarget(wordAt(at + 2));
        return target == kUnknown || (target != kOutside && reaches(finalTarget(target), callee));
    }
    return false;
}

// Whether `word` is the return address of a call in image code that could have led to the
// code at `callee` (the return address found before it). A word left by a call into the
// host (an import) is not: the host's functions keep copies of their return addresses
// below the real ones, where the stack then holds the runtime's frames.
bool returnsFromCallTo(uintptr_t word, uintptr_t callee) {
    if (!inImageCode(word, kLongestCall)) {
        return false;
    }
    if (byteAt(word - kCallRelativeLength) == kCallRelative &&
        reaches(finalTarget(word + wordAt(word - sizeof(uint32_t))), callee)) {
        return true;
    }
    return indirectCallEndsAt(word, callee);
}

}  // namespace

void addImageSection(const uint8_t* begin, const uint8_t* end, SectionKind kind,
                     const uint8_t* image) {
    for (SectionRange& range : sections) {
        if (range.begin.load(std::memory_order_relaxed) == 0) {
            range.end.store(reinterpret_cast<uintptr_t>(end), std::memory_order_relaxed);
            range.kind.store(kind, std::memory_order_relaxed);
            range.image.store(reinterpret_cast<uintptr_t>(image), std::memory_order_relaxed);
            range.begin.store(reinterpret_cast<uintptr_t>(begin), std::memory_order_release);
            return;
        }
    }
}

void removeImageSection(const uint8_t* begin) {
    for (SectionRange& range : sections) {
        if (range.begin.load(std::memory_order_relaxed) == reinterpret_cast<uintptr_t>(begin)) {
            range.begin.store(0, std::memory_order_release);
        }
    }
}

size_t imageCallers(const void* innermost, const void* stack, const void** callers, size_t room) {
    if (room == 0) {
        return 0;
    }
    callers[0] = innermost;
    const auto* slot = static_cast<const uintptr_t*>(stack) - 1;
    const auto* top = reinterpret_cast<const uintptr_t*>(win32::threadBlock().stack_base);
    const auto innermost_word = reinterpret_cast<uintptr_t>(innermost);
    if (slot >= top || *slot != innermost_word) {
        return 1;
    }
    // A host function that realigns its stack answers the address above the copy of its
    // return address it pushed: the original lies a few words higher.
    for (const uintptr_t* above = slot + 1; above < top && above <= slot + kRealignWords; ++above) {
        slot = *above == innermost_word ? above : slot;
    }
    size_t found = 1;
    uintptr_t pc = innermost_word;
    // Exactly, frame by frame, while the frame information says where each return address
    // lies: at the call before `pc`, the stack pointer is just above the slot found last.
    while (found < room) {
        const auto size = frameSizeOf(pc - 1);
        if (!size || *size % sizeof(uintptr_t) != 0 ||
            static_cast<size_t>(top - slot - 1) < *size / sizeof(uintptr_t)) {
            break;
        }
        const uintptr_t* next = slot + *size / sizeof(uintptr_t);
        if (!inImageCode(*next, kLongestCall)) {
            return found;  // back in the host, or not a return address after all
        }
        slot = next;
        pc = *slot;
        callers[found++] = reinterpret_cast<const void*>(pc);
    }
    // Without frame information, by the words that look like return addresses.
    const uintptr_t* end =
        top - slot > static_cast<ptrdiff_t>(kScanWords) ? slot + kScanWords : top;
    for (const uintptr_t* at = slot + 1; at < end && found < room; ++at) {
        if (returnsFromCallTo(*at, pc)) {
            pc = *at;
            callers[found++] = reinterpret_cast<const void*>(pc);
        }
    }
    return found;
}

}  // namespace pxhost::pe
