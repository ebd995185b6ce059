/*
 * Checks how settings travel between the shared Prefs() variables and trov.ini: defaults, load,
 * save, reset and the list of recent databases. A test usually prepares the file or edits Prefs(),
 * calls LoadPreferences or SavePreferences, and compares the file text or the reloaded values.
 * Loading replaces the variables, so edits have to come after it. The fixture fixes the home and
 * resource folders, which makes path defaults the same on every machine. SettingKeys() drives the
 * checks that have to cover every key.
 */
#include "app/core/settings.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <sstream>

#include "app/core/user_paths.h"
#include "core_test_support.h"

namespace trov::app::test {
namespace {

// "trov.ini" as a first save of the delivered edition writes it, transcribed from the
// settings tables; {HOME}, {USER} and {RES} stand for the home, per-user and resource folders.
const char* const kFirstSave = R"([General]
FirstRun=F
DecimalSeparator=.
CalcMissedPhases=0
g1=
g2=
g3=
g4=
gW1=0.5
gW2=0.5
gW3=0
gW4=0
gM1=1
gM2=1
gM3=0
gM4=0
gMatchW1=0.5
gMatchW2=0.5
gMatchW3=0
gMatchW4=0
ResidualNumPeaks=1
ScaleErrorMax=18
MatrixHighlightMax=500
lastExportPath={HOME}/
Highlight=0.8
ChiSqMax=200
PeakTolerance=1.5
PeakThreshold=0.05
DefaultDBPath={HOME}/processed.par
DoubleClick=F
DefaultProcessBGSub=T
DefaultProcessSmooth=T
DefaultProcessFindPeaks=T
DefaultProcessNormaliseData=T
Components=6
Wtolerance=1E-05
Zeroed=0.001
Loops=3
Smooth=1
HelpPath={RES}/trovhelp.pdf
GraphDraw=F
IRs=0
Horiz=0
ShowZeroRes=0
UseUnscaledQuant=0
Wavelength=1.54056
useDspacings=F
dbpath={RES}/trovdb.dat
Grid2=0
CalcWT=1
patRes=0.02
UseFilenameForDisplay=F
UseOriginalProfileForResidual=1
HighlightBold=0
BGwindowSize=0.25
BGJumpTolerance=0.01
BGRetryWindowSize=20
BGMaxRetries=4
BGRetryFactor=2
BGInterpFactor=10
BGDegreesPerSeg=10
BGOverlapDegrees=5
nonLinearShiftType=0
useOffsetsLinear=0
useOffsetsNonLinear=0
offset_a0=0.4
offset_a1=0.4
VCDexpLoc={HOME}/
VCDcalcLoc={HOME}/
VCDOutputLoc={HOME}/
MatrixSize=1000
RegressMinR2=0.45
RegressMaxRprof=0.75
RegressProbIn=0.0009
RegressProbOut=0.001
AutoRegressMinR2=0.45
AutoRegressMaxRprof=0.75
AutoRegressProbIn=9E-05
AutoRegressProbOut=0.0001
AutoRegressWriteLog=0
DataResolution=50
FileDetail2=1
[Advanced]
NumFilesAuto=96
ShowSampInfo=1
ShowOGLToolBars=0
OGLPaneIndex=0
NumOGLPiesPerRow=-1
OGLPiesMode=T
ZTTimeOut=5
MinPks=2
ZTWaitForData=1
ZTdowait=0
ZTinputDir={HOME}/
ZToutputDir={HOME}/
ZTknownPhasesDir=<None>
ClusterType=7
ClusterVerbose=F
ClusterDebug=F
ZTma1=1
ZTma2=1
ZTma3=0
ZTma4=0
ZTma5=0
ZTw1=0.5
ZTw2=0.5
ZTw3=0.5
ZTw4=0.5
ZTw5=0
ZTlocationFrameViewerSoftware={HOME}/frameviewer/
ZTrank_cutoff=0.78
ZTamorphCutoff=95
ZTdoBGsub=0
ZTdoSmooth=0
ZTdoFindPeaks=1
ZTpeakThresh=0.05
ZTsmoothingFactor=1
ZTnumPhasesInMixture=6
ZTdoQuant=1
ZTminQuantValue=5
ZTmaxQuantError=100
ZTuseReportTemplate=1
ZTreportTemplate={USER}/
ZTignoreNonCryst=1
ZTuseOffsetsLinear=0
ZTuseOffsetsNonLinear=0
ZToffset_a0=0.4
ZToffset_a1=0.4
ZTbestMaxPeakHeight=0.15
ZTdoStrictBG=0
ZTsampInfo_Mode=1
ZTrequireAdmin=0
ZTframeViewerFilenameSuffix=_001
ZTusingRamanData=1
ZTuseRamanBGsub=0
ZTramanBGsub_W=80
ZTramanBGsub_B=-0.64
ZTsilCutoffLow=0.5
ZTsilCutoffHigh=0.5
ZTextractWellIDs=1
ZTwellIDdelimiter=_
ZTwellIDmaxLength=12
ZTwarnOnFileDelete=1
ZTcanDeleteLogfile=0
ZTsampleInfoSetupFile={USER}/sample_info_format.txt
ZTnonLinearShiftType=0
ZTdataType=0
ZTremoveRamanSpikes=F
ZTmaxFilesForLabels=15
ZTperformFastClustering=1
ZTextrasFileWeight=0
ZTfourierPowderIndicatorValue=120
ZTuseFourierMethod=0
ZTincludeKnownsInMainCalculation=0
QTstrictnessLevel=0.5
ZToptLabelFormat=0
ZTuseProcrustes=0
ZTuseProcrustesScaling=0
ZTlabelDisplayMethod=1
ZTgetSamplePrepInfoExternally=0
ZTamorphSmoothingFactor=5
ZTlastDataDirectory=
ZTlastOutputDirectory=
ZTlastKnownDirectory=
ZTlastViewDirectory=
ZTuseQuantRegression=1
ZTderivativeOrder=1
ZTdoQuantitativeOnAll=0
ZTwarnPoorData=1
ZTcreateThumbnails=1
ZTprescreen_newloc={HOME}/
ZTprescreen_oldloc={HOME}/
ZTprescreen_outloc={HOME}/
ZTprescreen_maxret=50
ZTprescreen_mincor=0.02
ZTuseRamanBGsubforPowder=0
[Database]
DBTdatabaseLocation=
DBThaveLabels=1
DBTlambdaValue=2
DBTusingWeights=0
DBTuseMercury=T
DBTMercuryLocation={HOME}/Program Files/CCDC/Mercury 2.2/
DBThaveVariableNames=1
DBTuseMercuryKeysForGraphics=0
DBTshowAdvancedSymmetryGUI=0
DBTcalculationMode=1
DBTbiplotAlpha=1
DBTbiplotScaleAxes=T
DBTcolouHighlightOn=1
DBTcolouHighlightNumber1=-1
DBTcolouHighlightNumber2=-0.9
DBTcolouHighlightNumber3=-0.1
DBTcolouHighlightNumber4=0.1
DBTcolouHighlightNumber5=0.9
DBTcolouHighlightColour1=8454016
DBTcolouHighlightColour2=16777215
DBTcolouHighlightColour3=8454143
DBTcolouHighlightColour4=16777215
DBTcolouHighlightColour5=16777088
macroTROVFrontPath=
DBTmercuryProgram=
DBTpythonProgram=
DBTpythonScript=
vorlekPath=
halvosPath=
kavimxPath=
MTcompareMethod=SSM
[Multi]
MT1lastInputLocation={HOME}/
MT1lastKnownLocation={HOME}/
MT1lastDataType=0
MT2lastInputLocation={HOME}/
MT2lastKnownLocation={HOME}/
MT2lastDataType=6
MT3lastInputLocation={HOME}/
MT3lastKnownLocation={HOME}/
MT3lastDataType=6
MT4lastInputLocation={HOME}/
MT4lastKnownLocation={HOME}/
MT4lastDataType=6
MTimagesInputLocation=<None>
MThaveImages=0
MTarchiveResultsPath={USER}/archive/
MTsaveArchive=0
MTRamanRankCutoff=0.95
MTPXRDankCutoff=0.78
MTDSCRankCutoff=0.78
MTIRankCutoff=0.78
MTOtherrankCutoff=0.78
MTlastRunNumberDatasets=1
MTmultiDataAnalysisMode=0
MTstartingINSCAL=1
MTshowPeakGridColours=1
MTpeakViewerAngleIncrement=0.5
{MATCHING}ZTrank_cutoff_Raman=0.9
ZTrank_cutoff_DSC=0.78
ZTrank_cutoff_Other=0.78
{PROCESSING}MTdscXcol=2
MTdscYcol=3
MTcolouHighlightOn=1
MTcolouHighlightNumber1=0
MTcolouHighlightNumber2=0.2
MTcolouHighlightNumber3=0.4
MTcolouHighlightNumber4=0.6
MTcolouHighlightNumber5=0.8
MTcolouHighlightColour1=65535
MTcolouHighlightColour2=51455
MTcolouHighlightColour3=38655
MTcolouHighlightColour4=25855
MTcolouHighlightColour5=7935
ArchivePassword=kwelt284907
)";

// Replaces every occurrence and goes on searching behind the inserted text. Turning "\n" into
// "\r\n" therefore ends, although the new text contains the old one. The text searched for must
// not be empty, as an empty one is found at every position.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
        text.replace(p, what.size(), with);
    return text;
}

