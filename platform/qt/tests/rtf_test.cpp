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

using namespace trov;

namespace {

struct Run {
    QString text;
    QTextCharFormat format;
};

std::vector<Run> Runs(const QTextBlock& block) {
    std::vector<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) runs.push_back({it.fragment().text(), it.fragment().charFormat()});
    return runs;
}

QString Family(const QTextCharFormat& f) { return f.fontFamilies().toStringList().value(0); }

}  // namespace

TEST(Rtf, FormattedTextSurvivesWritingAndReading) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    QTextCharFormat title;
    title.setFontFamilies({"DejaVu Serif"});
    title.setFontPointSize(14);
    title.setFontWeight(QFont::Bold);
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
    c.insertText(QString::fromUtf8("\xc3\xa9\xe2\x82\xac\tend"), raised);

    std::string rtf = rtf::WriteRtf(doc);
    EXPECT_TRUE(rtf::LooksLikeRtf(rtf));

    QTextDocument back;
    rtf::ReadRtf(rtf, back);
    ASSERT_EQ(back.blockCount(), 2);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());

    QTextBlock b1 = back.begin();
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
    EXPECT_NE(rtf.find("\\picwgoal600"), std::string::npos);

    QTextDocument back;
    rtf::ReadRtf(rtf, back);
    auto runs = Runs(back.begin());
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_TRUE(runs[1].format.isImageFormat());
    QTextImageFormat img = runs[1].format.toImageFormat();
    EXPECT_DOUBLE_EQ(img.width(), 40);
    EXPECT_DOUBLE_EQ(img.height(), 30);
    QImage read = back.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(4, 3));
    EXPECT_EQ(read.pixelColor(1, 1), QColor(10, 20, 30));
}

TEST(Rtf, ReadsWhatWordProcessorsWrite) {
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
    ASSERT_EQ(doc.blockCount(), 3);
    QTextBlock b1 = doc.begin();
    EXPECT_EQ(b1.text(), QString::fromUtf8("Caf\xc3\xa9 bold red"));
    auto r1 = Runs(b1);
    ASSERT_EQ(r1.size(), 4u);
    EXPECT_EQ(Family(r1[0].format), "MS Sans Serif");
    EXPECT_EQ(r1[0].format.fontPointSize(), 8);
    EXPECT_EQ(r1[1].text, "bold");
    EXPECT_EQ(r1[1].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(r1[3].text, "red");
    EXPECT_EQ(r1[3].format.foreground().color(), QColor(255, 0, 0));
    QTextBlock b2 = b1.next();
    EXPECT_EQ(b2.text(), QString::fromUtf8("Euro \xe2\x82\xac, {brace}\tx\xe2\x80\xa8y"));
    EXPECT_EQ(b2.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(Family(Runs(b2)[0].format), "Arial");
    EXPECT_EQ(b2.next().text(), "linkshown");
}

TEST(Rtf, RichTextFileLoadsRtfOrPlainText) {
    QTemporaryDir dir;
    QString plain = dir.filePath("errorlog.txt");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("line 1\r\nZ\xfcrich\r\n");
    }
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadRichTextFile(plain, doc));
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("line 1\nZ\xc3\xbcrich\n"));

    QString saved = dir.filePath("copy.rtf");
    ASSERT_TRUE(rtf::SaveRichTextFile(saved, doc));
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadRichTextFile(saved, back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_FALSE(rtf::LoadRichTextFile(dir.filePath("missing.txt"), back));
}
