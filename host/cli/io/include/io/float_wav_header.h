// The header of a float WAV file as readers expect it. libsndfile writes float samples
// either with a 16-byte format chunk (no size field for the extension, which the format
// requires for anything but integer samples) or as WAVE_FORMAT_EXTENSIBLE, and sox warns
// about both ("wave header missing extended part of fmt chunk"). The plain IEEE-float
// header with its 18-byte format chunk is the one every reader takes quietly.
#pragma once

namespace pxcli {

// Rewrites, in place, the extensible header libsndfile wrote at the start of the file as
// the plain float one, the bytes it frees becoming a JUNK chunk that readers skip. A file
// whose header is not such a one is left alone. Answers false with errno set when the
// file cannot be read or written.
bool plainFloatWavHeader(int descriptor);

}  // namespace pxcli
