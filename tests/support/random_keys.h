// Test support: the random choices of the key storms (picks, chances, letters and digits) and
// the script of get_key codes they build.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/headless.h"

class RandomKeys {
 public:
  virtual ~RandomKeys() = default;
  // A script of at least `count` key codes.
  std::vector<int> script(int count) {
    while (static_cast<int>(codes_.size()) < count) step();
    return codes_;
  }

 protected:
  explicit RandomKeys(unsigned seed) : rng_(seed) {}
  virtual void step() = 0;  // adds the keys of one move of the hands

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }  // 0..n-1
  bool chance(int percent) { return pick(100) < percent; }
  char letter() { return static_cast<char>('A' + pick(26)); }
  char digit() { return static_cast<char>('0' + pick(10)); }
  // The characters of `s` typed (in small letters with `lower`).
  void text(const std::string& s, bool lower = false) {
    for (char c : s) {
      const int code = static_cast<unsigned char>(c);
      codes_.push_back(lower ? std::tolower(code) : code);
    }
  }
  void key(const char* name) { codes_.push_back(headless_key_code(name)); }  // a named key

  std::mt19937 rng_;
  std::vector<int> codes_;
};

// In a run's child process: at its exit the number of script keys the program did not read is
// written into keys.left (in the current directory).
inline void note_keys_left_at_exit(HeadlessConsole& con) {
  static HeadlessConsole* console = nullptr;
  console = &con;
  std::atexit([] {
    if (std::FILE* f = std::fopen("keys.left", "w")) {
      std::fprintf(f, "%zu", console ? console->keys_left() : 0);
      std::fclose(f);
    }
  });
}
