// name_forms: the other ways a name may have been written, for finding two
// spellings of one person.
//
// Owns the pure text rules that say when two names are written alike: the
// canonical composition and decomposition of the accented Latin letters
// (the precomposed letters of Latin-1 Supplement and Latin Extended-A, and
// the Romanian comma-below letters, each as its base letter and one
// combining mark), the folding of typographic quotes and apostrophes to
// their ASCII forms, letter case, and a name's characters. Names are kept
// as bytes everywhere else; these forms are only compared. Bytes that are
// not UTF-8 pass through every fold unchanged. No function fails.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Every precomposed letter of the table replaced by its base letter and its
// combining mark ("Jos\u00e9" gives "Jose\u0301").
std::string decomposeLatin(std::string_view text);

// Every base letter followed by a combining mark of the table replaced by
// the precomposed letter ("Jose\u0301" gives "Jos\u00e9").
std::string composeLatin(std::string_view text);

// Typographic single quotes, apostrophes and primes (U+2018, U+2019, U+201A,
// U+201B, U+2032, U+02BC, U+00B4, U+FF07) become "'"; typographic double
// quotes and double primes (U+201C, U+201D, U+201E, U+201F, U+2033, U+FF02)
// become '"'.
std::string foldQuotes(std::string_view text);

// Every capital of the Latin (ASCII, Latin-1, Latin Extended-A), Greek and
// Cyrillic alphabets replaced by its small letter.
std::string foldLetterCase(std::string_view text);

// The name's characters: one per UTF-8 sequence, and one per byte that is
// not part of one (as U+DC00 plus the byte, which no sequence decodes to).
std::u32string charactersOf(std::string_view text);

}  // namespace quorvane
