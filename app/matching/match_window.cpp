/*
 * Edits the Ignore mark of stored records, builds and shortens label texts, and routes shown
 * results to a report writer. Changes to a single record follow one path: look up the index by
 * name, load the record with GetPattern, change the item, and store it with UpdatePattern under
 * the same name. Saving picks its writer from two values that must agree, the kind of the last
 * command and the kind of the grid.
 */
#include "app/matching/match_window.h"

#include "app/core/variant_convert.h"
#include "app/matching/report_file.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

// Strict on the type: a zero stored as text or as a 32-bit number does not pass, so the walk
// rewrites it as a 16-bit 0.
bool IsZeroI2(const Variant& v) {
    const Variant& d = v.deref();
    return d.kind() == VT_I2 && !d.isArray() && d.i2() == 0;
}

// "Ignore" equal to 0 in any numeric form.
bool IgnoreIsZero(const Variant& v) {
    try {
        // Null is ruled out before the conversion, and a value that cannot be converted counts as
        // not zero, so toggling either one writes 0.
        return !v.deref().isNull() && ToSingle(v) == 0.0f;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

RecordWalkResult PrepareRecordsForMatching(DataArchive& database, const RecordWalkProgress& progress) {
    return WalkRecordsByName(
        database,
        [](Pattern& p, const std::string&, std::int32_t) {
            bool changed = false;
            if (!IsZeroI2(p.item("Ignore"))) {
                p.item("Ignore", Variant::I2(0));
                changed = true;
            }
            if (p.item("maxIntensity").deref().isNull()) {
                p.item("maxIntensity", Variant::I2(1));
                changed = true;
            }
            return changed ? RecordStep::Write : RecordStep::Keep;
        },
        progress, true);
}

std::optional<bool> ToggleIgnore(DataArchive& database, const std::string& name) {
    const std::int32_t index = database.ItemIndex(name);
    // Record numbers start at 1, so 0 or less means the name was not found.
    if (index <= 0) return std::nullopt;
    std::unique_ptr<Pattern> p = database.GetPattern(index);
    if (!p) return std::nullopt;
    const bool ignore = IgnoreIsZero(p->item("Ignore"));
    p->item("Ignore", Variant::I2(ignore ? 1 : 0));
    database.UpdatePattern(*p, name);
    return ignore;
}

bool SetIgnore(DataArchive& database, const std::string& name, bool ignored) {
    const std::int32_t index = database.ItemIndex(name);
    if (index <= 0) return false;
    std::unique_ptr<Pattern> p = database.GetPattern(index);
    if (!p) return false;
    p->item("Ignore", Variant::I2(ignored ? 1 : 0));
    return database.UpdatePattern(*p, name) == 0;
}

std::string MatchWindowCaption(const Pattern& sample) {
    std::string caption = "Match Pattern";
    const Variant file = sample.item("fileName");
    if (file.deref().isNull()) return caption;
    const std::string name = sample.ChemicalName();
    if (name != "(Unknown)") return caption + ": " + name;
    try {
        return caption + ": " + ToText(file);
    } catch (const std::exception&) {
        return caption;
    }
}

// Sizes count bytes, and keep must not exceed limit, or the unsigned subtraction could wrap. With
// limit 35 and keep 25, a 34-byte text stays whole and a 35-byte one becomes 28 bytes long.
std::string ShortenedText(const std::string& text, std::size_t limit, std::size_t keep) {
    if (text.size() < limit) return text;
    return "..." + text.substr(text.size() - keep);
}

bool SaveShownResults(const ShownResults& shown) {
    if (!shown.haveResults || !shown.grid) {
        MsgBox(kNothingToSave);
        return false;
    }
    const std::optional<std::string> chosen = ChooseResultsFile("TROV results");
    if (!chosen) return false;
    const std::string& path = *chosen;
    const ResultsGrid& grid = *shown.grid;
    std::int16_t status = 0;
    if (shown.kind == 1 && grid.kind() == ResultsGrid::Kind::List) {
        status = WriteMatchReport(path, shown.header, grid.list());
    } else if (shown.kind == 3 && grid.kind() == ResultsGrid::Kind::List) {
        status = WriteQuantitativeReport(path, shown.header, grid.list());
    } else if (shown.kind == 5 && grid.kind() == ResultsGrid::Kind::Matrix) {
        status = WriteMatchAllReport(path, grid.matrix());
    } else {
        MsgBox("Sorry, that option is currently unsupported.");
        return false;
    }
    if (status != 0) {
        MsgBox(kExportFailed);
        return false;
    }
    return true;
}

}  // namespace trov::app
