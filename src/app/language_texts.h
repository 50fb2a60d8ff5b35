// LanguageTexts: the numbered interface texts (1..375). Until a language file is loaded the
// table holds the program's own English texts.
#pragma once

#include <array>
#include <string>

namespace rw {

class LanguageTexts {
 public:
  static constexpr int kCount = 375;

  LanguageTexts();  // built-in English

  // Entry n; empty for numbers outside 1..375 or texts the language does not give.
  const std::string& operator[](int n) const;
  void set(int n, std::string text);

 private:
  std::array<std::string, kCount + 1> texts_;
};

}  // namespace rw
