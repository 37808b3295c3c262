#include "text/name_forms.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "text/text.h"

namespace quorvane {
namespace {

struct Decomposition {
  char32_t composed;
  char base;
  char32_t mark;
};

// Every precomposed letter whose canonical decomposition is an ASCII letter
// and one combining mark, by code point.
constexpr Decomposition kDecompositions[] = {
    {0x00C0, 'A', 0x0300},  // À
    {0x00C1, 'A', 0x0301},  // Á
    {0x00C2, 'A', 0x0302},  // Â
    {0x00C3, 'A', 0x0303},  // Ã
    {0x00C4, 'A', 0x0308},  // Ä
    {0x00C5, 'A', 0x030A},  // Å
    {0x00C7, 'C', 0x0327},  // Ç
    {0x00C8, 'E', 0x0300},  // È
    {0x00C9, 'E', 0x0301},  // É
    {0x00CA, 'E', 0x0302},  // Ê
    {0x00CB, 'E', 0x0308},  // Ë
    {0x00CC, 'I', 0x0300},  // Ì
    {0x00CD, 'I', 0x0301},  // Í
    {0x00CE, 'I', 0x0302},  // Î
    {0x00CF, 'I', 0x0308},  // Ï
    {0x00D1, 'N', 0x0303},  // Ñ
    {0x00D2, 'O', 0x0300},  // Ò
    {0x00D3, 'O', 0x0301},  // Ó
    {0x00D4, 'O', 0x0302},  // Ô
    {0x00D5, 'O', 0x0303},  // Õ
    {0x00D6, 'O', 0x0308},  // Ö
    {0x00D9, 'U', 0x0300},  // Ù
    {0x00DA, 'U', 0x0301},  // Ú
    {0x00DB, 'U', 0x0302},  // Û
    {0x00DC, 'U', 0x0308},  // Ü
    {0x00DD, 'Y', 0x0301},  // Ý
    {0x00E0, 'a', 0x0300},  // à
    {0x00E1, 'a', 0x0301},  // á
    {0x00E2, 'a', 0x0302},  // â
    {0x00E3, 'a', 0x0303},  // ã
    {0x00E4, 'a', 0x0308},  // ä
    {0x00E5, 'a', 0x030A},  // å
    {0x00E7, 'c', 0x0327},  // ç
    {0x00E8, 'e', 0x0300},  // è
    {0x00E9, 'e', 0x0301},  // é
    {0x00EA, 'e', 0x0302},  // ê
    {0x00EB, 'e', 0x0308},  // ë
    {0x00EC, 'i', 0x0300},  // ì
    {0x00ED, 'i', 0x0301},  // í
    {0x00EE, 'i', 0x0302},  // î
    {0x00EF, 'i', 0x0308},  // ï
    {0x00F1, 'n', 0x0303},  // ñ
    {0x00F2, 'o', 0x0300},  // ò
    {0x00F3, 'o', 0x0301},  // ó
    {0x00F4, 'o', 0x0302},  // ô
    {0x00F5, 'o', 0x0303},  // õ
    {0x00F6, 'o', 0x0308},  // ö
    {0x00F9, 'u', 0x0300},  // ù
    {0x00FA, 'u', 0x0301},  // ú
    {0x00FB, 'u', 0x0302},  // û
    {0x00FC, 'u', 0x0308},  // ü
    {0x00FD, 'y', 0x0301},  // ý
    {0x00FF, 'y', 0x0308},  // ÿ
    {0x0100, 'A', 0x0304},  // Ā
    {0x0101, 'a', 0x0304},  // ā
    {0x0102, 'A', 0x0306},  // Ă
    {0x0103, 'a', 0x0306},  // ă
    {0x0104, 'A', 0x0328},  // Ą
    {0x0105, 'a', 0x0328},  // ą
    {0x0106, 'C', 0x0301},  // Ć
    {0x0107, 'c', 0x0301},  // ć
    {0x0108, 'C', 0x0302},  // Ĉ
    {0x0109, 'c', 0x0302},  // ĉ
    {0x010A, 'C', 0x0307},  // Ċ
    {0x010B, 'c', 0x0307},  // ċ
    {0x010C, 'C', 0x030C},  // Č
    {0x010D, 'c', 0x030C},  // č
    {0x010E, 'D', 0x030C},  // Ď
    {0x010F, 'd', 0x030C},  // ď
    {0x0112, 'E', 0x0304},  // Ē
    {0x0113, 'e', 0x0304},  // ē
    {0x0114, 'E', 0x0306},  // Ĕ
    {0x0115, 'e', 0x0306},  // ĕ
    {0x0116, 'E', 0x0307},  // Ė
    {0x0117, 'e', 0x0307},  // ė
    {0x0118, 'E', 0x0328},  // Ę
    {0x0119, 'e', 0x0328},  // ę
    {0x011A, 'E', 0x030C},  // Ě
    {0x011B, 'e', 0x030C},  // ě
    {0x011C, 'G', 0x0302},  // Ĝ
    {0x011D, 'g', 0x0302},  // ĝ
    {0x011E, 'G', 0x0306},  // Ğ
    {0x011F, 'g', 0x0306},  // ğ
    {0x0120, 'G', 0x0307},  // Ġ
    {0x0121, 'g', 0x0307},  // ġ
    {0x0122, 'G', 0x0327},  // Ģ
    {0x0123, 'g', 0x0327},  // ģ
    {0x0124, 'H', 0x0302},  // Ĥ
    {0x0125, 'h', 0x0302},  // ĥ
    {0x0128, 'I', 0x0303},  // Ĩ
    {0x0129, 'i', 0x0303},  // ĩ
    {0x012A, 'I', 0x0304},  // Ī
    {0x012B, 'i', 0x0304},  // ī
    {0x012C, 'I', 0x0306},  // Ĭ
    {0x012D, 'i', 0x0306},  // ĭ
    {0x012E, 'I', 0x0328},  // Į
    {0x012F, 'i', 0x0328},  // į
    {0x0130, 'I', 0x0307},  // İ
    {0x0134, 'J', 0x0302},  // Ĵ
    {0x0135, 'j', 0x0302},  // ĵ
    {0x0136, 'K', 0x0327},  // Ķ
    {0x0137, 'k', 0x0327},  // ķ
    {0x0139, 'L', 0x0301},  // Ĺ
    {0x013A, 'l', 0x0301},  // ĺ
    {0x013B, 'L', 0x0327},  // Ļ
    {0x013C, 'l', 0x0327},  // ļ
    {0x013D, 'L', 0x030C},  // Ľ
    {0x013E, 'l', 0x030C},  // ľ
    {0x0143, 'N', 0x0301},  // Ń
    {0x0144, 'n', 0x0301},  // ń
    {0x0145, 'N', 0x0327},  // Ņ
    {0x0146, 'n', 0x0327},  // ņ
    {0x0147, 'N', 0x030C},  // Ň
    {0x0148, 'n', 0x030C},  // ň
    {0x014C, 'O', 0x0304},  // Ō
    {0x014D, 'o', 0x0304},  // ō
    {0x014E, 'O', 0x0306},  // Ŏ
    {0x014F, 'o', 0x0306},  // ŏ
    {0x0150, 'O', 0x030B},  // Ő
    {0x0151, 'o', 0x030B},  // ő
    {0x0154, 'R', 0x0301},  // Ŕ
    {0x0155, 'r', 0x0301},  // ŕ
    {0x0156, 'R', 0x0327},  // Ŗ
    {0x0157, 'r', 0x0327},  // ŗ
    {0x0158, 'R', 0x030C},  // Ř
    {0x0159, 'r', 0x030C},  // ř
    {0x015A, 'S', 0x0301},  // Ś
    {0x015B, 's', 0x0301},  // ś
    {0x015C, 'S', 0x0302},  // Ŝ
    {0x015D, 's', 0x0302},  // ŝ
    {0x015E, 'S', 0x0327},  // Ş
    {0x015F, 's', 0x0327},  // ş
    {0x0160, 'S', 0x030C},  // Š
    {0x0161, 's', 0x030C},  // š
    {0x0162, 'T', 0x0327},  // Ţ
    {0x0163, 't', 0x0327},  // ţ
    {0x0164, 'T', 0x030C},  // Ť
    {0x0165, 't', 0x030C},  // ť
    {0x0168, 'U', 0x0303},  // Ũ
    {0x0169, 'u', 0x0303},  // ũ
    {0x016A, 'U', 0x0304},  // Ū
    {0x016B, 'u', 0x0304},  // ū
    {0x016C, 'U', 0x0306},  // Ŭ
    {0x016D, 'u', 0x0306},  // ŭ
    {0x016E, 'U', 0x030A},  // Ů
    {0x016F, 'u', 0x030A},  // ů
    {0x0170, 'U', 0x030B},  // Ű
    {0x0171, 'u', 0x030B},  // ű
    {0x0172, 'U', 0x0328},  // Ų
    {0x0173, 'u', 0x0328},  // ų
    {0x0174, 'W', 0x0302},  // Ŵ
    {0x0175, 'w', 0x0302},  // ŵ
    {0x0176, 'Y', 0x0302},  // Ŷ
    {0x0177, 'y', 0x0302},  // ŷ
    {0x0178, 'Y', 0x0308},  // Ÿ
    {0x0179, 'Z', 0x0301},  // Ź
    {0x017A, 'z', 0x0301},  // ź
    {0x017B, 'Z', 0x0307},  // Ż
    {0x017C, 'z', 0x0307},  // ż
    {0x017D, 'Z', 0x030C},  // Ž
    {0x017E, 'z', 0x030C},  // ž
    {0x0218, 'S', 0x0326},  // Ș
    {0x0219, 's', 0x0326},  // ș
    {0x021A, 'T', 0x0326},  // Ț
    {0x021B, 't', 0x0326},  // ț
};

bool isCombiningMark(char32_t c) {
  return c >= 0x0300 && c <= 0x036F;
}

const Decomposition* decompositionOf(char32_t composed) {
  const auto* end = std::end(kDecompositions);
  const auto* found =
      std::lower_bound(std::begin(kDecompositions), end, composed,
                       [](const Decomposition& d, char32_t c) { return d.composed < c; });
  return found != end && found->composed == composed ? found : nullptr;
}

// The precomposed letter of base and mark, or 0. A search of the whole
// table: composition only runs where a combining mark follows a letter.
char32_t composedOf(char32_t base, char32_t mark) {
  for (const Decomposition& d : kDecompositions) {
    if (static_cast<char32_t>(d.base) == base && d.mark == mark) return d.composed;
  }
  return 0;
}

char32_t asciiQuoteOf(char32_t c) {
  switch (c) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
    case 0x02BC:
    case 0x00B4:
    case 0xFF07:
      return U'\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
    case 0xFF02:
      return U'"';
    default:
      return c;
  }
}

// The small letter of a capital of the Latin (ASCII, Latin-1, Latin
// Extended-A), Greek and Cyrillic alphabets, where names of school classes
// come from; every other character is its own.
char32_t smallLetterOf(char32_t c) {
  auto inRange = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
  if (inRange('A', 'Z') || (inRange(0xC0, 0xDE) && c != 0xD7)) return c + 0x20;
  // Latin Extended-A pairs a capital with the small letter right after it;
  // the pairs start on even code points, but for two runs that start on odd.
  const bool oddPairs = inRange(0x139, 0x148) || inRange(0x179, 0x17E);
  const bool evenPairs = (inRange(0x100, 0x12F) || inRange(0x132, 0x137) || inRange(0x14A, 0x177));
  if ((evenPairs && c % 2 == 0) || (oddPairs && c % 2 == 1)) return c + 1;
  if (c == 0x178) return 0xFF;
  if (inRange(0x391, 0x3A9) && c != 0x3A2) return c + 0x20;
  if (c == 0x3C2) return 0x3C3;  // the final sigma is a sigma
  if (inRange(0x410, 0x42F)) return c + 0x20;
  if (inRange(0x400, 0x40F)) return c + 0x50;
  return c;
}

// Calls each(character) for every UTF-8 sequence of text and each(byte) with
// the byte itself for a byte outside one (flagged by the second argument).
template <typename Each>
void forEachCharacter(std::string_view text, Each each) {
  while (!text.empty()) {
    const Utf8Sequence sequence = decodeUtf8(text);
    if (!sequence.wellFormed) {
      each(static_cast<char32_t>(static_cast<unsigned char>(text.front())), false);
      text.remove_prefix(1);
    } else {
      each(sequence.character, true);
      text.remove_prefix(sequence.length);
    }
  }
}

// text with every character replaced by what map makes of it.
template <typename Map>
std::string mapCharacters(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  forEachCharacter(text, [&](char32_t c, bool decoded) {
    if (decoded) {
      appendUtf8(out, map(c));
    } else {
      out.push_back(static_cast<char>(c));
    }
  });
  return out;
}

}  // namespace