// Fills in the template above: first the generated key blocks, then the folders.
std::string ExpectedFirstSave(const std::string& home, const std::string& user, const std::string& res) {
    std::string matching;
    // For each kind the five flags come before the five weights, giving ZTma1_Raman to
    // ZTma5_Raman, then ZTw1_Raman to ZTw5_Raman, then the next kind. The order matters because
    // the file is compared line by line.
    for (const char* kind : {"Raman", "DSC", "Other"}) {
        const char* flags[] = {"1", "1", "0", "0", "0"};
        const char* weights[] = {"0.5", "0.5", "0.5", "0.5", "0"};
        for (int i = 0; i < 5; ++i)
            matching += "ZTma" + std::to_string(i + 1) + "_" + kind + "=" + flags[i] + "\n";
        for (int i = 0; i < 5; ++i)
            matching += "ZTw" + std::to_string(i + 1) + "_" + kind + "=" + weights[i] + "\n";
    }
    std::string processing;
    for (const char* kind : {"PXRD", "Raman", "DSC", "Other"}) {
        // The step values are the same for all kinds except this one, which is on for PXRD only.
        // Four kinds with eight steps give 32 lines.
        const std::string amorph = std::strcmp(kind, "PXRD") == 0 ? "1" : "0";
        const std::pair<const char*, std::string> steps[] = {
            {"bgsub", "0"},       {"denoise", "0"},        {"calcXshift", "0"}, {"despike", "0"},
            {"amorphcheck", amorph}, {"smoothfactor", "1"}, {"derivative", "0"}, {"derivativelevel", "1"}};
        for (const auto& [step, value] : steps)
            processing += std::string("MTdefaultProcessing_") + step + "_" + kind + "=" + value + "\n";
    }
    std::string text = kFirstSave;
    text = Replace(text, "{MATCHING}", matching);
    text = Replace(text, "{PROCESSING}", processing);
    text = Replace(text, "{HOME}", home);
    text = Replace(text, "{USER}", user);
    text = Replace(text, "{RES}", res);
    // Line ends are converted last, so the generated blocks get CR LF like the rest.
    return Replace(text, "\n", "\r\n");
}

