#pragma once
// The nesting a DICOM data set describes, walked before DCMTK reads it. DCMTK reads every sequence
// and item by recursion, with no bound of its own: a few tens of kilobytes of sequences nested
// thousands deep overflow the stack. The element headers are walked here first, with a list of
// open levels instead of recursion, each header taken as DCMTK takes it (its dictionary for the
// headers without a VR, its VR rules for the size of a length field, the values it reads as
// sequences), so that a data set nested deeper than kDcmMaxNesting is refused before DCMTK sees it.
#include <cstdint>
#include <vector>

namespace QOR {

// Sequences within sequences a data set may hold; real files hold a handful.
constexpr int kDcmMaxNesting = 64;

// Damaged: a structure DCMTK does not read (an item outside a sequence, an element among a
// sequence's items), where DCMTK's reading and the walk would part.
enum class EDcmWalk { Ok, TooDeep, Damaged };

// Walks a file as DCMTK's loadFile reads it: its file meta information (after the preamble, or at
// the start), then its data set in the transfer syntax it names, or in every one when it names
// none. A deflated data set is left to DcmWalkInflated (*deflated). The work is linear in the
// file's bytes; a file that cannot be read walks Ok (DCMTK fails on it too).
EDcmWalk DcmWalkFile(const char* path, bool* deflated);

// Walks an inflated data set, explicit little endian as it is read.
EDcmWalk DcmWalkInflated(const std::vector<uint8_t>& bytes);

}  // namespace QOR
