#include "pe_unwind.h"

#include <cstring>

namespace pxhost::pe {
namespace {

constexpr uint32_t kCieId = 0;
constexpr uint32_t kExtendedLength = 0xFFFFFFFF;  // 64-bit records: never in a PE32 image
constexpr uint8_t kVersion1 = 1;
constexpr uint8_t kVersion3 = 3;
constexpr uint32_t kStackPointer = 4;  // DWARF's number for esp on i386

// Pointer encodings (DW_EH_PE_*): the form, and what it is relative to.
constexpr uint8_t kEncodingOmit = 0xFF;
constexpr uint8_t kFormMask = 0x0F;
constexpr uint8_t kAbsolute = 0x00;
constexpr uint8_t kUdata2 = 0x02;
constexpr uint8_t kUdata4 = 0x03;
constexpr uint8_t kSdata2 = 0x0A;
constexpr uint8_t kSdata4 = 0x0B;
constexpr uint8_t kRelationMask = 0x70;
constexpr uint8_t kPcRelative = 0x10;
constexpr uint8_t kIndirect = 0x80;

// Call frame instructions (DW_CFA_*).
constexpr uint8_t kPrimaryMask = 0xC0;
constexpr uint8_t kAdvanceLoc = 0x40;
constexpr uint8_t kOffset = 0x80;
constexpr uint8_t kRestore = 0xC0;
constexpr uint8_t kOperandMask = 0x3F;
enum : uint8_t {
    kNop = 0x00,
    kSetLoc = 0x01,
    kAdvanceLoc1 = 0x02,
    kAdvanceLoc2 = 0x03,
    kAdvanceLoc4 = 0x04,
    kOffsetExtended = 0x05,
    kRestoreExtended = 0x06,
    kUndefined = 0x07,
    kSameValue = 0x08,
    kRegister = 0x09,
    kRememberState = 0x0A,
    kRestoreState = 0x0B,
    kDefCfa = 0x0C,
    kDefCfaRegister = 0x0D,
    kDefCfaOffset = 0x0E,
    kDefCfaExpression = 0x0F,
    kExpression = 0x10,
    kOffsetExtendedSf = 0x11,
    kDefCfaSf = 0x12,
    kDefCfaOffsetSf = 0x13,
    kValOffset = 0x14,
    kValOffsetSf = 0x15,
    kValExpression = 0x16,
    kGnuArgsSize = 0x2E,
    kGnuNegativeOffsetExtended = 0x2F,
};
constexpr size_t kStateRoom = 8;  // remembered states, nested

// Reads forward through [at, end); once a read runs past the end, every read answers 0.
class Reader {
public:
    Reader(const uint8_t* at, const uint8_t* end) : m_at(at), m_end(end) {}
    bool ok() const { return m_ok; }
    const uint8_t* at() const { return m_at; }
    bool atEnd() const { return m_at >= m_end; }

    uint8_t u8() { return take(1) ? m_at[-1] : 0; }
    uint16_t u16() { return fixed<uint16_t>(); }
    uint32_t u32() { return fixed<uint32_t>(); }
    uint64_t uleb() {
        uint64_t value = 0;
        for (unsigned shift = 0; m_ok; shift += 7) {
            const uint8_t byte = u8();
            value |= shift < 64 ? uint64_t{byte & 0x7Fu} << shift : 0;
            if ((byte & 0x80) == 0) {
                break;
            }
        }
        return value;
    }
    int64_t sleb() {
        uint64_t value = 0;
        unsigned shift = 0;
        uint8_t byte = 0x80;
        while (m_ok && (byte & 0x80) != 0) {
            byte = u8();
            value |= shift < 64 ? uint64_t{byte & 0x7Fu} << shift : 0;
            shift += 7;
        }
        if (shift < 64 && (byte & 0x40) != 0) {
            value |= ~uint64_t{0} << shift;
        }
        return static_cast<int64_t>(value);
    }
    const char* text() {
        const auto* start = reinterpret_cast<const char*>(m_at);
        while (m_ok && u8() != 0) {
        }
        return start;
    }
    void skip(uint64_t count) { take(count); }
    // A pointer in `encoding`; false when the encoding is one this reader does not know.
    bool pointer(uint8_t encoding, uintptr_t* value) {
        const auto here = reinterpret_cast<uintptr_t>(m_at);
        uintptr_t raw = 0;
        switch (encoding & kFormMask) {
        case kAbsolute:
        case kUdata4:
            raw = u32();
            break;
        case kSdata4:
            raw = static_cast<uintptr_t>(static_cast<int32_t>(u32()));
            break;
        case kUdata2:
            raw = u16();
            break;
        case kSdata2:
            raw = static_cast<uintptr_t>(static_cast<int16_t>(u16()));
            break;
        default:
            return false;
        }
        if ((encoding & kIndirect) != 0) {
            return false;
        }
        switch (encoding & kRelationMask) {
        case 0:
            *value = raw;
            return true;
        case kPcRelative:
            *value = here + raw;
            return true;
        default:
            return false;
        }
    }

private:
    bool take(uint64_t count) {
        if (!m_ok || count > static_cast<uint64_t>(m_end - m_at)) {
            m_ok = false;
            return false;
        }
        m_at += count;
        return true;
    }
    template <typename T>
    T fixed() {
        T value = 0;
        if (take(sizeof value)) {
            std::memcpy(&value, m_at - sizeof value, sizeof value);
        }
        return value;
    }

