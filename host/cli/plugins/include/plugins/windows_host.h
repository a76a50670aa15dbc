// Files a pxhost cannot load itself (the 64-bit one: Windows files and 32-bit Linux ones)
// go to the 32-bit pxhost of the same build or install, which loads both.
#pragma once

#include <string>

namespace pxcli {

// Called first in main. When words of the command line name plug-in files that this pxhost
// cannot load (a file, or a bare name on PX_PLUGIN_PATH): if they are the only plug-in
// files named, runs the 32-bit pxhost with the same arguments in this process's place,
// under qemu-i386 when the kernel cannot run 32-bit programs; if files of both kinds are
// named, runs each kind in its own pxhost, one after the other, and ends with the worse
// status (a JUnit file of validate then holds both runs' suites). Returns when every file
// named is this pxhost's own. When the 32-bit pxhost or qemu-i386 is missing, prints one
// line saying which and how to get it, and ends with status 1.
void handOverWindowsFiles(int argc, char** argv);

// For files found later than the command line (a patch's plug-ins): when `path` is a file
// this pxhost cannot load, runs the whole command line in the 32-bit pxhost as above.
void handOverForeignFile(const std::string& path);

}  // namespace pxcli