std::string decomposeLatin(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  forEachCharacter(text, [&](char32_t c, bool decoded) {
    if (!decoded) {
      out.push_back(static_cast<char>(c));
    } else if (const Decomposition* d = decompositionOf(c)) {
      out.push_back(d->base);
      appendUtf8(out, d->mark);
    } else {
      appendUtf8(out, c);
    }
  });
  return out;
}

std::string composeLatin(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char32_t pending = 0;  // an ASCII letter not yet written: a mark may follow
  auto flush = [&] {
    if (pending != 0) out.push_back(static_cast<char>(pending));
    pending = 0;
  };
  forEachCharacter(text, [&](char32_t c, bool decoded) {
    if (decoded && pending != 0 && isCombiningMark(c)) {
      if (char32_t composed = composedOf(pending, c)) {
        appendUtf8(out, composed);
        pending = 0;
        return;
      }
    }
    flush();
    if (decoded && c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) {
      pending = c;
    } else if (decoded) {
      appendUtf8(out, c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  });
  flush();
  return out;
}

std::string foldQuotes(std::string_view text) {
  return mapCharacters(text, asciiQuoteOf);
}

std::string foldLetterCase(std::string_view text) {
  return mapCharacters(text, smallLetterOf);
}

std::u32string charactersOf(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  forEachCharacter(text,
                   [&](char32_t c, bool decoded) { out.push_back(decoded ? c : 0xDC00 + c); });
  return out;
}

}  // namespace quorvane
