// The Windows files from a pxhost that cannot load them itself (the 64-bit one): the
// command goes to the 32-bit pxhost of the same build or install, which has the loader.
#pragma once

namespace pxcli {

// When this pxhost loads no Windows files and a word of the command line names one (a file,
// or a bare name on PX_PLUGIN_PATH, that starts with "MZ"), runs the 32-bit pxhost with the
// same arguments in this process's place, under qemu-i386 when the kernel cannot run 32-bit
// programs. Returns when no Windows file is named; when the 32-bit pxhost or qemu-i386 is
// missing, prints one line saying which and how to get it, and ends with status 1.
void handOverWindowsFiles(int argc, char** argv);

}  // namespace pxcli
