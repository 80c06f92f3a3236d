// libFuzzer's way into the font's check: any bytes, read as the font file's.
#include <cstddef>
#include <cstdint>

#include "data_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static_cast<void>(FONT_DAMAGE(IN_MEMORY(data, size)));
  return 0;
}
