// libFuzzer's way into the logo's checks: any bytes, read as the logo file's.
#include <cstddef>
#include <cstdint>

#include "data_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const DataBytes bytes = in_memory(data, size);
  // A file that passes the walk begins with its header, whose size the size check reads.
  if (!png_damage(bytes) && !png_size(bytes)) {
    __builtin_trap();
  }
  return 0;
}