// Lines "key=value" of one section of a file, in order.
std::vector<std::string> SectionLines(const std::string& file, const std::string& section) {
    std::vector<std::string> lines;
    std::istringstream in(file);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // getline splits at LF only; the CR left behind would make every comparison fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // The header must match exactly, case included. If a section appears twice, the lines
            // of both parts are returned together.
            inside = line == "[" + section + "]";
            continue;
        }
        // Blank lines inside a section are returned too, so stray ones change the line count and
        // are noticed.
        if (inside) lines.push_back(line);
    }
    return lines;
}

// Gives HOME a made-up value that differs from Home(), the per-user folder. A default built from
// the wrong one of the two then shows up as a wrong path.
class SettingsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        const char* home = getenv("HOME");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        oldHomeEnv_ = home ? home : "";
        setenv("HOME", "/home/tester", 1);
        SetResourceFolder("/opt/trov/share/trov");
    }
    void TearDown() override {
        setenv("HOME", oldHomeEnv_.c_str(), 1);
        // The resource folder is process-wide, so it is cleared for the tests that follow.
        SetResourceFolder({});
        CoreTest::TearDown();
    }
    std::string IniText() const { return ReadFile(Home() / "trov.ini"); }

    std::string oldHomeEnv_;
};

TEST_F(SettingsTest, WithoutAFileEveryKeyHasItsDefault) {
    LoadPreferences();
    const Settings& s = Prefs();
    // Stays "True" until the first save, which stores "False" whatever the variable holds.
    EXPECT_EQ(s.FirstRun, "True");
    EXPECT_EQ(s.DecimalSeparator, ".");
    EXPECT_EQ(CorrelationMatrixFile(), "correlations.txt");
    EXPECT_FLOAT_EQ(s.Wavelength, 1.54056f);
    EXPECT_FALSE(s.useDspacings);
    EXPECT_EQ(s.NumOGLPiesPerRow, -1);
    EXPECT_EQ(s.ZTknownPhasesDir, "<None>");
    EXPECT_EQ(s.DBTcolouHighlightColour2, 16777215);
    EXPECT_EQ(s.MT1lastDataType, 0);
    EXPECT_EQ(s.MT4lastDataType, 6);
    EXPECT_EQ(s.MT1lastInputLocation, "/home/tester/");
    EXPECT_EQ(s.MTdefaultProcessing_amorphcheck_PXRD, 1);
    EXPECT_EQ(s.MTdefaultProcessing_amorphcheck_Other, 0);
    EXPECT_EQ(s.ArchivePassword, "kwelt284907");
    EXPECT_EQ(s.ZTsampleInfoSetupFile, FolderText(Home()) + "sample_info_format.txt");
    EXPECT_EQ(s.HelpPath, "/opt/trov/share/trov/trovhelp.pdf");
    // Covers the keys not named above: each variable, turned into text, must equal the default
    // text of its table entry.
    for (const SettingKey& key : SettingKeys()) EXPECT_EQ(StoredText(s, key), DefaultText(key)) << key.name;
    // Loading only reads; the file first appears with a save.
    EXPECT_FALSE(std::filesystem::exists(Home() / "trov.ini"));
}

