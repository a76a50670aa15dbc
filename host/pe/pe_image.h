// A 32-bit Windows library (PE32, i386) loaded into the host: mapped with its sections'
// protections, relocated, its imports bound to the host's own functions, its TLS set up
// and its entry point told of the attach; told of the detach when it is destroyed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pe_headers.h"
#include "pe_mapping.h"
#include "pe_tls.h"

namespace pxhost::pe {

class PeImage {
public:
    // Loads the image in `path`; null with `error` set when the file is not a PE32 image
    // for i386, cannot be mapped or bound, or its entry point answers FALSE.
    static std::unique_ptr<PeImage> load(const std::string& path, std::string* error);
    ~PeImage();
    PeImage(const PeImage&) = delete;
    PeImage& operator=(const PeImage&) = delete;

    // The function the image exports as `name`; null when it exports none.
    void* symbol(const char* name) const;

    // The export `name` of the loaded image whose base address is `module`; null when no
    // image is loaded there or it exports no such name.
    static void* exportOf(const void* module, const char* name);

    // The code at `address` in a loaded image, for a finding: "Gain::process(int, int)+0x2c
    // in name.dll" by the functions of its debug file (pe_debug_symbols.h), else
    // "name.dll+0x1a2c" (its RVA), with "(0x4a0 past the export makeModule)" when an export
    // precedes it in its section; nothing outside every loaded image. `address` is a
    // return address.
    static std::optional<std::string> nameLoadedCode(const void* address);

private:
    PeImage(Headers headers, std::unique_ptr<MappedImage> image, std::string path);
    bool attach(std::string* error);
    bool callEntry(uint32_t reason) const;

    Headers m_headers;
    std::unique_ptr<MappedImage> m_image;
    std::string m_path;
    ImageTls m_tls;
    bool m_attached = false;
};

}  // namespace pxhost::pe
