// The source text: reading text files in their encodings, the quick text, and the counts
// and line-length index kept with TextLines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

// The most lines a text holds; reading stops there.
inline constexpr std::size_t kMaxTextLines = 32767;

// Decodes file bytes: a byte-order mark selects UTF-8, UTF-16 LE or BE; without one, valid
// UTF-8 is read as UTF-8 and anything else as Windows-1252. Lines end at CR LF, LF or CR.
// `visit` sees each line in turn until it returns false.
void visitTextLines(std::string_view bytes, const std::function<bool(std::u32string_view)>& visit);
// The first kMaxTextLines lines, decoded as above.
std::vector<std::u32string> decodeTextLines(std::string_view bytes);

// The lines of a text file, decoded as above; a file that cannot be read gives the reason.
// Reading stops after kMaxTextLines lines or the first 16 MB, whichever comes first.
Result<std::vector<std::u32string>> loadTextFile(const std::string& path);

// Fills TextLines from `path` (unless TextEdited), drops empty lines and recomputes the
// counts. A file that cannot be read leaves TextLines as it was and returns the reason.
// With URLBox checked the web page in the URL field replaces the text; when it cannot be
// read, the file's text stays (empty lines included), the reason goes to `webMessage` and
// the call still succeeds, so a run goes on with the file's text.
Status ReadText(Workspace& ws, const std::string& path, std::string* webMessage = nullptr);

// Opening a text file (menu, recent list): the file becomes TextFile and any edit that was
// taken over without saving is dropped.
Status OpenTextFile(Workspace& ws, const std::string& path);

// NrCharLbl: language text 106 and TextCharCount.
std::string nrCharReadout(const Workspace& ws);

// What the "Show text" editor shows; opening it sets TextEditorOpen.
struct TextEditorContent {
  std::string caption;  // language text 193
  std::string text;     // TextLines, CR LF after every line
  std::string info;     // language text 244 and TextLastIndex, text 243 and TextCharCount
  int clientWidth = 400;
  int clientHeight = 600;
};
TextEditorContent ShowText(Workspace& ws);

// "Update": the editor's text (UTF-8) becomes TextLines, empty lines included, kept by every
// ReadText until a file is opened or the edit is saved; the counts follow; the editor closes.
void UpdateEditedText(Workspace& ws, std::string_view editorText);

// The confirmation the save button asks before SaveEditedText: texts 259 and 260.
std::string saveEditedTextQuestion(const Workspace& ws);
// The save button: the editor's text becomes TextLines (counts recomputed) and, when `save`
// (the user said yes), replaces TextFile. TextEdited is cleared either way, so an edit not
// saved lasts only until the next ReadText. The editor closes even when writing fails.
Status SaveEditedText(Workspace& ws, std::string_view editorText, bool save);

// TextLines from the quick-text field, empty lines kept; the counts and LinesByLength are
// recomputed for it. With an empty field the quick text is switched off and the file is read
// instead.
Status UseQuickText(Workspace& ws);

// Recomputes TextCharCount and LinesByLength after TextLines changed.
void updateTextCounts(Workspace& ws);
void BuildLinesByLength(Workspace& ws);
// Positions 1..last of `lines` ordered by length (element 0 unused), as LinesByLength.
std::vector<int> LinesByLengthOf(const std::vector<std::u32string>& lines);

}  // namespace rw