TEST_F(SettingsTest, KeyCountsOfTheSections) {
    int general = 0, advanced = 0, database = 0, multi = 0, processing = 0;
    for (const SettingKey& key : SettingKeys()) {
        // Each comparison adds 1 or 0, so one pass counts all the sections.
        general += key.section == SectionGeneral;
        advanced += key.section == SectionAdvanced;
        database += key.section == SectionDatabase;
        multi += key.section == SectionMulti;
        processing += std::string_view(key.name).starts_with("MTdefaultProcessing_");
    }
    // These keys belong to section Multi and are counted again in its 105.
    EXPECT_EQ(processing, 32);
    EXPECT_EQ(general, 81);
    EXPECT_EQ(advanced, 93);
    EXPECT_EQ(database, 31);  // with the structure viewers' and the protein tools' programs
    EXPECT_EQ(multi, 105);
    // This key is stored in section Database although Multi is the last section of the file, so
    // table order is not file order.
    EXPECT_STREQ(SettingKeys().back().name, "MTcompareMethod");
}

TEST_F(SettingsTest, FirstSaveWritesTheDefaultsTableKeyByKey) {
    LoadPreferences();
    SavePreferences();
    // The three folders are passed separately, as the defaults mix them: export paths use the home
    // folder, the sample format file the per-user folder and the help file the resource folder.
    const std::string expected = ExpectedFirstSave("/home/tester", Home().string(), "/opt/trov/share/trov");
    const std::string actual = IniText();
    // Comparing by section first names the exact line that differs. The comparison of the whole
    // text below adds the order of the sections and the line ends.
    for (const char* section : {"General", "Advanced", "Database", "Multi"}) {
        const auto want = SectionLines(expected, section);
        const auto got = SectionLines(actual, section);
        ASSERT_EQ(got.size(), want.size()) << section;
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << section << " line " << i;
    }
    EXPECT_EQ(actual, expected);
    // The first run ends with the first save.
    LoadPreferences();
    EXPECT_EQ(Prefs().FirstRun, "False");
}

