#pragma once
// Integers and texts on byte streams: an integer is its 4 bytes, least significant first; a
// text is a 4-byte length (same order) followed by that many bytes, with no terminator.
#include <string>

#include "data/IInputStream.h"
#include "data/IOutputStream.h"

bool WriteIntToBinary(IOutputStream& rcStream, int iValue);
// False when the stream is already at its end, or fewer than 4 bytes arrive.
bool ReadIntFromBinary(IInputStream& rcStream, int& riValue);
// Hands the text to the stream one byte per call, as the compressing writers expect.
bool WriteStringToBinary(IOutputStream& rcStream, const std::string& rsText);
// On failure the text is left unchanged. A text stops at its first zero byte.
bool ReadStringFromBinary(IInputStream& rcStream, std::string& rsText);
