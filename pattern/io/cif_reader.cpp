/*
 * Turns the token stream of a CIF file into pattern record items. One pass over the tokens stores
 * each name and value pair under its own tag among the CIF items, and copies a chosen few to root
 * items as well. Loops yield nothing but one intensity column, which becomes the "Profile" item.
 * The intensity figures are then computed from that stored item, so they have to be written after
 * the pass.
 */
#include "pattern/io/cif_reader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cif_tokenizer.h"
#include "pattern/io/record_items.h"

namespace trov::pattern::io {

namespace {

// Longer data names are cut to this length before they are compared or stored.
constexpr std::size_t kMaxTag = 255;
// Intensities reserved for when no positive point count came before the loop.
constexpr std::int32_t kDefaultRoom = 4096;
// Profiles longer than this are cut; it bounds the memory of a malformed file.
constexpr std::size_t kMaxProfile = 10'000'000;

struct NamedNumber {
    std::string_view tag;
    std::string_view item;
};
// Tags must match exactly; the number goes to the root item as a float, in addition to the entry
// among the CIF items.
constexpr NamedNumber kNamedNumbers[] = {
    {"_pd_meas_2theta_range_min", "Start Angle"},
    {"_pd_meas_2theta_range_max", "End Angle"},
    {"_cell_length_a", "cell_a"},
    {"_cell_length_b", "cell_b"},
    {"_cell_length_c", "cell_c"},
    {"_cell_angle_alpha", "cell_alpha"},
    {"_cell_angle_beta", "cell_beta"},
    {"_cell_angle_gamma", "cell_gamma"},
    {"_cell_volume", "cell_vol"},
    {"_cell_formula_units_Z", "Z"},
    {"_chemical_formula_weight", "form_mass"},
    {"_diffrn_radiation_wavelength", "Wavelength"},
};

class CifReader {
public:
    CifReader(PatternRecord& record, CifTokenizer& tokens) : record_(record), tokens_(tokens) {}

    void Read() {
        bool inBlock = false;
        CifTokenType t = tokens_.NextToken();
        while (t != CifEnd) {
            switch (t) {
            case CifDataName: {
                // A copy, because the value's token is read next and DataItem takes its text from
                // the same tokenizer.
                const std::string tag = tokens_.Text().substr(0, kMaxTag);
                // A value of any other kind is dropped together with its name.
                if (tokens_.NextToken() == CifValue) DataItem(tag);
                break;
            }
            case CifData:
                // Items that stand before the first block header are read too, since inBlock is
                // tested nowhere else.
                if (inBlock) return;  // only the first block is read
                inBlock = true;
                break;
            case CifInclude:
                // Drops the token after the include word; no other file is opened.
                tokens_.NextToken();
                break;
            case CifLoop:
                t = Loop();
                continue;  // the token that ended the loop is handled like any other
            default:
                break;  // global_ words and values outside any data item
            }
            t = tokens_.NextToken();
        }
    }

    void WriteFigures() {
        IntensityStats stats;
        // Reads the profile back from the record, so Read must have run; without a profile the
        // average is 0 rather than a division by zero.
        if (const PatternItem* profile = record_.FindItem("Profile"); profile && profile->FloatArray())
            for (std::int32_t i = 0; i < profile->Count(); ++i) stats.Add(profile->FloatArray()[i]);
        ItemWriter root(record_);
        root.Float("maxIntensity", stats.max);
        root.Float("minIntensity", stats.min);
        root.Float("avgIntensity", stats.count > 0 ? static_cast<float>(stats.sum / stats.count) : 0.0f);
    }

private:
    void DataItem(const std::string& tag) {
        double value;
        const int kind = tokens_.ParseCifNumber(value);
        const std::string& text = tokens_.Text();
        ItemWriter root(record_);
        for (const NamedNumber& named : kNamedNumbers)
            if (tag == named.tag) root.Float(named.item, static_cast<float>(value));
        if (tag == "_chemical_formula_moiety") root.String("Formula", text);
        if (tag == "_chemical_formula_sum") root.String("Contents", text);
        // The first tag with this 15-character prefix, in file order, gives the name; later ones
        // reach only the CIF items.
        if (!nameTaken_ && tag.compare(0, 15, "_chemical_name_") == 0) {
            root.String("Chemical Name", text);
            nameTaken_ = true;
        }
        // Clamped before the cast, so that a huge or negative count cannot overflow the integer or
        // the later reservation.
        if (tag == "_pd_meas_number_of_points")
            expectedPoints_ = static_cast<std::int32_t>(std::clamp(value, 0.0, static_cast<double>(kMaxProfile)));

        ItemWriter cif(CifItems(record_));
        // A whole number beyond 32 bits is kept as a Double rather than wrapped.
        if (kind == 1 && std::fabs(value) <= 2147483647.0) cif.Long(tag, static_cast<std::int32_t>(value));
        else if (kind != 0) cif.Double(tag, value);
        else cif.String(tag, text);
    }

    // Counts the column names, then deals the values out to the columns in turn: with 3 columns
    // and intensities in column 1 (from 0), values 1, 4, 7 and so on are kept. Returns the first
    // token that belongs to neither part, already read but not handled.
    CifTokenType Loop() {
        std::int32_t columns = 0;
        std::int32_t intensityColumn = -1;
        CifTokenType t = tokens_.NextToken();
        while (t == CifDataName) {
            const std::string& name = tokens_.Text();
            // Where both names occur, the later column wins.
            if (name == "_pd_meas_counts_total" || name == "_pd_meas_intensity_total") intensityColumn = columns;
            ++columns;
            t = tokens_.NextToken();
        }
        // Without this, the modulo below would divide by zero.
        if (columns == 0) return t;
        std::vector<float> intensities;
        if (intensityColumn >= 0) intensities.reserve(static_cast<std::size_t>(expectedPoints_ > 0 ? expectedPoints_ : kDefaultRoom));
        // An inapplicable "." is a value of its column like any other; taking it as the end of
        // the loop would lose every row after the first one that has it.
        std::int32_t column = 0;
        while (t == CifValue || t == CifInapplicable) {
            // Past the limit values are still consumed, so the loop ends at its true last token.
            if (column == intensityColumn && intensities.size() < kMaxProfile) {
                double v;
                tokens_.ParseCifNumber(v);
                intensities.push_back(static_cast<float>(v));
            }
            column = (column + 1) % columns;
            t = tokens_.NextToken();
        }
        if (intensityColumn >= 0)
            ItemWriter(record_).FloatArray("Profile", intensities.data(), static_cast<std::int32_t>(intensities.size()));
        return t;
    }

    PatternRecord& record_;
    CifTokenizer& tokens_;
    bool nameTaken_ = false;
    std::int32_t expectedPoints_ = 0;
};

}  // namespace

std::int32_t LoadCIF(PatternRecord& record, const char* path) {
    CifTokenizer tokens;
    if (int err = tokens.Open(path)) return err;
    // Reset only after the file has opened, which keeps the old record intact on failure.
    ResetWithCifItems(record);
    CifReader reader(record, tokens);
    reader.Read();
    tokens.Close();
    reader.WriteFigures();
    WriteFileName(record, path);
    // Comes last, after every write to the record.
    record.SetClean();
    return 0;
}

}  // namespace trov::pattern::io
