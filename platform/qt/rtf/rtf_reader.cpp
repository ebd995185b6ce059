/*
 * Parses RTF in one pass over the bytes and inserts the result through a QTextCursor. The main
 * loop sorts braces, control words and plain characters; a stack with one state per open group
 * decides whether a character is text, part of a font name, a colour separator, picture data or
 * nothing. Text is gathered into runs of one character format, and a run is flushed before a
 * paragraph break, a group change or a new destination. The font and colour tables must come
 * before the text that refers to them, since a number is looked up as soon as its control word is
 * read.
 */
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cctype>
#include <map>
#include <vector>

#include "platform/qt/qt_text.h"
#include "platform/qt/rtf/rtf.h"

namespace trov::rtf {

namespace {

constexpr double kTwipsPerPixel = 15.0;

// Code page 1252 where it differs from Latin-1 (0x80 to 0x9F).
constexpr char16_t kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80 to 0x9F go through the table: 0x93 takes slot 19, the left double quote 0x201C, while
// 0xE9 stays as it is.
QChar FromCp1252(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? QChar(kCp1252[c - 0x80]) : QChar(c); }

enum class Destination { Text, Skip, FontTable, ColourTable, Picture };

// A copy is pushed at "{" and dropped at "}", so a format or destination set inside a group ends
// with it.
struct GroupState {
    Destination destination = Destination::Text;
    QTextCharFormat character;
    QTextBlockFormat paragraph;
    int unicodeSkip = 1;
    bool firstToken = true;  // for "{\*" and destination words at the start of a group
};

struct PictureData {
    QByteArray hex;
    QByteArray binary;
    bool supported = false;
    double goalWidth = 0, goalHeight = 0;  // twips
    double scaleX = 100, scaleY = 100;
};

// Keeps a view of the text and a reference to the cursor, so both must outlive it. One instance
// serves one Read, since position, stack and tables are not reset.
class Reader {
public:
    Reader(std::string_view rtf, QTextCursor& cursor) : rtf_(rtf), cursor_(cursor) {}

    void Read() {
        // The bottom entry takes the formats at the cursor, so text without formatting of its own
        // continues what is already there.
        GroupState top;
        top.character = cursor_.charFormat();
        top.paragraph = cursor_.blockFormat();
        stack_.push_back(top);
        while (pos_ < rtf_.size()) {
            char c = rtf_[pos_];
            if (c == '{') {
                ++pos_;
                Flush();
                GroupState next = stack_.back();
                next.firstToken = true;
                stack_.push_back(next);
            } else if (c == '}') {
                ++pos_;
                EndGroup();
            } else if (c == '\\') {
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                ++pos_;
            } else {
                ++pos_;
                Character(static_cast<unsigned char>(c));
            }
        }
        Flush();
        // The closing \par of the text ends the last paragraph; it opens no new one.
        if (endedWithParagraph_) cursor_.deletePreviousChar();
    }

private:
    GroupState& State() { return stack_.back(); }

    void EndGroup() {
        // Must come before the pop: Flush takes the paragraph format from the group that is
        // ending.
        Flush();
        if (stack_.size() <= 1) return;  // unbalanced closing brace: ignored
        GroupState ending = stack_.back();
        stack_.pop_back();
        if (ending.destination == Destination::FontTable && !fontName_.isEmpty()) StoreFont();
        // A group nested inside \pict inherits the Picture destination. Only the outermost one,
        // whose parent has another destination, inserts, so the picture appears once.
        if (ending.destination == Destination::Picture && stack_.back().destination != Destination::Picture)
            InsertPicture();
    }

