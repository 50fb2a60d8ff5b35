// The source text: reading text files in their encodings, the quick text, and the counts
// and line-length index kept with TextLines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

// Decodes file bytes: a byte-order mark selects UTF-8, UTF-16 LE or BE; without one, valid
// UTF-8 is read as UTF-8 and anything else as Windows-1252. Lines end at CR LF, LF or CR.
std::vector<std::u32string> decodeTextLines(std::string_view bytes);

// Fills TextLines from `path` (unless TextEdited), drops empty lines and recomputes the
// counts. A file that cannot be read leaves TextLines as it was and returns the reason.
Status ReadText(Workspace& ws, const std::string& path);

// TextLines from the quick-text field, empty lines kept; the counts and LinesByLength are
// recomputed for it. With an empty field the quick text is switched off and the file is read
// instead.
Status UseQuickText(Workspace& ws);

// Recomputes TextCharCount and LinesByLength after TextLines changed.
void updateTextCounts(Workspace& ws);
void BuildLinesByLength(Workspace& ws);

}  // namespace rw
