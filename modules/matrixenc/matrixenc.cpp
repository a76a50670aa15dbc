// Registry of matrixenc: one audio-only module.
#include <array>

#include "Module.h"
#include "PXModuleMain.h"

namespace {

constexpr std::array<PXModuleRow, 1> kRows{{
    {Module::kName, Module::kName, Module::kAbout, false, 0, 0, &px_make_audio<Module>, nullptr},
}};

}  // namespace

PX_MODULE_MAIN(kRows)