    const uint8_t* m_at;
    const uint8_t* m_end;
    bool m_ok = true;
};

// What a common information entry gives its frame description entries.
struct Cie {
    uint64_t code_alignment = 1;
    int64_t data_alignment = 0;
    uint8_t pointer_encoding = kAbsolute;
    bool has_augmentation_data = false;
    const uint8_t* instructions = nullptr;
    const uint8_t* end = nullptr;
};

bool readCie(const uint8_t* record, const uint8_t* section_end, Cie* cie) {
    Reader r(record, section_end);
    const uint32_t length = r.u32();
    if (length == 0 || length == kExtendedLength || !r.ok() ||
        length > static_cast<size_t>(section_end - r.at())) {
        return false;
    }
    cie->end = r.at() + length;
    Reader body(r.at(), cie->end);
    const uint8_t version = (body.u32(), body.u8());
    if (version != kVersion1 && version != kVersion3) {
        return false;
    }
    const char* augmentation = body.text();
    if (!body.ok() || (augmentation[0] != 0 && augmentation[0] != 'z')) {
        return false;
    }
    cie->code_alignment = body.uleb();
    cie->data_alignment = body.sleb();
    if (version == kVersion1) {
        body.u8();  // the return address register
    } else {
        body.uleb();
    }
    if (augmentation[0] == 'z') {
        cie->has_augmentation_data = true;
        const uint64_t data_length = body.uleb();
        const uint8_t* data_end = body.at() + data_length;
        for (const char* a = augmentation + 1; *a != 0 && body.ok(); ++a) {
            if (*a == 'R') {
                cie->pointer_encoding = body.u8();
            } else if (*a == 'P') {
                uintptr_t personality = 0;
                if (!body.pointer(body.u8(), &personality)) {
                    return false;
                }
            } else if (*a == 'L') {
                body.u8();
            } else if (*a != 'S') {
                return false;
            }
        }
        if (!body.ok() || body.at() > data_end) {
            return false;
        }
        body.skip(static_cast<uint64_t>(data_end - body.at()));
    }
    cie->instructions = body.at();
    return body.ok();
}

// The rule for the frame's canonical address, and the rules remembered.
struct CfaRule {
    uint64_t reg = kStackPointer;
    int64_t offset = 0;
    bool known = true;
};

// Runs the instructions in [at, end) from `location`, stopping at the first row past `pc`;
// false when an instruction is one this reader does not know.
bool run(const uint8_t* at, const uint8_t* end, const Cie& cie, uintptr_t location, uintptr_t pc,
         CfaRule* rule) {
    CfaRule remembered[kStateRoom];
    size_t depth = 0;
    Reader r(at, end);
    auto advance = [&](uint64_t delta) {
        location += static_cast<uintptr_t>(delta * cie.code_alignment);
        return location <= pc;
    };
    while (!r.atEnd() && r.ok()) {
        const uint8_t op = r.u8();
        const uint8_t operand = op & kOperandMask;
        switch (op & kPrimaryMask) {
        case kAdvanceLoc:
            if (!advance(operand)) {
                return true;
            }
            continue;
        case kOffset:
            r.uleb();
            continue;
        case kRestore:
            continue;
        default:
            break;
        }
        switch (op) {
        case kNop:
        case kRestoreExtended:
        case kUndefined:
        case kSameValue:
            if (op != kNop) {
                r.uleb();
            }
            break;
        case kSetLoc: {
            uintptr_t target = 0;
            if (!r.pointer(cie.pointer_encoding, &target)) {
                return false;
            }
            if (target > pc) {
                return true;
            }
            location = target;
            break;
        }
        case kAdvanceLoc1:
            if (!advance(r.u8())) {
                return true;
            }
            break;
        case kAdvanceLoc2:
            if (!advance(r.u16())) {
                return true;
            }
            break;
        case kAdvanceLoc4:
            if (!advance(r.u32())) {
                return true;
            }
            break;
        case kOffsetExtended:
        case kRegister:
        case kValOffset:
        case kGnuNegativeOffsetExtended:
            r.uleb();
            r.uleb();
            break;
        case kOffsetExtendedSf:
        case kValOffsetSf:
            r.uleb();
            r.sleb();
            break;
        case kRememberState:
            if (depth == kStateRoom) {
                return false;
            }
            remembered[depth++] = *rule;
            break;
        case kRestoreState:
            if (depth == 0) {
                return false;
            }
            *rule = remembered[--depth];
            break;
        case kDefCfa:
            rule->reg = r.uleb();
            rule->offset = static_cast<int64_t>(r.uleb());
            rule->known = true;
            break;
        case kDefCfaSf:
            rule->reg = r.uleb();
            rule->offset = r.sleb() * cie.data_alignment;
            rule->known = true;
            break;
        case kDefCfaRegister:
            rule->reg = r.uleb();
            break;
        case kDefCfaOffset:
            rule->offset = static_cast<int64_t>(r.uleb());
            break;
        case kDefCfaOffsetSf:
            rule->offset = r.sleb() * cie.data_alignment;
            break;
        case kDefCfaExpression:
            rule->known = false;
            r.skip(r.uleb());
            break;
        case kExpression:
        case kValExpression:
            r.uleb();
            r.skip(r.uleb());
            break;
        case kGnuArgsSize:
            r.uleb();
            break;
        default:
            return false;
        }
    }
    return r.ok();
}

}  // namespace

bool looksLikeFrameInfo(const uint8_t* bytes, size_t size) {
    Cie cie;
    Reader r(bytes, bytes + size);
    const uint32_t id = (r.u32(), r.u32());
    return r.ok() && id == kCieId && readCie(bytes, bytes + size, &cie);
}

std::optional<uint32_t> frameSizeAt(const uint8_t* frames, size_t size, uintptr_t pc) {
    const uint8_t* const end = frames + size;
    for (const uint8_t* record = frames; record < end;) {
        Reader r(record, end);
        const uint32_t length = r.u32();
        if (!r.ok() || length == 0 || length == kExtendedLength ||
            length > static_cast<size_t>(end - r.at())) {
            return std::nullopt;
        }
        const uint8_t* const next = r.at() + length;
        const uint8_t* const id_at = r.at();
        const uint32_t id = r.u32();
        Cie cie;
        if (id != kCieId && id <= static_cast<uintptr_t>(id_at - frames) &&
            readCie(id_at - id, end, &cie)) {
            Reader fde(r.at(), next);
            uintptr_t begin = 0;
            uintptr_t range = 0;
            if (fde.pointer(cie.pointer_encoding, &begin) &&
                fde.pointer(cie.pointer_encoding & kFormMask, &range) && pc >= begin &&
                pc - begin < range) {
                if (cie.has_augmentation_data) {
                    fde.skip(fde.uleb());
                }
                CfaRule rule;
                if (!fde.ok() || !run(cie.instructions, cie.end, cie, begin, pc, &rule) ||
                    !run(fde.at(), next, cie, begin, pc, &rule) || !rule.known ||
                    rule.reg != kStackPointer || rule.offset <= 0) {
                    return std::nullopt;
                }
                return static_cast<uint32_t>(rule.offset);
            }
        }
        record = next;
    }
    return std::nullopt;
}

}  // namespace pxhost::pe
