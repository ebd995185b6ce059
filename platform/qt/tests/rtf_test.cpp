/*
 * Checks the RTF writer and reader mostly by round trips: a document is built with a cursor or
 * read from RTF text, written with WriteRtf, read into a second document and compared by blocks,
 * runs and formats. Other tests feed the reader fixed RTF text and look at what it keeps, or load
 * and save files. Resaved does one read and write, and comparing its output with its input shows
 * whether the written form is stable. Runs and Family reduce a block to the text and formats the
 * checks need.
 */
#include "platform/qt/rtf/rtf.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

using namespace trov;

namespace {

struct Run {
    QString text;
    QTextCharFormat format;
};

// Qt keeps neighbouring characters of equal format in one fragment, so the number of runs also
// shows whether a format change was lost or a needless one was added.
std::vector<Run> Runs(const QTextBlock& block) {
    std::vector<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) runs.push_back({it.fragment().text(), it.fragment().charFormat()});
    return runs;
}

// The first family of the list; a format that names none gives an empty string.
QString Family(const QTextCharFormat& f) { return f.fontFamilies().toStringList().value(0); }

}  // namespace

TEST(Rtf, FormattedTextSurvivesWritingAndReading) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // A new document already has one empty block. It gets its format here, and insertBlock below
    // adds the second, which makes two in all.
    c.setBlockFormat(centred);
    QTextCharFormat title;
    title.setFontFamilies({"DejaVu Serif"});
    title.setFontPointSize(14);
    title.setFontWeight(QFont::Bold);
    // Braces and the backslash are RTF syntax, so this text survives only if the writer escapes
    // them.
    c.insertText("Report {1} \\ x", title);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setLeftMargin(20);
    c.insertBlock(right);
    QTextCharFormat plain;
    plain.setFontFamilies({"DejaVu Sans"});
    plain.setFontPointSize(8);
    c.insertText("Acta Cryst. ", plain);
    QTextCharFormat italic = plain;
    italic.setFontItalic(true);
    italic.setFontUnderline(true);
    italic.setForeground(QColor(200, 0, 0));
    italic.setBackground(QColor(255, 255, 0));
    c.insertText("B58", italic);
    QTextCharFormat raised = plain;
    raised.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    raised.setFontStrikeOut(true);
    // An e acute, which fits in Latin-1, a euro sign, which does not, and a tab, in one run.
    c.insertText(QString::fromUtf8("\xc3\xa9\xe2\x82\xac\tend"), raised);

    std::string rtf = rtf::WriteRtf(doc);
    EXPECT_TRUE(rtf::LooksLikeRtf(rtf));

    QTextDocument back;
    rtf::ReadRtf(rtf, back);
    ASSERT_EQ(back.blockCount(), 2);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());

    QTextBlock b1 = back.begin();
    // The mask drops the vertical alignment bits, so the comparison sees the horizontal part
    // alone.
    EXPECT_EQ(b1.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    auto r1 = Runs(b1);
    ASSERT_EQ(r1.size(), 1u);
    EXPECT_EQ(Family(r1[0].format), "DejaVu Serif");
    EXPECT_EQ(r1[0].format.fontPointSize(), 14);
    EXPECT_EQ(r1[0].format.fontWeight(), QFont::Bold);

    QTextBlock b2 = b1.next();
    EXPECT_EQ(b2.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_DOUBLE_EQ(b2.blockFormat().leftMargin(), 20);
    auto r2 = Runs(b2);
    // The plain, italic and raised pieces differ in format and must stay three separate runs.
    ASSERT_EQ(r2.size(), 3u);
    EXPECT_EQ(r2[0].text, "Acta Cryst. ");
    EXPECT_FALSE(r2[0].format.fontItalic());
    EXPECT_EQ(r2[0].format.fontPointSize(), 8);
    EXPECT_EQ(r2[1].text, "B58");
    EXPECT_TRUE(r2[1].format.fontItalic());
    EXPECT_TRUE(r2[1].format.fontUnderline());
    EXPECT_EQ(r2[1].format.foreground().color(), QColor(200, 0, 0));
    EXPECT_EQ(r2[1].format.background().color(), QColor(255, 255, 0));
    EXPECT_EQ(r2[2].format.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_TRUE(r2[2].format.fontStrikeOut());
}

TEST(Rtf, PicturesAreWrittenAsPngAndReadBack) {
    QTextDocument doc;
    // The image has 4 by 3 pixels but is shown at 40 by 30, so a mix-up of stored and displayed
    // size would show in the checks below.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    doc.addResource(QTextDocument::ImageResource, QUrl("logo"), image);
    QTextCursor c(&doc);
    c.insertText("before ");
    QTextImageFormat f;
    f.setName("logo");
    f.setWidth(40);
    f.setHeight(30);
    c.insertImage(f);
    std::string rtf = rtf::WriteRtf(doc);
    EXPECT_NE(rtf.find("\\pngblip"), std::string::npos);
    // \picwgoal is in twips, 1440 to the inch. At 96 pixels to the inch a pixel is 15 twips, so a
    // width of 40 gives 600.
    EXPECT_NE(rtf.find("\\picwgoal600"), std::string::npos);

    QTextDocument back;
    rtf::ReadRtf(rtf, back);
    auto runs = Runs(back.begin());
    // An image is one object character with its own format, so it forms a second run after "before
    // ".
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_TRUE(runs[1].format.isImageFormat());
    QTextImageFormat img = runs[1].format.toImageFormat();
    EXPECT_DOUBLE_EQ(img.width(), 40);
    EXPECT_DOUBLE_EQ(img.height(), 30);
    // The format holds just a name; the pixels must be in the new document as a resource under
    // that name.
    QImage read = back.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(4, 3));
    // PNG is lossless, so the colour must match exactly.
    EXPECT_EQ(read.pixelColor(1, 1), QColor(10, 20, 30));
}

TEST(Rtf, ReadsWhatWordProcessorsWrite) {
    // Has a font table, a colour table, a group marked \* that a reader may skip, a code page
    // escape, a Unicode escape, a field and an embedded object.
    const char* text =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Riched20 10.0;}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\f0\\fs16 Caf\\'e9 \\b bold\\b0  \\cf1 red\\cf0\\par\r\n"
        "\\pard\\qc\\f1\\fs24 Euro \\u8364?, \\{brace\\}\\tab x\\line y\\par\r\n"
        "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}"
        "{\\object\\objemb{\\*\\objclass Excel}{\\*\\objdata 0105000002}{\\result shown}}\\par\r\n}";
    QTextDocument doc;
    rtf::ReadRtf(text, doc);
    // Three \par give three blocks: the last one ends its paragraph without opening a fourth,
    // empty block.
    ASSERT_EQ(doc.blockCount(), 3);
    QTextBlock b1 = doc.begin();
    EXPECT_EQ(b1.text(), QString::fromUtf8("Caf\xc3\xa9 bold red"));
    auto r1 = Runs(b1);
    // One space after a control word belongs to it, a second one is text. "\b0  \cf1 red"
    // therefore leaves a plain space between the formats, and the runs are "Café ", "bold", " "
    // and "red".
    ASSERT_EQ(r1.size(), 4u);
    EXPECT_EQ(Family(r1[0].format), "MS Sans Serif");
    // \fs counts half points, so \fs16 is 8 points.
    EXPECT_EQ(r1[0].format.fontPointSize(), 8);
    EXPECT_EQ(r1[1].text, "bold");
    EXPECT_EQ(r1[1].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(r1[3].text, "red");
    // The colour table opens with an empty entry 0, the default colour, so \cf1 is the red entry
    // after it.
    EXPECT_EQ(r1[3].format.foreground().color(), QColor(255, 0, 0));
    QTextBlock b2 = b1.next();
    EXPECT_EQ(b2.text(), QString::fromUtf8("Euro \xe2\x82\xac, {brace}\tx\xe2\x80\xa8y"));
    EXPECT_EQ(b2.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(Family(Runs(b2)[0].format), "Arial");
    // Of the field and the object only the result text is kept; the link instruction, class name
    // and hex data do not reach the document.
    EXPECT_EQ(b2.next().text(), "linkshown");
}

TEST(Rtf, RichTextFileLoadsRtfOrPlainText) {
    QTemporaryDir dir;
    QString plain = dir.filePath("errorlog.txt");
    {
        // The inner scope closes the file, so its bytes are on disk before it is loaded.
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("line 1\r\nZ\xfcrich\r\n");
    }
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadRichTextFile(plain, doc));
    // The lone byte FC is not valid UTF-8 and must be read as a u umlaut. Each CR LF pair becomes
    // a single line break, and the last one leaves an empty final line.
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("line 1\nZ\xc3\xbcrich\n"));

    QString saved = dir.filePath("copy.rtf");
    ASSERT_TRUE(rtf::SaveRichTextFile(saved, doc));
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadRichTextFile(saved, back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_FALSE(rtf::LoadRichTextFile(dir.filePath("missing.txt"), back));
}

namespace {

// A file that cannot be opened gives an empty string, which the test below takes as a reason to
// skip.
std::string Damaged(const char* name) {
    QFile file(QString::fromStdString((std::filesystem::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / name).string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// Reads the RTF text and writes it again.
std::string Resaved(const std::string& rtf) {
    QTextDocument doc;
    rtf::ReadRtf(rtf, doc);
    return rtf::WriteRtf(doc);
}

}  // namespace

// What the reader takes from a damaged file the writer writes so that it reads back the same:
// saving a second time gives the same bytes.
TEST(Rtf, DamagedFilesSaveTheSameBytesTwice) {
    for (const char* name : {"rtf-font-size-overflow.rtf", "rtf-control-char-font-name.rtf"}) {
        SCOPED_TRACE(name);
        const std::string damaged = Damaged(name);
        // GTEST_SKIP returns from the whole test, so the font check after the loop is not run
        // either.
        if (damaged.empty()) GTEST_SKIP() << "no damaged files folder";
        // The first pass may change the damaged text; from then on the output must stay fixed.
        const std::string once = Resaved(damaged);
        EXPECT_EQ(Resaved(once), once);
        EXPECT_EQ(once.find("\\fs-"), std::string::npos) << once;
    }
    // The text in a font named by a control character keeps that font.
    QTextDocument doc;
    rtf::ReadRtf(Resaved(Damaged("rtf-control-char-font-name.rtf")), doc);
    const auto runs = Runs(doc.begin());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].text, "b");
    EXPECT_EQ(Family(runs[1].format), QString(QChar(0x0F)));
}

// Font sizes are read and written in one range of half points, 1 to kLargestFontHalfPoints:
// the reader refuses others, the writer writes the nearest.
TEST(Rtf, FontSizesStayInOneRange) {
    struct Case {
        double points;
        std::string written;
    };
    // The size is doubled, rounded and held within the limits: 10.25 points are 20.5 half points,
    // written as 21, and 0.1 would round to 0 but becomes 1. 1638.5 points are 3277 half points,
    // one too many, so 3276 is written. The huge values check that the limit holds even for sizes
    // no integer type could take.
    const Case cases[] = {{10.25, "\\fs21 "}, {0.1, "\\fs1 "}, {1638, "\\fs3276 "}, {1638.5, "\\fs3276 "},
                          {1e6, "\\fs3276 "}, {4.6e18, "\\fs3276 "}, {1e300, "\\fs3276 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        QTextDocument doc;
        QTextCursor cursor(&doc);
        QTextCharFormat format;
        format.setFontPointSize(c.points);
        cursor.insertText("x", format);
        const std::string rtf = rtf::WriteRtf(doc);
        // Searching for the size together with "x}" ties it to this text, so a size written
        // elsewhere cannot satisfy the check.
        EXPECT_NE(rtf.find(c.written + "x}"), std::string::npos) << rtf;
        EXPECT_EQ(Resaved(rtf), rtf);
    }
    EXPECT_EQ(rtf::kLargestFontHalfPoints, 3276);
    // Just below and just above the range, a negative size, a number too long for 64 bits and the
    // largest signed 64-bit value.
    for (const char* size : {"\\fs0", "\\fs3277", "\\fs-20", "\\fs99999999999999999999", "\\fs9223372036854775807"}) {
        SCOPED_TRACE(size);
        QTextDocument doc;
        rtf::ReadRtf(std::string("{\\rtf1\\fs30 a{") + size + " b}}", doc);
        const auto runs = Runs(doc.begin());
        // A refused size leaves the enclosing \fs30 in force, so both letters have 15 points and
        // join into one run.
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].format.fontPointSize(), 15);
    }
    QTextDocument doc;
    // Both ends of the range are accepted: 3276 half points are 1638 points and 1 is half a point.
    rtf::ReadRtf("{\\rtf1 {\\fs3276 a}{\\fs1 b}}", doc);
    const auto runs = Runs(doc.begin());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].format.fontPointSize(), 1638);
    EXPECT_EQ(runs[1].format.fontPointSize(), 0.5);
}

// Every character of a font name the reader keeps is written so that it reads back: control
// characters, the entry's ";" and characters beyond Latin-1.
TEST(Rtf, FontNamesKeepEveryCharacter) {
    // A bare ";" would end the font table entry, and a bare backslash or brace would be taken as
    // syntax, so each name depends on escaping.
    const QString names[] = {QString(QChar(0x0F)), "A;B", "Tab\tName", QString("Del") + QChar(0x7F),
                             QString::fromUtf8("Caf\xc3\xa9 \xe5\xae\x8b\xe4\xbd\x93"), "Back\\slash {x}"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QTextDocument doc;
        QTextCursor cursor(&doc);
        QTextCharFormat format;
        format.setFontFamilies({name});
        cursor.insertText("x", format);
        const std::string rtf = rtf::WriteRtf(doc);
        QTextDocument back;
        rtf::ReadRtf(rtf, back);
        const auto runs = Runs(back.begin());
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(Family(runs[0].format), name) << rtf;
        // Equal bytes on the second writing show that the escaped name is stable, beyond merely
        // being readable.
        EXPECT_EQ(rtf::WriteRtf(back), rtf);
    }
}