    // Reads "\word[-]N " or "\x" at pos_.
    void ControlWord() {
        ++pos_;
        if (pos_ >= rtf_.size()) return;
        char c = rtf_[pos_];
        // Read and cleared before anything else, as \* marks a skippable destination only as the
        // first token after "{".
        bool first = State().firstToken;
        State().firstToken = false;
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            switch (c) {
            case '\\': case '{': case '}': Character(static_cast<unsigned char>(c)); break;
            case '~': Text(QChar(QChar::Nbsp)); break;
            case '_': Text(QChar('-')); break;
            case '-': break;
            case '\'': {
                // \'e9 gives 233. Two characters are consumed even when they are not hex digits;
                // with fewer than two left, none are, and the loop takes the rest as plain
                // characters.
                if (pos_ + 2 <= rtf_.size()) {
                    bool ok = false;
                    int v = QByteArray(rtf_.data() + pos_, 2).toInt(&ok, 16);
                    pos_ += 2;
                    if (ok) Byte(static_cast<unsigned char>(v));
                }
                break;
            }
            case '*':
                if (first) State().destination = Destination::Skip;
                break;
            case '\r': case '\n': Paragraph(); break;
            default: break;
            }
            return;
        }
        std::size_t start = pos_;
        while (pos_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[pos_]))) ++pos_;
        std::string word(rtf_.substr(start, pos_ - start));
        bool hasParam = false;
        long param = 0;
        std::size_t numStart = pos_;
        // \fs24 gives the word "fs" and 24, \fi-360 gives "fi" and -360; a lone "-" is consumed
        // but leaves hasParam false.
        if (pos_ < rtf_.size() && (rtf_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(rtf_[pos_])))) {
            ++pos_;
            while (pos_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[pos_]))) ++pos_;
            std::string digits(rtf_.substr(numStart, pos_ - numStart));
            if (digits != "-") {
                hasParam = true;
                param = std::strtol(digits.c_str(), nullptr, 10);
            }
        }
        // One blank belongs to the control word as its delimiter; a second one is text.
        if (pos_ < rtf_.size() && rtf_[pos_] == ' ') ++pos_;
        Word(word, hasParam, param);
    }

    // Acts on one control word according to the current destination. The skip, table and picture
    // branches return early, so formatting words take effect only in text.
    void Word(const std::string& w, bool hasParam, long n) {
        GroupState& s = State();
        // Destinations are recognised wherever they come; in a skipped group only an
        // object's stored result comes back to text.
        if (s.destination == Destination::Skip) {
            // \shppict follows \* and so arrives here already skipped; turning back to text lets
            // the \pict inside it be recognised.
            if (w == "result" || w == "shppict") s.destination = Destination::Text;
            return;
        }
        if (w == "bin" && hasParam) {  // binary data: taken as picture bytes or skipped
            // Raw bytes may contain braces and backslashes, so pos_ must jump over them. The
            // length is clamped: with 10 bytes left, \bin50 takes 10, and a negative length takes
            // none.
            std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max<long>(n, 0)), rtf_.size() - pos_);
            if (s.destination == Destination::Picture) picture_.binary.append(rtf_.data() + pos_, static_cast<qsizetype>(count));
            pos_ += count;
            return;
        }
        if (s.destination == Destination::FontTable) {
            if (w == "f" && hasParam) {
                // A new number while a name is still open means the previous entry had no closing
                // ";".
                if (!fontName_.isEmpty()) StoreFont();
                fontNumber_ = static_cast<int>(n);
            } else if (w == "u" && hasParam) {  // as in text: the character, its fallback skipped
                fontName_ += QChar(static_cast<char16_t>(n < 0 ? n + 65536 : n));
                skipFallback_ = s.unicodeSkip;
            } else if (w == "panose" || w == "falt" || w == "fname") {
                s.destination = Destination::Skip;
            }
            return;
        }
        if (s.destination == Destination::ColourTable) {
            if (w == "red") colourParts_[0] = static_cast<int>(n), colourSet_ = true;
            else if (w == "green") colourParts_[1] = static_cast<int>(n), colourSet_ = true;
            else if (w == "blue") colourParts_[2] = static_cast<int>(n), colourSet_ = true;
            return;
        }
        if (s.destination == Destination::Picture) {
            if (w == "pngblip" || w == "jpegblip") picture_.supported = true;
            else if (w == "picwgoal") picture_.goalWidth = n;
            else if (w == "pichgoal") picture_.goalHeight = n;
            else if (w == "picscalex") picture_.scaleX = n;
            else if (w == "picscaley") picture_.scaleY = n;
            return;
        }

        // Groups whose contents must not appear as text. \fldinst holds a field's instruction,
        // while the field's result stays visible; \nonshppict repeats a picture that \shppict
        // already gives.
        static const char* const kSkipped[] = {"info", "stylesheet", "header", "headerl", "headerr", "headerf",
                                               "footer", "footerl", "footerr", "footerf", "footnote", "fldinst",
                                               "object", "xmlnstbl", "listtable", "listoverridetable",
                                               "revtbl", "rsidtbl", "generator", "themedata", "pgdsctbl",
                                               "colorschememapping", "latentstyles", "datastore", "filetbl",
                                               "nonshppict", "template", "comment", "annotation"};
        for (const char* skipped : kSkipped)
            if (w == skipped) {
                Flush();
                s.destination = Destination::Skip;
                return;
            }
        if (w == "fonttbl") { Flush(); s.destination = Destination::FontTable; fontName_.clear(); return; }
        if (w == "colortbl") { Flush(); s.destination = Destination::ColourTable; colourSet_ = false; return; }
        if (w == "pict") {
            Flush();
            s.destination = Destination::Picture;
            // Sizes, scale and bytes of an earlier picture must not carry over.
            picture_ = PictureData{};
            return;
        }

        QTextCharFormat& cf = s.character;
        auto on = [&] { return !hasParam || n != 0; };
        // \page, \sect and \row simply end the paragraph, and \cell becomes a tab, so a table row
        // reads as a tabbed line.
        if (w == "par" || w == "page" || w == "sect" || w == "row") Paragraph();
        else if (w == "line") Text(QChar(QChar::LineSeparator));
        else if (w == "tab" || w == "cell") Text(QChar('\t'));
        else if (w == "emdash") Text(QChar(0x2014));
        else if (w == "endash") Text(QChar(0x2013));
        else if (w == "bullet") Text(QChar(0x2022));
        else if (w == "lquote") Text(QChar(0x2018));
        else if (w == "rquote") Text(QChar(0x2019));
        else if (w == "ldblquote") Text(QChar(0x201C));
        else if (w == "rdblquote") Text(QChar(0x201D));
        else if (w == "u" && hasParam) {
            // The parameter is a signed 16-bit number: -10179 becomes 55357, that is 0xD83D. A
            // character beyond 16 bits arrives as two such words, one for each surrogate.
            long code = n < 0 ? n + 65536 : n;
            Text(QChar(static_cast<char16_t>(code)));
            skipFallback_ = s.unicodeSkip;
            return;
        } else if (w == "uc" && hasParam) s.unicodeSkip = static_cast<int>(std::max<long>(n, 0));
        else if (w == "deff" && hasParam) defaultFont_ = static_cast<int>(n);
        else if (w == "pard") s.paragraph = QTextBlockFormat();
        else if (w == "ql") s.paragraph.setAlignment(Qt::AlignLeft);
        else if (w == "qc") s.paragraph.setAlignment(Qt::AlignHCenter);
        else if (w == "qr") s.paragraph.setAlignment(Qt::AlignRight);
        else if (w == "qj") s.paragraph.setAlignment(Qt::AlignJustify);
        else if (w == "li") s.paragraph.setLeftMargin(n / kTwipsPerPixel);
        else if (w == "ri") s.paragraph.setRightMargin(n / kTwipsPerPixel);
        else if (w == "fi") s.paragraph.setTextIndent(n / kTwipsPerPixel);
        else if (w == "plain") {
            // Drops all character formatting, then sets the \deff font, if the table has it, and
            // 12 points, the RTF default of \fs24.
            cf = QTextCharFormat();
            ApplyFont(cf, defaultFont_);
            cf.setFontPointSize(12);
        } else if (w == "b") cf.setFontWeight(on() ? QFont::Bold : QFont::Normal);
        else if (w == "i") cf.setFontItalic(on());
        else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth") cf.setFontUnderline(on());
        else if (w == "ulnone") cf.setFontUnderline(false);
        else if (w == "strike") cf.setFontStrikeOut(on());
        else if (w == "super") cf.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (w == "sub") cf.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        else if (w == "nosupersub") cf.setVerticalAlignment(QTextCharFormat::AlignNormal);
        else if (w == "fs" && hasParam && n > 0 && n <= kLargestFontHalfPoints) cf.setFontPointSize(n / 2.0);
        else if (w == "f" && hasParam) ApplyFont(cf, static_cast<int>(n));
        else if (w == "cf" && hasParam) {
            // An entry without components is stored as an invalid colour, so \cf0 on a usual table
            // removes the colour instead of setting black. A number outside the table does the
            // same.
            if (n >= 0 && static_cast<std::size_t>(n) < colours_.size() && colours_[n].isValid())
                cf.setForeground(colours_[n]);
            else
                cf.clearForeground();
        } else if ((w == "highlight" || w == "cb" || w == "chcbpat") && hasParam) {
            if (n >= 0 && static_cast<std::size_t>(n) < colours_.size() && colours_[n].isValid())
                cf.setBackground(colours_[n]);
            else
                cf.clearBackground();
        }
        if (skipFallback_ > 0) --skipFallback_;  // a control word counts as one fallback character
    }

    // A number that is not in the table leaves the font as it was.
    void ApplyFont(QTextCharFormat& cf, int number) {
        auto it = fonts_.find(number);
        if (it != fonts_.end()) cf.setFontFamilies({it->second});
    }

    // The emptied name tells EndGroup and the next \f that nothing is left to store. A repeated
    // number replaces the earlier font.
    void StoreFont() {
        fonts_[fontNumber_] = fontName_.trimmed();
        fontName_.clear();
    }

    void Character(unsigned char c) {
        GroupState& s = State();
        s.firstToken = false;
        switch (s.destination) {
        case Destination::Skip: return;
        // A bare ";" ends the entry, while one written as \'3b arrives through Byte and stays part
        // of the name.
        case Destination::FontTable:
            if (skipFallback_ > 0) --skipFallback_;
            else if (c == ';') StoreFont();
            else fontName_ += FromCp1252(c);
            return;
        case Destination::ColourTable:
            if (c == ';') {
                // For "\colortbl ;\red255\green0\blue0;" the first ";" stores an invalid colour as
                // entry 0 and the second stores red as entry 1.
                colours_.push_back(colourSet_ ? QColor(colourParts_[0], colourParts_[1], colourParts_[2]) : QColor());
                colourSet_ = false;
                colourParts_[0] = colourParts_[1] = colourParts_[2] = 0;
            }
            return;
        case Destination::Picture:
            if (std::isxdigit(c)) picture_.hex.append(static_cast<char>(c));
            return;
        case Destination::Text: Byte(c); return;
        }
    }

    void Byte(unsigned char c) {
        if (State().destination == Destination::FontTable) {
            if (skipFallback_ > 0) --skipFallback_;
            else fontName_ += FromCp1252(c);
            return;
        }
        if (State().destination != Destination::Text) return;
        Text(FromCp1252(c));
    }

    void Text(QChar c) {
        if (State().destination != Destination::Text) return;
        if (skipFallback_ > 0) {
            --skipFallback_;
            return;
        }
        const QTextCharFormat& cf = State().character;
        // A run has a single format, so a change of format inserts the old run first. Format words
        // need no flush of their own, as pendingFormat_ keeps the format the run began with.
        if (!pending_.isEmpty() && pendingFormat_ != cf) Flush();
        if (pending_.isEmpty()) pendingFormat_ = cf;
        pending_ += c;
        endedWithParagraph_ = false;
    }

    // Sets the block format along with the text, because words such as \qc change only the group
    // state until something is inserted.
    void Flush() {
        if (pending_.isEmpty()) return;
        cursor_.setBlockFormat(State().paragraph);
        cursor_.insertText(pending_, pendingFormat_);
        pending_.clear();
    }

    // Ends the current block and opens the next with the same formats, as RTF paragraph settings
    // last until \pard. Setting the format again matters for an empty paragraph, where Flush
    // returns early.
    void Paragraph() {
        if (State().destination != Destination::Text) return;
        Flush();
        cursor_.setBlockFormat(State().paragraph);
        cursor_.insertBlock(State().paragraph, State().character);
        endedWithParagraph_ = true;
    }

    // Runs after the pop, so State() is the surrounding group. Unsupported kinds, empty data and
    // images that fail to decode insert nothing.
    void InsertPicture() {
        QByteArray bytes = picture_.binary.isEmpty() ? QByteArray::fromHex(picture_.hex) : picture_.binary;
        if (!picture_.supported || bytes.isEmpty()) return;
        QImage image = QImage::fromData(bytes);
        if (image.isNull()) return;
        QString name = QString("rtf-picture-%1").arg(++pictureCount_);
        cursor_.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format;
        format.setName(name);
        // \picwgoal1500 with \picscalex50 gives 1500 / 15 * 50 / 100 = 50 pixels; without a goal
        // the image's own size is scaled.
        double width = picture_.goalWidth > 0 ? picture_.goalWidth / kTwipsPerPixel : image.width();
        double height = picture_.goalHeight > 0 ? picture_.goalHeight / kTwipsPerPixel : image.height();
        format.setWidth(width * picture_.scaleX / 100.0);
        format.setHeight(height * picture_.scaleY / 100.0);
        cursor_.setBlockFormat(State().paragraph);
        cursor_.insertImage(format);
        endedWithParagraph_ = false;
    }

    std::string_view rtf_;
    QTextCursor& cursor_;
    std::size_t pos_ = 0;
    std::vector<GroupState> stack_;
    std::map<int, QString> fonts_;
    int fontNumber_ = 0;
    int defaultFont_ = 0;
    QString fontName_;
    std::vector<QColor> colours_;  // by colour-table index; an invalid colour is the automatic one
    int colourParts_[3] = {0, 0, 0};
    bool colourSet_ = false;
    PictureData picture_;
    int pictureCount_ = 0;
    int skipFallback_ = 0;
    // True while nothing has been added since the last paragraph break, which leaves an empty
    // block for Read to remove.
    bool endedWithParagraph_ = false;
    QString pending_;
    QTextCharFormat pendingFormat_;
};

}  // namespace

// Fewer than five characters after the blanks compare unequal, so empty input gives false.
bool LooksLikeRtf(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
    return bytes.substr(i, 5) == "{\\rtf";
}

void InsertRtf(std::string_view rtf, QTextCursor& cursor) {
    Reader reader(rtf, cursor);
    reader.Read();
}

void ReadRtf(std::string_view rtf, QTextDocument& document) {
    document.clear();
    QTextCursor cursor(&document);
    InsertRtf(rtf, cursor);
}

bool LoadRichTextFile(const QString& path, QTextDocument& document) {
    QFile file(path);
    // Returns before the document is touched, so a failed open keeps the old content.
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    // The view points into bytes, which must live until parsing or conversion is done.
    std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (LooksLikeRtf(view)) {
        ReadRtf(view, document);
    } else {
        QString text = ToQString(view);
        text.replace("\r\n", "\n");
        document.setPlainText(text);
    }
    return true;
}

}  // namespace trov::rtf
