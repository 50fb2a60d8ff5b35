#include "app/language_texts.h"

#include <utility>

namespace rw {
namespace {

struct DefaultText {
  int number;
  const char* text;
};

// The texts the core itself shows (progress titles, status lines, messages, read-out
// prefixes); the rest arrive with the language file.
constexpr DefaultText kEnglish[] = {
    {71, "Mosaic size"},
    {106, "Nr. of characters"},
    {200, "Text Mosaic"},
    {235, "Blending the colors"},
    {238, "Writing the circular text"},
    {254, "Ready"},
    {256, "Preparing the mosaic"},
};

}  // namespace

LanguageTexts::LanguageTexts() {
  for (const auto& d : kEnglish) texts_[d.number] = d.text;
}

const std::string& LanguageTexts::operator[](int n) const {
  static const std::string empty;
  return (n >= 1 && n <= kCount) ? texts_[n] : empty;
}

void LanguageTexts::set(int n, std::string text) {
  if (n >= 1 && n <= kCount) texts_[n] = std::move(text);
}

}  // namespace rw
