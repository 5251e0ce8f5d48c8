#pragma once
// Data files may be stored scrambled. CryptStream scrambles and unscrambles (it is
// its own inverse); IsTextStream tells a plain text file from a scrambled one.
#include <string>
#include <string_view>

// Scrambles `source` into `destination` with an 8-byte key (the key repeated; an
// empty key counts as "1"). Each full block of 8 bytes is XORed with the key, bit-
// transposed and XORed again; a shorter tail is only XORed. `source` is emptied,
// unless it is `destination` itself, which then holds the result.
void CryptStream(std::string& source, std::string& destination, std::string_view key);

// True when every byte is text: 32 or more, tab, CR or LF. Logs the hints
// "TextMemoryStream - Start ms.size=" + size and, at the first other byte,
// "TextMemoryStream - 1 break". An empty stream is text.
//
// A bare LF counts as text: editors on this platform end lines with LF alone, and a
// hand-edited file must not be taken for a scrambled one. Scrambled files are still
// recognised by the other control bytes that scrambling produces.
bool IsTextStream(std::string_view bytes);
