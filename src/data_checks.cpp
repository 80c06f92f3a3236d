// The checks of the data files' own structure, made before the libraries read them.
#include "data_checks.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

DataBytes IN_MEMORY(const unsigned char *DATA, std::size_t SIZE) {
  return {SIZE, [DATA, SIZE](std::uint64_t at, unsigned char *into, std::size_t n) {
            if (at > SIZE || n > SIZE - at) {
              return false;
            }
            std::copy_n(DATA + static_cast<std::size_t>(at), n, into);
            return true;
          }};
}

namespace {

uint32_t BIG_ENDIAN_AT(const unsigned char *at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | uint32_t{at[3]};
}

uint16_t BIG_ENDIAN_16_AT(const unsigned char *at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

// The four bytes at AT of BYTES as one big-endian number, or nothing past its end.
std::optional<uint32_t> WORD_AT(const DataBytes &bytes, std::uint64_t at) {
  std::array<unsigned char, 4> word{};
  if (!bytes.read(at, word.data(), word.size())) {
    return std::nullopt;
  }
  return BIG_ENDIAN_AT(word.data());
}

// --- PNG -------------------------------------------------------------------

constexpr std::array<unsigned char, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Each chunk: its length, its four-letter name, its data, then a checksum of the name and data.
constexpr std::uint64_t CHUNK_FRAME = 12;
constexpr uint32_t LONGEST_CHUNK = 0x7FFFFFFF;
constexpr uint32_t HEADER_LENGTH = 13;

struct CrcTable {
  std::array<uint32_t, 256> entries{};
  constexpr CrcTable() {
    for (uint32_t n = 0; n < entries.size(); ++n) {
      uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) {
        c = (c & 1) != 0 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
      }
      entries[n] = c;
    }
  }
};
constexpr CrcTable CRC_TABLE;

uint32_t CRC_ADD(uint32_t crc, const unsigned char *bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    crc = CRC_TABLE.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}

bool LETTERS(const std::string &name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Whether the checksum of the chunk at AT, of LENGTH bytes of data, is right;
// read a piece at a time, so that a large chunk costs no more memory than a small one.
bool CHECKSUM_RIGHT(const DataBytes &bytes, std::uint64_t at, uint32_t length) {
  std::array<unsigned char, std::size_t{16} * 1024> piece{};
  uint32_t crc = 0xFFFFFFFF;
  // The name, then the data: both lie within the file, as the caller made sure.
  std::uint64_t left = 4 + std::uint64_t{length};
  for (std::uint64_t from = at + 4; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    if (!bytes.read(from, piece.data(), n)) {
      return false;
    }
    crc = CRC_ADD(crc, piece.data(), n);
    from += n;
    left -= n;
  }
  return WORD_AT(bytes, at + 8 + length) == ~crc;
}

// --- TrueType and OpenType -------------------------------------------------

// A font's offset table (version, number of tables, three search hints), then
// one record for each table: tag, checksum, offset, length.
constexpr std::uint64_t OFFSET_TABLE = 12;
constexpr std::uint64_t TABLE_RECORD = 16;
// A collection's header: its tag, version and number of fonts, then where each font's offset table is.
constexpr std::uint64_t COLLECTION_HEADER = 12;
constexpr uint32_t COLLECTION = 0x74746366;  // ttcf

// The versions of a single font that the font library opens.
bool SFNT_VERSION(uint32_t version) {
  return version == 0x00010000 || version == 0x00020000 || version == 0x74727565 /* true */ ||
         version == 0x4F54544F /* OTTO */ || version == 0x74797031 /* typ1 */ ||
         version == 0xA56B6264 /* 0xA5 kbd */ || version == 0xA56C7374 /* 0xA5 lst */;
}

// Why the font whose offset table is at AT is damaged, or nothing when every
// table its directory lists lies within the file. The directory alone is read.
std::optional<std::string> FACE_DAMAGE(const DataBytes &bytes, std::uint64_t at) {
  std::array<unsigned char, OFFSET_TABLE> offset_table{};
  if (!bytes.read(at, offset_table.data(), offset_table.size())) {
    return "the file is cut short";
  }
  const std::uint64_t records = TABLE_RECORD * BIG_ENDIAN_16_AT(&offset_table[4]);
  if (records > bytes.size - std::min(bytes.size, at + OFFSET_TABLE)) {
    return "the file is cut short";
  }
  std::vector<unsigned char> directory(static_cast<std::size_t>(records));
  if (!bytes.read(at + OFFSET_TABLE, directory.data(), directory.size())) {
    return "the file is cut short";
  }
  for (std::size_t record = 0; record < directory.size(); record += TABLE_RECORD) {
    // In 64 bits, so that an offset and a length near 4 GiB cannot wrap around.
    const std::uint64_t end =
        std::uint64_t{BIG_ENDIAN_AT(&directory[record + 8])} + BIG_ENDIAN_AT(&directory[record + 12]);
    if (end > bytes.size) {
      return "the file is cut short";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<PictureSize> PNG_SIZE(const DataBytes &BYTES) {
  // Signature, then the header chunk's length and name, then width and height.
  constexpr unsigned char START[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  std::array<unsigned char, 24> bytes{};
  if (!BYTES.read(0, bytes.data(), bytes.size()) || std::memcmp(bytes.data(), START, sizeof START) != 0) {
    return std::nullopt;
  }
  return PictureSize{BIG_ENDIAN_AT(&bytes[16]), BIG_ENDIAN_AT(&bytes[20])};
}

std::optional<std::string> PNG_DAMAGE(const DataBytes &BYTES) {
  // The image library decodes whatever format it finds in the file, and
  // libpng loops for ever on a chunk that runs past the end of it.
  std::array<unsigned char, PNG_SIGNATURE.size()> signature{};
  if (!BYTES.read(0, signature.data(), signature.size()) || signature != PNG_SIGNATURE) {
    return "not a PNG file";
  }
  bool image = false;
  for (std::uint64_t at = PNG_SIGNATURE.size();;) {
    std::array<unsigned char, 8> start{};
    if (!BYTES.read(at, start.data(), start.size())) {
      return "the file is cut short";
    }
    const uint32_t length = BIG_ENDIAN_AT(start.data());
    const std::string name(start.begin() + 4, start.end());
    if (!LETTERS(name)) {
      return "a chunk's name is damaged";
    }
    if ((at == PNG_SIGNATURE.size()) != (name == "IHDR")) {
      return "chunk IHDR is not first";
    }
    if (length > LONGEST_CHUNK || (name == "IHDR" && length != HEADER_LENGTH)) {
      return "chunk " + name + " is damaged";
    }
    if (CHUNK_FRAME + length > BYTES.size - at) {
      return "the file is cut short";
    }
    if (!CHECKSUM_RIGHT(BYTES, at, length)) {
      return "chunk " + name + " is damaged";
    }
    image = image || name == "IDAT";
    if (name == "IEND") {
      return image ? std::nullopt : std::optional<std::string>("there is no image data");
    }
    at += CHUNK_FRAME + length;
  }
}

std::optional<std::string> FONT_DAMAGE(const DataBytes &BYTES) {
  // The font library takes a font's tables from where its directory says they
  // are: a file cut short opens without complaint and then draws no text.
  const std::optional<uint32_t> version = WORD_AT(BYTES, 0);
  if (version && SFNT_VERSION(*version)) {
    return FACE_DAMAGE(BYTES, 0);
  }
  if (version != COLLECTION) {
    return std::nullopt;
  }
  // The program opens a collection's first font.
  const std::optional<uint32_t> fonts = WORD_AT(BYTES, 8);
  if (!fonts || COLLECTION_HEADER + 4 * std::uint64_t{*fonts} > BYTES.size) {
    return "the file is cut short";
  }
  if (*fonts == 0) {
    return std::nullopt;
  }
  const std::optional<uint32_t> first = WORD_AT(BYTES, COLLECTION_HEADER);
  if (!first) {
    return "the file is cut short";
  }
  return FACE_DAMAGE(BYTES, *first);
}