TEST_F(SettingsTest, EditionRulesForAdvancedAndDatabase) {
    struct Case {
        const char* title;
        bool advanced;
        bool database;
    };
    // The title is compared with its case: "TROV-1D" writes neither section, while "trov-1d" is
    // not recognised as that edition and gets Advanced.
    for (const Case& c : {Case{"TROV-1D", false, false}, Case{"ZenTROV", true, false}, Case{"macroTROV", true, true},
                          Case{"dTROV", true, true}, Case{"trov-1d", true, false}}) {
        // A section left over from the previous title would stay in the file and look as if this
        // title had written it.
        std::filesystem::remove(Home() / "trov.ini");
        SetEdition(c.title, c.title);
        LoadPreferences();
        SavePreferences();
        const std::string text = IniText();
        EXPECT_EQ(text.find("[Advanced]") != std::string::npos, c.advanced) << c.title;
        EXPECT_EQ(text.find("[Database]") != std::string::npos, c.database) << c.title;
        EXPECT_NE(text.find("[General]"), std::string::npos);
        EXPECT_NE(text.find("[Multi]"), std::string::npos);
    }
}

TEST_F(SettingsTest, TrovOneDeeKeepsAdvancedValuesAlreadyInTheFile) {
    WriteFile(Home() / "trov.ini", "[Advanced]\r\nMinPks=9\r\n[Database]\r\nDBTlambdaValue=3\r\n");
    SetEdition("TROV-1D", "TROV-1D");
    LoadPreferences();
    // The edition limits writing only; values already in the file are still loaded.
    EXPECT_EQ(Prefs().MinPks, 9);
    Prefs().MinPks = 4;
    Prefs().DBTlambdaValue = 7;
    SavePreferences();
    LoadPreferences();
    // The 4 set above was never stored, so loading brings back the 9 from the file.
    EXPECT_EQ(Prefs().MinPks, 9);
    EXPECT_FLOAT_EQ(Prefs().DBTlambdaValue, 3.0f);
    EXPECT_EQ(SectionLines(IniText(), "Advanced"), std::vector<std::string>{"MinPks=9"});
}

// The one rewrite of a save must leave the file byte for byte as writing every key on its own did.
TEST_F(SettingsTest, SaveWritesTheSameFileAsOneWritePerKey) {
    struct Case {
        const char* title;
        const char* start;  // null: no file yet
        bool lineEndInAValue;
    };
    // The first file mixes a section name in small letters, spaces around "=", a foreign key, a
    // repeated section and a last line without an end. The second has bare LF line ends and an
    // edition that must leave two sections alone. The third case starts without a file.
    const Case cases[] = {
        {"dTROV",
         "; kept\r\n[general]\r\ng1 = old\r\nforeign=1\r\n\r\n[Other]\r\nx=1\r\n[Advanced]\r\n\r\n[General]\r\ndup=1\r\n"
         "last line without end",
         true},
        {"TROV-1D", "[Multi]\nMTcompareMethod=2\n\n[Database]\nDBTlambdaValue=3\n[Advanced]\nMinPks=9\n", false},
        {"ZenTROV", nullptr, true},
    };
    for (const Case& c : cases) {
        SetEdition(c.title, c.title);
        // Both ways of saving must begin with the same file and the same variables, so this runs
        // before each of them.
        const auto prepare = [&] {
            std::filesystem::remove(Home() / "trov.ini");
            if (c.start) WriteFile(Home() / "trov.ini", c.start);
            Prefs() = Settings{};
            LoadPreferences();
            Prefs().Loops = 7;
            Prefs().g2 = "/data/b.par";
            // A value with a line end reads back as more lines, even a section header.
            if (c.lineEndInAValue) Prefs().g1 = "a\r\n[Multi]\r\nMTcompareMethod=5\nb";
        };
        prepare();
        for (const SettingKey& key : SettingKeys()) {
            // SavePreferences stores FirstRun as "False" whatever the variable holds, so the loop
            // has to do the same for the files to match.
            const bool firstRun = std::string_view(key.name) == "FirstRun";
            WritePreference(key.name, firstRun ? std::string("False") : StoredText(Prefs(), key), key.section);
        }
        const std::string keyByKey = IniText();
        prepare();
        SavePreferences();
        EXPECT_EQ(IniText(), keyByKey) << c.title;
    }
}

