#pragma once
// The subset of RTF that the program's report panes and log viewer read and write: fonts,
// size, bold, italic, underline, strike-out, raised and lowered text, alignment and indents,
// text and background colours, PNG and JPEG pictures. Other destinations (style sheets,
// document information, embedded objects) are skipped; an embedded object's stored result
// picture is shown, the object itself is never activated.

#include <QString>

#include <string>
#include <string_view>

class QTextCursor;
class QTextDocument;

namespace trov::rtf {

// Font sizes are read and written in half points from 1 to this (1638 points): the reader
// refuses other sizes, the writer writes the nearest of these.
inline constexpr int kLargestFontHalfPoints = 3276;

// True when the bytes begin, after blanks, with "{\rtf".
bool LooksLikeRtf(std::string_view bytes);

// The document as RTF text (8-bit, characters outside Latin-1 as \u escapes).
std::string WriteRtf(const QTextDocument& document);

// Inserts the RTF text at the cursor.
void InsertRtf(std::string_view rtf, QTextCursor& cursor);
// Replaces the document's content with the RTF text.
void ReadRtf(std::string_view rtf, QTextDocument& document);

// A file as a rich-text box loads it: read as RTF when it is RTF, else as plain text.
// False when the file cannot be read.
bool LoadRichTextFile(const QString& path, QTextDocument& document);
// Writes the document as an RTF file; false when the file cannot be written.
bool SaveRichTextFile(const QString& path, const QTextDocument& document);

}  // namespace trov::rtf
