/*
 * Reads a control file field by field and sets the dialog's controls as it goes, then runs the
 * dialog's OK. The fields have no names, so their order alone gives them meaning, and one field
 * too many or too few shifts all that follow. A bad field is thrown as a fault from deep in the
 * reading and caught in one place, which writes the reason to both logs. The run values are
 * changed after the whole file was read.
 */
#include "app/runs/run_control_file.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "app/core/run_log.h"
#include "app/runs/input_fields.h"
#include "platform/byte_order_mark.h"
#include "platform/list_directed.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// std::round takes halves away from zero, so halves go another way: 2.5 becomes 2 * round(1.25) =
// 2, and 3.5 becomes 2 * round(1.75) = 4.
double RoundHalfEven(double value) {
    const double nearest = std::round(value);
    if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
    return nearest;
}

// Why reading stopped: the words after "Error in control file <path>: ".
struct ControlFileFault {
    std::string reason;
};

// Hands out the fields in file order and turns a missing or unusable one into a ControlFileFault
// that names it.
class ControlFileReader {
public:
    ControlFileReader(std::string text, fs::path folder) : fields_(std::move(text)), folder_(std::move(folder)) {}

    std::string Text(const std::string& field) {
        std::optional<std::string> value = fields_.Next();
        if (!value) throw ControlFileFault{"the file ends before " + field + "."};
        return *value;
    }

    // A whole number as a 16-bit integer, a fraction rounded to the nearest (halves to even).
    std::int16_t Number(const std::string& field) {
        const std::string text = Text(field);
        double value = 0;
        if (!ParseListReal(text, value)) throw ControlFileFault{field + " \"" + text + "\" is not a number."};
        const double rounded = RoundHalfEven(value);
        // The range is tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes
        // 32768 and is refused. Casting an unchecked value could be undefined.
        if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
            throw ControlFileFault{field + " \"" + text + "\" is out of range."};
        return static_cast<std::int16_t>(rounded);
    }

    // A location; a relative one lies in the control file's folder.
    std::string Location(const std::string& field) { return Resolve(Text(field)); }

    std::string Resolve(const std::string& location) const {
        // Joined to the folder, an empty location would turn into the folder itself.
        if (location.empty()) return location;
        const fs::path p(location);
        if (p.is_absolute()) return location;
        // Works on the text alone: "../data" in a file of /runs/a gives /runs/data, whether or not
        // it exists.
        return (folder_ / p).lexically_normal().string();
    }

private:
    InputFields fields_;
    fs::path folder_;
};

std::string OfSet(const char* what, int set) { return std::string(what) + " of data set " + std::to_string(set); }

void LogBoth(const std::string& line) { WriteReportLine(true, true, line, false, 0); }

}  // namespace

RunControlResult ReadRunControlFile(const std::string& path, setupMultipleData& dialog, RunValues& values) {
    RunControlResult result;
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path, ec)) {
        LogBoth("Error in control file " + path + ": the file cannot be read.");
        LogBoth("Aborting run.");
        return result;
    }
    const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An editor's byte-order mark is no part of the first field.
    std::string text(WithoutByteOrderMark(read));
    // Made absolute first, because a bare name such as "run.txt" has an empty parent path.
    ControlFileReader reader(std::move(text), fs::absolute(fs::path(path), ec).parent_path());
    try {
        const std::int16_t count = reader.Number("the data-set count");
        // Checked before the loop, which uses the count to index the dialog's controls.
        if (count > 4 || count < 1) {
            LogBoth("Incorrect number of data sets specified in control file; expected 1 - 4; found " +
                    std::to_string(count));
            LogBoth("Aborting run.");
            return result;
        }
        for (int set = 1; set <= count; ++set) {
            const int i = set - 1;
            const std::int16_t type = reader.Number(OfSet("the data type", set));
            // Taken from the list of this very set, as the lists differ in length. An empty list
            // gives -1, which refuses every type.
            const int last = static_cast<int>(dialog.Combo1(i).List().size()) - 1;
            if (type < 0 || type > last)
                throw ControlFileFault{OfSet("the data type", set) + " is " + std::to_string(type) +
                                       ", not a position of the type list (0 to " + std::to_string(last) + ")."};
            dialog.Combo1(i).SetListIndex(type);
            dialog.Combo1(i).SetListIndex(type);
            const std::int16_t known = reader.Number(OfSet("the known-phase flag", set));
            // The location field is read for flag 1 alone. With another flag the next field is
            // already the data location.
            if (known == 1) {
                dialog.chkUseKnown(i).SetCheck(1);
                dialog.lblKnownLocation(i).SetCaption(reader.Location(OfSet("the known-phase location", set)));
            } else {
                // Cleared as the box's own clearing does, so no stale location is logged.
                dialog.chkUseKnown(i).SetCheck(0);
                dialog.lblKnownLocation(i).SetCaption("<None>");
            }
            dialog.lblDataLocation(i).SetCaption(reader.Location(OfSet("the data location", set)));
        }
        // The file describes every data set of the run: the rest take no part.
        for (int i = count; i < kSetupDatasets; ++i) dialog.Combo1(i).SetListIndex(kDataTypeNone);

        const std::string output = reader.Text("the output folder");
        // The length is that of the text in the file, before the folder is put in front: "out" is
        // passed over although its full path would be longer.
        if (output.size() >= 4) result.outputFolder = reader.Resolve(output);
        const std::string display = reader.Text("the display line");
        // rfind with position 0 tests the beginning only. The case counts: "DISPLAY yes" shows the
        // results, "display" ends the program.
        result.exitAfterRun = display.rfind("DISPLAY", 0) != 0;
    } catch (const ControlFileFault& fault) {
        LogBoth("Error in control file " + path + ": " + fault.reason);
        LogBoth("Aborting run.");
        // The output folder may be filled by now, so callers look at ok first.
        return result;
    } catch (const ControlRefused& refused) {
        LogBoth("Error in control file " + path + ": " + refused.what());
        LogBoth("Aborting run.");
        return result;
    }
    values.exitAfterRun = result.exitAfterRun;
    dialog.visible = false;
    dialog.cmdOK_Click();
    // Speaks of the file alone. SetUpFromDialog looks at the dialog's doneCancel afterwards.
    result.ok = true;
    return result;
}

}  // namespace trov::app
