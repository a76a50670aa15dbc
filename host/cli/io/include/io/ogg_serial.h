// libsndfile gives each Ogg stream a random serial number, so the same samples would make
// different bytes on every run; a file we write gets a fixed one instead.
#pragma once

namespace pxcli {

// Rewrites the serial number of every page of the Ogg file open in `descriptor` to one
// fixed value, with each page's checksum made anew. Answers false on a read or write
// failure (errno says why); a file that is not Ogg is left as it is.
bool fixOggSerial(int descriptor);

}  // namespace pxcli
