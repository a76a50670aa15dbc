/*
 * Turns a code address into readable text by trying sources in turn. Registered namers go first,
 * in the order they were added; then the dynamic loader finds the file holding the address, and
 * that file's own symbol table is searched. An exported symbol comes next, and a bare offset into
 * the file is the last resort.
 */
#include "code_name.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "elf_symbols.h"

namespace pxrt {
namespace {

// Built on first use, so a namer can be added even from another file's static initialiser. No lock
// guards the list: finish adding before other threads call nameCode.
std::vector<CodeNamer>& namers() {
    static std::vector<CodeNamer> registered;
    return registered;
}

std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

void addCodeNamer(CodeNamer namer) { namers().push_back(namer); }

std::string demangled(const std::string& name) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> text(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && text ? std::string(text.get()) : name;
}

std::optional<std::string> nameCode(const void* address) {
    for (const CodeNamer namer : namers()) {
        if (auto name = namer(address)) {
            return *name;
        }
    }
    // A return address follows its call: the byte before it is in the calling function,
    // even when the call is the function's last instruction.
    const auto at = reinterpret_cast<uintptr_t>(address) - 1;
    Dl_info info{};
    ElfW(Sym)* symbol = nullptr;
    if (dladdr1(reinterpret_cast<const void*>(at), &info, reinterpret_cast<void**>(&symbol),
                RTLD_DL_SYMENT) == 0 ||
        info.dli_fname == nullptr) {
        return std::nullopt;
    }
    const auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
    const std::string file = std::filesystem::path(info.dli_fname).filename().string();
    const uint64_t offset = reinterpret_cast<uintptr_t>(address) - base;
    if (const auto function = elfFunctionAt(info.dli_fname, at - base)) {
        // The lookup used the address less one, so 1 is added back: for a function at 0x100 and a
        // return address of 0x12c, the offset found is 0x2b and "+0x2c" is printed.
        return demangled(function->name) + "+" + hex(function->offset + 1) + " in " + file;
    }
    // No symbol table: an exported symbol names the address only if it holds it.
    if (info.dli_sname != nullptr && symbol != nullptr && info.dli_saddr != nullptr &&
        at - reinterpret_cast<uintptr_t>(info.dli_saddr) < symbol->st_size) {
        return demangled(info.dli_sname) + "+" +
               hex(reinterpret_cast<uintptr_t>(address) -
                   reinterpret_cast<uintptr_t>(info.dli_saddr)) +
               " in " + file;
    }
    return file + "+" + hex(offset);
}

}  // namespace pxrt
