// Makes the pictures and guides the program ships, at build time:
//   trov_make_resources <guide text folder> <output folder>
// Every "<name>.txt" of the guide folder becomes "<name>.pdf", one A4 page: its first line is
// the title, a line "# text" a heading, a line "- text" a list item, any other line a
// paragraph. The pictures (the two editions' logos and the program's icon) are drawn here.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// 96 / 0.0254 is 3779.5, rounded up because QImage takes whole dots per metre.
constexpr int kDotsPerMetre = 3780;  // 96 dpi
const QColor kInk(0x1f, 0x3a, 0x5f);
const QColor kAccent(0x2e, 0x86, 0xc1);

// A new QImage holds undefined pixels, so the fill is needed for whatever the painters leave
// uncovered.
QImage NewPicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    image.fill(Qt::transparent);
    return image;
}

// A measured pattern: a few peaks over a falling background.
QPainterPath PatternCurve(const QRectF& area) {
    QPainterPath path;
    const int points = 240;
    // Each row is a peak's position along the width, its height as a share of the area, and its
    // width.
    const double peaks[][3] = {{0.18, 0.55, 0.012}, {0.33, 0.9, 0.008}, {0.47, 0.35, 0.015},
                               {0.61, 0.7, 0.01},   {0.78, 0.45, 0.012}, {0.88, 0.25, 0.01}};
    for (int i = 0; i <= points; ++i) {
        const double x = double(i) / points;
        double y = 0.08 * std::exp(-2.5 * x);
        // A Gaussian whose standard deviation is half the third number. At a distance of 0.012
        // from the first peak the exponent is -2, which leaves about 0.135 of its height.
        for (const auto& p : peaks) y += p[1] * std::exp(-(x - p[0]) * (x - p[0]) / (2 * p[2] * p[2] / 4));
        // Picture coordinates grow downwards, so the height is taken off the bottom edge; the
        // limit of 1.0 keeps overlapping peaks inside the area.
        const QPointF at(area.left() + x * area.width(), area.bottom() - std::min(y, 1.0) * area.height());
        if (i == 0) path.moveTo(at);
        else path.lineTo(at);
    }
    return path;
}

