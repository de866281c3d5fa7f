// Fuzz target: the notepad file (note.ss) made of the input bytes, read as at start-up, drawn
// in its window, saved and read back: every byte read is one that can be typed, and what is
// saved reads back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "screen/notepad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_start_program();
  fuzz_write_files(data, size, {"note.ss"});

  notepad_load("note.ss");
  for (char c : notepad_text)
    if (c < 32 || c > 126) std::abort();  // only what the keyboard can type
  if (!notepad_window)
    open_notepad(notepad_look());  // the first call creates the window and draws the text
  else
    notepad_edit(notepad_window, notepad_text, kNotepadBytes, true);

  static char before[kNotepadBytes];
  std::memcpy(before, notepad_text, sizeof before);
  if (notepad_save("saved.ss") != 0) std::abort();
  notepad_load("saved.ss");
  if (std::memcmp(before, notepad_text, sizeof before) != 0) std::abort();
  return 0;
}
