// The calls that led to a call a loaded Windows image made into the host, for a real-time
// finding that names the image's own function rather than the runtime code it linked in
// (operator new, which calls malloc). The images' code keeps no frame pointers: the walk
// goes frame by frame by the images' call frame information where it can (pe_unwind.h),
// and beyond it scans the stack for return addresses: words that point into an image's
// code just after a call instruction, and, for a direct call, one whose target can hold the
// return address found before it (a word left over from an earlier call seldom does).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxhost::pe {

// What a section of an image holds, for the walk.
enum class SectionKind : uint8_t { kData, kCode, kFrames };

// Marks [begin, end) as a readable section of the loaded image at `image`, holding `kind`
// (kFrames: its .eh_frame call frame information), and forgets it again. The thread that
// loads and unloads images calls them; the walk may read the marks on any thread meanwhile.
void addImageSection(const uint8_t* begin, const uint8_t* end, SectionKind kind,
                     const uint8_t* image);
void removeImageSection(const uint8_t* begin);

// A pxrt::CallerWalk: `innermost` (the return address of the host function the image
// called, lying just below `stack`), then the return addresses above it into image code,
// up to the calling thread's stack top at most. Allocates nothing, takes no lock.
size_t imageCallers(const void* innermost, const void* stack, const void** callers, size_t room);

}  // namespace pxhost::pe
