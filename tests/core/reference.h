// A deliberately plain reference for the three conversions, written step by step as the
// rules state them, with the small operations of rule_ops.h (list of pieces,
// JoinTexts/RightBytes/HexDigits per piece, JoinBytes per byte). Only the growing result is
// kept in chunks, so that the reference stays linear on long generated inputs.
#pragma once

#include "core/listing_check.h"
#include "core/text.h"

namespace marvek::reference {

Text TextToHex(const Text& text);
Text HexToText(const Text& listing, CodePageId codePage = CodePageId::k936);
Text RemoveSpaces(const Text& text, CodePageId codePage = CodePageId::k936);
ListingCheck CheckListing(const Text& listing, CodePageId codePage = CodePageId::k936);

}  // namespace marvek::reference
