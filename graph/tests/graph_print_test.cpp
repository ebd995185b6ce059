// PrintGraph on the program's printer, set to a PDF file, checked with poppler's tools.
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "graph/tests/graph_test_support.h"

using namespace trov;
using namespace trov::graph;
using namespace graph_test;

namespace {

// Standard output alone comes back; standard error and the exit code are not looked at. A program
// that cannot start, or runs longer than 120000 ms, gives an empty string, so the text checks in
// the test fail instead of the helper.
QString Output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(GraphPrint, OnePageWithTheTickLabels) {
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdfinfo.isEmpty() || pdftotext.isEmpty()) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) not installed";
    // The expected texts have a decimal point, so the default locale is fixed here and set back at
    // the end; it holds for the whole process.
    QLocale::setDefault(QLocale::c());

    Graph g;
    Show(g, 600, 400);
    g.NewSeries();
    // 501 values from 0 to 1000 over x from 0 to 50000, so the label 10.00 together with 10^3
    // means 10000.
    std::vector<float> y = Ramp(501, 0, 2);
    g.SetData(1, Floats(y), 0, 50000);
    g.SeriesPeaks(1, Longs({100, 300}));
    g.SeriesColor(1, 0x0000FF);
    g.Draw();
    const std::vector<TickLabel> screen = g.TickLabels();
    const QString xCaption = Label(g, "lblXAxis")->text();

    QTemporaryDir dir;
    const QString pdf = dir.filePath("graph.pdf");
    // The printer is reached by reference and keeps its settings, so format and file name must be
    // set before PrintGraph runs.
    QPrinter& printer = Graph::Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    g.PrintGraph();

    const QString info = Output(pdfinfo, {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    // The final "-" makes pdftotext write to standard output, where Output reads it.
    const QString text = Output(pdftotext, {"-layout", pdf, "-"});
    for (const char* label : {"10.00", "20.00", "30.00", "40.00", "50.00", "10^3", "0.40", "1.00"})
        EXPECT_TRUE(text.contains(label)) << label << " in\n" << text.toStdString();

    // The screen keeps its own labels.
    ASSERT_EQ(g.TickLabels().size(), screen.size());
    for (std::size_t k = 0; k < screen.size(); ++k) {
        EXPECT_EQ(g.TickLabels()[k].text, screen[k].text);
        EXPECT_EQ(g.TickLabels()[k].x, screen[k].x);
    }
    EXPECT_EQ(Label(g, "lblXAxis")->text(), xCaption);
    QLocale::setDefault(QLocale::system());
}

TEST(GraphPrint, AFailingPrinterFailsTheCall) {
    QTemporaryDir dir;
    QPrinter& printer = Graph::Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The parent folders do not exist, so the PDF cannot be created. The printer keeps this file
    // name after the test.
    printer.setOutputFileName(dir.filePath("no/such/folder/graph.pdf"));
    Graph g;
    EXPECT_THROW(g.PrintGraph(), GraphError);
}