TEST_F(SettingsTest, SinglePrecisionUnderACommaLocaleReadsBackEqual) {
    SetSystemDecimalSeparator(",");
    LoadPreferences();
    EXPECT_EQ(Prefs().DecimalSeparator, ".");  // the stored separator, not the current one
    // The comparison is exact, so the text needs enough digits. 123456.79 cut to seven digits
    // would be 123456.8, which reads back as the neighbouring float. The list also has a negative
    // value and ones near both ends of the usual range.
    const float values[] = {0.5f, 1.54056f, -0.64f, 0.1f, 1e-7f, 123456.79f, 3.4e38f, 2.5e-5f, 0.3333333f};
    for (float v : values) {
        Prefs().Wavelength = v;
        SavePreferences();
        // Cleared so that the value can only come back from the file.
        Prefs().Wavelength = 0;
        LoadPreferences();
        EXPECT_EQ(Prefs().Wavelength, v) << RegionalNumberText(v);
    }
    Prefs().gW1 = 0.5f;
    SavePreferences();
    const auto general = SectionLines(IniText(), "General");
    // Numbers are written with the system's comma, while DecimalSeparator is a text setting and
    // keeps its ".".
    EXPECT_NE(std::find(general.begin(), general.end(), "gW1=0,5"), general.end());
    EXPECT_NE(std::find(general.begin(), general.end(), "DecimalSeparator=."), general.end());
    const auto advanced = SectionLines(IniText(), "Advanced");
    EXPECT_NE(std::find(advanced.begin(), advanced.end(), "ZTprescreen_mincor=0,02"), advanced.end());
}

TEST_F(SettingsTest, UnreadableValueGivesItsDefaultAndLaterKeysStillLoad) {
    // Each bad value falls back on its own: the text "abc", the refused 40000, the empty
    // Wavelength and "1.5.2" all give their defaults, and Loops between them is still read as 2.
    WriteFile(Home() / "trov.ini",
              "[General]\r\nCalcMissedPhases=abc\r\nMatrixHighlightMax=40000\r\nLoops=2\r\nWavelength=\r\n"
              "ScaleErrorMax=1.5.2\r\nDoubleClick=maybe\r\nGraphDraw=1\r\nDefaultProcessSmooth=0\r\n"
              "DefaultProcessBGSub=F\r\nUseFilenameForDisplay=true\r\nIRs=2.5\r\nHoriz=3.5\r\nGrid2=-1\r\n"
              "lastExportPath=T\r\nComponents=  7  \r\n");
    LoadPreferences();
    const Settings& s = Prefs();
    EXPECT_EQ(s.CalcMissedPhases, 0);
    EXPECT_EQ(s.MatrixHighlightMax, 500);
    EXPECT_EQ(s.Loops, 2);
    EXPECT_FLOAT_EQ(s.Wavelength, 1.54056f);
    EXPECT_FLOAT_EQ(s.ScaleErrorMax, 18.0f);
    // A switch accepts T and F, True and False in any case, and numbers, where 0 is false and 1
    // true. "maybe" is none of these and gives the default.
    EXPECT_FALSE(s.DoubleClick);
    EXPECT_TRUE(s.GraphDraw);
    EXPECT_FALSE(s.DefaultProcessSmooth);
    EXPECT_FALSE(s.DefaultProcessBGSub);
    EXPECT_TRUE(s.UseFilenameForDisplay);
    EXPECT_EQ(s.IRs, 2);    // halves go to the even neighbour
    EXPECT_EQ(s.Horiz, 4);
    EXPECT_EQ(s.Grid2, -1);
    EXPECT_EQ(s.lastExportPath, "True");  // a stored "T" reads back as "True" whatever the type
    // A text setting too loses the spaces around its value.
    EXPECT_EQ(s.Components, "7");
    // The file has no section Advanced, so its keys keep their defaults.
    EXPECT_EQ(s.NumFilesAuto, 96);
}

TEST_F(SettingsTest, TextTrueAndFalseAreStoredAsTAndF) {
    LoadPreferences();
    Prefs().ZTlastDataDirectory = "False";
    // A text that is just "T" cannot be told from a shortened "True" once stored, so it comes back
    // changed.
    Prefs().ZTlastOutputDirectory = "T";
    SavePreferences();
    const auto advanced = SectionLines(IniText(), "Advanced");
    EXPECT_NE(std::find(advanced.begin(), advanced.end(), "ZTlastDataDirectory=F"), advanced.end());
    LoadPreferences();
    EXPECT_EQ(Prefs().ZTlastDataDirectory, "False");
    EXPECT_EQ(Prefs().ZTlastOutputDirectory, "True");
}


