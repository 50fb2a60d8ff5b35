/*
 * Holds the numbered interface texts in a fixed array indexed directly by text number, leaving
 * slot 0 unused. The constructor fills in the built-in English, and set overwrites entries later.
 * Numbers outside 1..kCount are ignored on writing and read as an empty string.
 */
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
    {29, "Density"},
    {37, "Contrast"},
    {40, "Cut-off"},
    {71, "Mosaic size"},
    {100, "Line distance"},
    {106, "Nr. of characters"},
    {193, "Source text"},
    {200, "Text Mosaic"},
    {232, "Word Art"},
    {235, "Blending the colors"},
    {238, "Writing the circular text"},
    {241, "Placing the words"},
    {243, "Number of characters"},
    {244, "Number of lines"},
    {246, "is too few for Word Art: it needs a text of at least 65 lines."},
    {253, "Start Word Art"},
    {254, "Ready"},
    {256, "Preparing the mosaic"},
    {325, "The folder"},
    {326, "cannot be written to."},
    {327, "Please choose another folder to save in."},
    {259, "Save the edited text to its file, replacing the old text?"},
    {260, "Do you want to continue?"},
    {314, "The web page could not be reached."},
    {315, "The web page did not send its content."},
};

}  // namespace

LanguageTexts::LanguageTexts() {
  // The index is not checked here, so numbers in kEnglish must stay within 1..kCount; their order
  // is free.
  for (const auto& d : kEnglish) texts_[d.number] = d.text;
}

const std::string& LanguageTexts::operator[](int n) const {
  // Static, so the returned reference outlives the call.
  static const std::string empty;
  return (n >= 1 && n <= kCount) ? texts_[n] : empty;
}

void LanguageTexts::set(int n, std::string text) {
  if (n >= 1 && n <= kCount) texts_[n] = std::move(text);
}

}  // namespace rw
