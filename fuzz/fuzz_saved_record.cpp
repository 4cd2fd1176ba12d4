// libFuzzer target for the saved record as the game reads it from the key-value store: any text
// must be read as a record or refused (and then kept aside by the game), never crash, leak or
// touch memory out of bounds; whatever reads must be written back as text that reads as the same
// counters. How to build and run: the top of fuzz_png_decode.cpp (target fuzz_saved_record,
// corpus fuzz/corpus/saved_record).
#include <cstdint>
#include <string>

#include "services/Save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto record = Save::Parse(text);
  if (!record) return 0;
  const std::string again = eng::json::to_text(*record);
  const auto back = Save::Parse(again);
  if (!back || back->selectContentUniqueCount != record->selectContentUniqueCount ||
      back->showInterUniqueCount != record->showInterUniqueCount || eng::json::to_text(*back) != again)
    __builtin_trap();
  return 0;
}