// The x-shift switch of automatic runs is one value kept under two keys: the dialogs and the
// quality-control run read and write the same variable, whichever key a file holds.
TEST_F(SettingsTest, TheXShiftSwitchIsOneValueUnderBothKeys) {
    struct Case {
        const char* file;
        int expected;
    };
    const Case cases[] = {
        {"[General]\r\nuseOffsetsLinear=1\r\n", 1},                                   // only the old key
        {"[Advanced]\r\nZTuseOffsetsLinear=1\r\n", 1},                                // only the new key
        {"[General]\r\nuseOffsetsLinear=1\r\n[Advanced]\r\nZTuseOffsetsLinear=0\r\n", 0},  // the second wins
        {"[General]\r\nuseOffsetsLinear=0\r\n[Advanced]\r\nZTuseOffsetsLinear=1\r\n", 1},
        {"", 0},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(Home() / "trov.ini");
        // An empty text stands for no file at all, not for an empty file.
        if (*c.file) WriteFile(Home() / "trov.ini", c.file);
        LoadPreferences();
        EXPECT_EQ(Prefs().ZTuseOffsetsLinear, c.expected) << c.file;
    }
    // One variable is set, and the save has to write it under both keys. If only one were written,
    // the other could hold an old value that wins at the next load.
    Prefs().ZTuseOffsetsLinear = 1;
    SavePreferences();
    const auto general = SectionLines(IniText(), "General");
    const auto advanced = SectionLines(IniText(), "Advanced");
    EXPECT_NE(std::find(general.begin(), general.end(), "useOffsetsLinear=1"), general.end());
    EXPECT_NE(std::find(advanced.begin(), advanced.end(), "ZTuseOffsetsLinear=1"), advanced.end());
    // Changed in memory only, so the 1 after loading proves that it came from the file.
    Prefs().ZTuseOffsetsLinear = 0;
    LoadPreferences();
    EXPECT_EQ(Prefs().ZTuseOffsetsLinear, 1);
}
TEST_F(SettingsTest, UnknownSectionNumbersReadAndWriteNothing) {
    // An unknown section gives an empty text and not the default, unlike section 0 below, where
    // the missing key gives "x".
    EXPECT_EQ(ReadPreference("g1", "x", 4), "");
    EXPECT_EQ(ReadPreference("g1", "x", -1), "");
    WritePreference("g1", "y", 4);
    // The refused write must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(Home() / "trov.ini"));
    EXPECT_EQ(ReadPreference("g1", "x", 0), "x");
}

TEST_F(SettingsTest, ResetAnsweredNoChangesNothing) {
    LoadPreferences();
    // Differs from the default of 3, so the later checks can tell whether a reset took place.
    Prefs().Loops = 1;
    SavePreferences();
    // The answer must be queued before the call, which asks at once.
    prompter_->QueueMessage(MsgAnswer::No);
    EXPECT_FALSE(ResetPreferences(false));
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].text,
              "Are you sure you wish to return all settings to their default values?\r\nThis option cannot be undone!");
    EXPECT_EQ(prompter_->asked()[0].message.buttons(), MsgStyle::YesNo);
    EXPECT_EQ(prompter_->asked()[0].title, "dTROV");
    EXPECT_TRUE(std::filesystem::exists(Home() / "trov.ini"));
    EXPECT_EQ(Prefs().Loops, 1);

    prompter_->QueueMessage(MsgAnswer::Yes);
    EXPECT_TRUE(ResetPreferences(false));
    // A reset deletes the file and loads the defaults without saving them, so no new file appears.
    EXPECT_FALSE(std::filesystem::exists(Home() / "trov.ini"));
    EXPECT_EQ(Prefs().Loops, 3);
}

