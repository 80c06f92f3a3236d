// libFuzzer's way into the font's check: any bytes, read as the font file's.
#include <cstddef>
#include <cstdint>

#include "data_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static_cast<void>(font_damage(in_memory(data, size)));
  return 0;
}
