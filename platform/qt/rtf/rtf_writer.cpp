/*
 * Turns a QTextDocument into RTF text and saves it. The body is built first, block by block and
 * fragment by fragment, and the font and colour lists grow as its formats ask for index numbers;
 * only then can the two tables be written, although they stand ahead of the body in the output.
 * Each text fragment gets a group of its own, so character formatting never has to be switched off
 * again.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/qt/rtf/rtf.h"

namespace trov::rtf {

namespace {

constexpr double kTwipsPerPixel = 15.0;  // at 96 dots per inch

class Writer {
public:
    // The default font is registered first so that it gets index 0, the number \deff0 names.
    // pointSizeF() is not positive for a font sized in pixels, hence the fallback of 10 points.
    explicit Writer(const QTextDocument& document) : document_(document) {
        defaultFamily_ = document.defaultFont().family();
        defaultSize_ = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 10.0;
        FontIndex(defaultFamily_);
    }

    std::string Write() {
        std::string body;
        bool first = true;
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
            // \par stands between blocks and one more follows the last: three blocks give three,
            // and the reader removes the break made by the final one.
            if (!first) body += "\\par\r\n";
            first = false;
            body += ParagraphFormat(block.blockFormat());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                QTextFragment fragment = it.fragment();
                if (!fragment.isValid()) continue;
                QTextCharFormat format = fragment.charFormat();
                if (format.isImageFormat()) {
                    body += Picture(format.toImageFormat());
                    continue;
                }
                // The blank ends the last control word: after \fs24, a text beginning with "7"
                // would otherwise read as \fs247.
                body += "{" + CharacterFormat(format) + " " + Escape(fragment.text()) + "}";
            }
        }
        std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (std::size_t i = 0; i < fonts_.size(); ++i)
            out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 " + FontName(fonts_[i]) + ";}";
        out += "}\r\n{\\colortbl ;";
        for (QRgb c : colours_)
            out += "\\red" + std::to_string(qRed(c)) + "\\green" + std::to_string(qGreen(c)) + "\\blue" +
                   std::to_string(qBlue(c)) + ";";
        out += "}\r\n\\viewkind4\\uc1\r\n";
        out += body;
        out += "\\par\r\n}\r\n";
        return out;
    }

private:
    int FontIndex(const QString& family) {
        for (std::size_t i = 0; i < fonts_.size(); ++i)
            if (fonts_[i] == family) return static_cast<int>(i);
        fonts_.push_back(family);
        return static_cast<int>(fonts_.size() - 1);
    }

    // Colour table entries count from 1; 0 is the automatic colour.
    int ColourIndex(const QColor& colour) {
        // Alpha is masked off, so colours that differ only in transparency share an entry.
        QRgb rgb = colour.rgb() & 0xFFFFFF;
        for (std::size_t i = 0; i < colours_.size(); ++i)
            if ((colours_[i] & 0xFFFFFF) == rgb) return static_cast<int>(i + 1);
        colours_.push_back(rgb);
        return static_cast<int>(colours_.size());
    }

    std::string ParagraphFormat(const QTextBlockFormat& format) {
        std::string s = "\\pard";
        Qt::Alignment a = format.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) s += "\\qc";
        else if (a & Qt::AlignRight) s += "\\qr";
        else if (a & Qt::AlignJustify) s += "\\qj";
        else s += "\\ql";
        // Rounds to whole twips: 48 pixels give 720, and 2.5 pixels give 38 from 37.5.
        auto twips = [](double px) { return std::to_string(static_cast<long>(std::lround(px * kTwipsPerPixel))); };
        if (format.leftMargin() != 0) s += "\\li" + twips(format.leftMargin());
        if (format.rightMargin() != 0) s += "\\ri" + twips(format.rightMargin());
        if (format.textIndent() != 0) s += "\\fi" + twips(format.textIndent());
        return s;
    }

    std::string CharacterFormat(const QTextCharFormat& format) {
        QString family = format.fontFamilies().toStringList().value(0);
        if (family.isEmpty()) family = defaultFamily_;
        // A format without a point size gives 0 here and takes the default. The size is then
        // doubled and rounded: 11.3 points become 22.6, written as \fs23, and 2000 points are held
        // at 3276.
        double size = format.fontPointSize() > 0 ? format.fontPointSize() : defaultSize_;
        // Half points in the range the reader takes.
        const double halfPoints = std::clamp(size * 2, 1.0, static_cast<double>(kLargestFontHalfPoints));
        std::string s = "\\f" + std::to_string(FontIndex(family)) + "\\fs" + std::to_string(std::lround(halfPoints));
        // \b is a plain on-or-off switch, so every weight above normal is written as bold.
        if (format.fontWeight() > QFont::Normal) s += "\\b";
        if (format.fontItalic()) s += "\\i";
        if (format.fontUnderline()) s += "\\ul";
        if (format.fontStrikeOut()) s += "\\strike";
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) s += "\\super";
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) s += "\\sub";
        if (format.foreground().style() != Qt::NoBrush) s += "\\cf" + std::to_string(ColourIndex(format.foreground().color()));
        if (format.background().style() != Qt::NoBrush)
            s += "\\highlight" + std::to_string(ColourIndex(format.background().color()));
        return s;
    }

    std::string Picture(const QTextImageFormat& format) {
        // The document's own image resource comes first, then a file of that name; if neither
        // gives an image, the picture is left out of the text.
        QVariant resource = document_.resource(QTextDocument::ImageResource, QUrl(format.name()));
        QImage image;
        if (resource.canConvert<QImage>()) image = resource.value<QImage>();
        if (image.isNull()) image.load(format.name());
        if (image.isNull()) return {};
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // A size set in the format wins over the image's own. A width of 200 pixels becomes
        // \picwgoal3000, while \picw keeps the image's pixel count.
        double width = format.width() > 0 ? format.width() : image.width();
        double height = format.height() > 0 ? format.height() : image.height();
        std::string s = "{\\pict\\pngblip\\picw" + std::to_string(image.width()) + "\\pich" +
                        std::to_string(image.height()) + "\\picwgoal" +
                        std::to_string(static_cast<long>(std::lround(width * kTwipsPerPixel))) + "\\pichgoal" +
                        std::to_string(static_cast<long>(std::lround(height * kTwipsPerPixel))) + "\r\n";
        QByteArray hex = png.toHex();
        // 128 digits to a line: 300 digits go out as 128, 128 and 44. The reader ignores the line
        // breaks.
        for (qsizetype i = 0; i < hex.size(); i += 128) {
            s.append(hex.constData() + i, static_cast<std::size_t>(std::min<qsizetype>(128, hex.size() - i)));
            s += "\r\n";
        }
        s += "}";
        return s;
    }

    static std::string Escape(const QString& text) {
        std::string s;
        for (QChar qc : text) {
            char16_t c = qc.unicode();
            if (c == '\\' || c == '{' || c == '}') {
                s += '\\';
                s += static_cast<char>(c);
            } else if (c == '\t') {
                s += "\\tab ";
            } else if (c == QChar::LineSeparator || c == '\n') {
                s += "\\line ";
            } else if (c == QChar::Nbsp) {
                s += "\\~";
            } else if (c >= 0x20 && c < 0x7F) {
                s += static_cast<char>(c);
            } else if (c >= 0xA0 && c <= 0xFF) {
                // 0xE9 becomes \'e9. The range starts at 0xA0 because the reader takes bytes 0x80
                // to 0x9F through code page 1252, where most mean other characters.
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned>(c));
                s += hex;
            } else if (c >= 0x80) {
                s += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(c))) + "?";
            }
            // other control characters are dropped
        }
        return s;
    }

    // A font table entry's name: every character the reader keeps in a name reads back, control
    // characters and the entry's closing ";" as byte escapes.
    static std::string FontName(const QString& name) {
        std::string s;
        for (QChar qc : name) {
            const char16_t c = qc.unicode();
            // A bare ";" would end the entry in the reader, while \'3b is added to the name.
            if (c < 0x20 || c == ';' || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned>(c));
                s += hex;
            } else {
                s += Escape(QString(qc));
            }
        }
        return s;
    }

    const QTextDocument& document_;
    QString defaultFamily_;
    double defaultSize_;
    std::vector<QString> fonts_;
    std::vector<QRgb> colours_;
};

}  // namespace

std::string WriteRtf(const QTextDocument& document) { return Writer(document).Write(); }

bool SaveRichTextFile(const QString& path, const QTextDocument& document) {
    // QSaveFile replaces the target only in commit(), so a failed open or a short write leaves an
    // existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    std::string rtf = WriteRtf(document);
    if (file.write(rtf.data(), static_cast<qint64>(rtf.size())) != static_cast<qint64>(rtf.size())) return false;
    return file.commit();
}

}  // namespace trov::rtf