// A small dendrogram: leaves along the bottom joined upwards.
void DrawDendrogram(QPainter& p, const QRectF& area) {
    // Seven leaves, numbered 0 to 6, each in the middle of its own column; heights run from 0 at
    // the bottom to 1 at the top.
    const double leaf = area.width() / 7;
    auto x = [&](double i) { return area.left() + leaf * (i + 0.5); };
    auto y = [&](double h) { return area.bottom() - h * area.height(); };
    // a and b are the horizontal positions of the two branches, from1 and from2 the heights where
    // they start, h the height where they meet. A branch that is itself a join starts at that
    // join's h and at the middle of its a and b: joining leaves 0 and 1 gives position 0.5 and
    // height 0.3, which the fourth row uses.
    struct Join { double a, b, h, from1, from2; };
    const Join joins[] = {{0, 1, 0.3, 0, 0}, {2, 3, 0.25, 0, 0}, {4, 5, 0.35, 0, 0}, {0.5, 2.5, 0.6, 0.3, 0.25},
                          {4.5, 6, 0.55, 0.35, 0}, {1.5, 5.25, 0.95, 0.6, 0.55}};
    // Read by the same index as joins, so a new join needs a colour here too.
    const QColor colours[] = {kAccent, kAccent, QColor(0xc0, 0x39, 0x2b), kInk, QColor(0xc0, 0x39, 0x2b), kInk};
    for (std::size_t i = 0; i < std::size(joins); ++i) {
        const Join& j = joins[i];
        // Square caps reach half a pen width past the ends, which closes the corners where the
        // three lines meet.
        p.setPen(QPen(colours[i], area.height() / 30, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(QPointF(x(j.a), y(j.from1)), QPointF(x(j.a), y(j.h)));
        p.drawLine(QPointF(x(j.b), y(j.from2)), QPointF(x(j.b), y(j.h)));
        p.drawLine(QPointF(x(j.a), y(j.h)), QPointF(x(j.b), y(j.h)));
    }
}

QImage Logo(const QString& name, const QString& subtitle, bool dendrogram) {
    QImage image = NewPicture(420, 140);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(10, 14, 112, 112);
    QLinearGradient fill(mark.topLeft(), mark.bottomRight());
    fill.setColorAt(0, QColor(0xea, 0xf2, 0xf8));
    fill.setColorAt(1, QColor(0xd4, 0xe6, 0xf1));
    p.setPen(QPen(kInk, 2));
    p.setBrush(fill);
    p.drawRoundedRect(mark, 16, 16);
    // The inset leaves 84 by 82 pixels, so the drawing stays clear of the frame and its round
    // corners.
    const QRectF inner = mark.adjusted(14, 16, -14, -14);
    if (dendrogram) {
        DrawDendrogram(p, inner);
    } else {
        p.setPen(QPen(kAccent, 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(PatternCurve(inner));
    }
    // Shrunk a point at a time from 40 down to 12 at the least. The metrics are taken for the
    // image, so they follow its 96 dpi.
    QFont title("DejaVu Sans", 40, QFont::Bold);
    // The name fits the space right of the mark.
    while (title.pointSize() > 12 && QFontMetrics(title, &image).horizontalAdvance(name) > 268)
        title.setPointSize(title.pointSize() - 1);
    p.setFont(title);
    p.setPen(kInk);
    // The mark ends at x 122 and the text starts at 136; the box is 280 wide, a little more than
    // the 268 the name was fitted to.
    p.drawText(QRectF(136, 16, 280, 70), Qt::AlignLeft | Qt::AlignVCenter, name);
    QFont small("DejaVu Sans", 12);
    p.setFont(small);
    p.setPen(kAccent);
    p.drawText(QRectF(138, 86, 280, 36), Qt::AlignLeft | Qt::AlignTop, subtitle);
    return image;
}

QImage Icon() {
    QImage image = NewPicture(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0xea, 0xf2, 0xf8));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    p.setPen(QPen(kAccent, 2.5));
    p.setBrush(Qt::NoBrush);
    // Uses the logo's curve, scaled to a smaller area because its points are shares of the
    // rectangle.
    p.drawPath(PatternCurve(QRectF(8, 10, 48, 44)));
    return image;
}

QString Escape(const QString& text) { return text.toHtmlEscaped(); }

// The guide's text as a small HTML page.
QString GuideHtml(const QStringList& lines) {
    QString html = "<html><body style=\"font-family: 'DejaVu Sans'; font-size: 11pt; color: #1f3a5f;\">";
    // value(0) gives an empty string for an empty list, where an index would be out of range.
    html += "<h1 style=\"font-size: 20pt; color: #2e86c1;\">" + Escape(lines.value(0)) + "</h1>";
    bool inList = false;
    for (int i = 1; i < lines.size(); ++i) {
        // Trimming comes before the markers are tested, so indented ones count, while a lone "- "
        // shrinks to "-" and becomes a paragraph.
        const QString line = lines[i].trimmed();
        // Empty lines are skipped before the list state is touched, so items with blank lines
        // between them stay in one list.
        if (line.isEmpty()) continue;
        const bool item = line.startsWith("- ");
        // The list tags follow from the change between the previous line's state and this one's:
        // the first item opens the list, the first other line closes it.
        if (item && !inList) html += "<ul>";
        if (!item && inList) html += "</ul>";
        inList = item;
        if (item) html += "<li style=\"margin-bottom: 6px;\">" + Escape(line.mid(2)) + "</li>";
        else if (line.startsWith("# ")) html += "<h3 style=\"font-size: 13pt;\">" + Escape(line.mid(2)) + "</h3>";
        else html += "<p>" + Escape(line) + "</p>";
    }
    // A guide that ends with an item has no later line to close its list.
    if (inList) html += "</ul>";
    html += "</body></html>";
    return html;
}

// Lays the guide out as HTML and paints its first page into the PDF. A guide that needs more than
// one page returns false although the file has been written, so overlong text makes the build step
// fail.
bool WriteGuide(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    // The Text flag turns "\r\n" into "\n" before the split. A final line end adds an empty entry,
    // which GuideHtml skips.
    const QStringList lines = QTextStream(&in).readAll().split('\n');
    QPdfWriter writer(target);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(lines.value(0));
    writer.setCreator("trov");
    QTextDocument document;
    document.setHtml(GuideHtml(lines));
    // The area within the margins in device pixels: 170 by 257 mm at 300 dpi, about 2008 by 3035.
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    // Text is laid out at 96 dpi and scaled to the page, so point sizes keep their meaning.
    const double scale = writer.resolution() / 96.0;
    // Sets the page height that pageCount relies on. The scale is 3.125, so the page is about 642
    // by 971 units.
    document.setPageSize(QSizeF(page.width() / scale, page.height() / scale));
    QPainter painter(&writer);
    painter.scale(scale, scale);
    // The rectangle limits the drawing to the first page; later pages are only counted.
    document.drawContents(&painter, QRectF(QPointF(0, 0), document.pageSize()));
    painter.end();
    if (document.pageCount() > 1) std::fprintf(stderr, "%s does not fit one page\n", qPrintable(source));
    return document.pageCount() == 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Built without a screen: fonts and painting need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform in this constructor, so the variable has to be set before it, and
    // fonts need the application object before anything is drawn.
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <guide text folder> <output folder>\n", argv[0]);
        return 2;
    }
    const QDir guides(QString::fromLocal8Bit(argv[1]));
    const QDir output(QString::fromLocal8Bit(argv[2]));
    // Also succeeds when the folder is already there.
    if (!QDir().mkpath(output.path())) return 1;
    bool ok = true;
    // A guide that fails does not stop the others; ok carries the failure to the exit code.
    for (const QString& name : guides.entryList({"*.txt"}, QDir::Files, QDir::Name)) {
        const QString target = output.filePath(name.left(name.size() - 4) + ".pdf");
        if (!WriteGuide(guides.filePath(name), target)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
            ok = false;
        }
    }
    // save stands before "&& ok" so that the picture is still written after an earlier failure.
    ok = Logo("dTROV", "fragment geometry analysis", true).save(output.filePath("dtrov_logo.png")) && ok;
    ok = Logo("ZenTROV", "pattern classification", false).save(output.filePath("zentrov_logo.png")) && ok;
    ok = Icon().save(output.filePath("trov_icon.png")) && ok;
    return ok ? 0 : 1;
}