TEST_F(SettingsTest, ResetWithoutQuestionAndResetOfAMissingFile) {
    LoadPreferences();
    Prefs().Loops = 1;
    SavePreferences();
    // The argument true skips the question; the empty list of asked questions confirms it.
    EXPECT_TRUE(ResetPreferences(true));
    EXPECT_TRUE(prompter_->asked().empty());
    EXPECT_EQ(Prefs().Loops, 3);
    Prefs().Loops = 2;
    EXPECT_FALSE(ResetPreferences(true));  // the file is gone already: the variables stay
    EXPECT_EQ(Prefs().Loops, 2);
}

TEST_F(SettingsTest, RecentDatabasesKeepTheFourLatestOldestFirst) {
    SetEdition("TROV-1D", "TROV-1D");  // section General is written under every title
    // A name already in the list keeps its place. The second "a.par" changes nothing; if it moved
    // to the end, the list would read b, a, c, d.
    for (const char* name : {"a.par", "b.par", "a.par", "c.par", "d.par"}) AddRecentDatabase(name);
    EXPECT_EQ(RecentDatabases(), (std::vector<std::string>{"a.par", "b.par", "c.par", "d.par"}));
    // All four places are taken, so the oldest name drops out at the front and the rest move up.
    AddRecentDatabase("e.par");
    EXPECT_EQ(RecentDatabases(), (std::vector<std::string>{"b.par", "c.par", "d.par", "e.par"}));
    AddRecentDatabase("C.par");  // exact, case-sensitive compare
    EXPECT_EQ(RecentDatabases(), (std::vector<std::string>{"c.par", "d.par", "e.par", "C.par"}));
}

TEST_F(SettingsTest, ASaveNeverWritesAnOlderRecentListOverTheStoredOne) {
    LoadPreferences();
    SavePreferences();
    AddRecentDatabase("/data/a.par");
    AddRecentDatabase("/data/b.par");
    // Adding a database updates the variable as well as the file. Otherwise the save below would
    // write the empty g1 and g2 from before over the stored names.
    EXPECT_EQ(Prefs().g2, "/data/b.par");
    // The options dialog saves every setting afterwards.
    Prefs().Loops = 7;
    SavePreferences();
    // The list has four places whatever is stored, and unused ones are empty texts.
    EXPECT_EQ(RecentDatabases(), (std::vector<std::string>{"/data/a.par", "/data/b.par", "", ""}));
    LoadPreferences();
    EXPECT_EQ(Prefs().g1, "/data/a.par");
    EXPECT_EQ(Prefs().Loops, 7);
    // A list stored by someone else is what the next save keeps, once the list was read.
    WriteIniValue("General", "g3", "/elsewhere/c.par");
    // Besides returning the list, this read has to renew g3 in the variables, since the next save
    // writes from them.
    EXPECT_EQ(RecentDatabases()[2], "/elsewhere/c.par");
    SavePreferences();
    EXPECT_EQ(ReadPreference("g3", "", SectionGeneral), "/elsewhere/c.par");
}

TEST_F(SettingsTest, ASaveThatFailsPartWayLeavesTheOldFileWhole) {
    LoadPreferences();
    Prefs().Loops = 5;
    Prefs().lastExportPath = "/data/exports/";
    SavePreferences();
    const std::string before = IniText();
    // The file must be larger than the limit set below, or the save would finish and nothing would
    // be tested.
    ASSERT_GT(before.size(), 4096u);
    // Taken before the edits below, so it describes what the old file should still load as.
    Settings saved = Prefs();
    saved.FirstRun = "False";  // every save stores it so

    // The disk fills up (a file-size limit does the same) after the first kilobytes.
    Prefs().Loops = 9;
    // A second changed setting, so a file holding a mix of old and new values would be noticed.
    Prefs().lastExportPath = "/elsewhere/";
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 4096;
    // Going over the limit raises this signal, which by default ends the process. When it is
    // ignored, the write fails with an error that the save can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SavePreferences();
    // Restored straight after the save, because the limit holds for every file the process writes,
    // the test's own output included.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(IniText(), before);
    LoadPreferences();
    // Checks each setting after a reload as well as the bytes above, so neither the new Loops nor
    // the new export path may have got through.
    for (const SettingKey& key : SettingKeys())
        EXPECT_EQ(StoredText(Prefs(), key), StoredText(saved, key)) << key.name;
    // No half-written file is left beside it.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Home())) files += entry.is_regular_file();
    // The one file is trov.ini itself.
    EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace trov::app::test
