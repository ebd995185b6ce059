/*
 * Writes small CIF texts to a temporary folder, loads them and checks which tags also become named
 * items, which stay under "CIF Items" alone and how a looped intensity column becomes the profile.
 * A load empties the record, but only once the file has been opened.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "pattern/reader_exports.h"
#include "pattern/tests/reader_test_support.h"
#include "pattern/tests/record_probe.h"

using namespace trov;
using namespace trov::readertest;
using namespace trov::pattern;

TEST(CifReader, DataItemsAndNamedItems) {
    TempDir dir;
    const std::string text = R"(data_first
_cell_length_a 5.4307(2)
_cell_formula_units_Z 4
_chemical_name_mineral 'Silicon'
_chemical_name_common 'Other'
_symmetry_space_group_name_H-M 'F d -3 m'
_chemical_formula_sum 'Si'
_diffrn_radiation_wavelength 1.5406
_pd_meas_2theta_range_min 5
_pd_meas_2theta_range_max 80.0
_dropped .
_publ_section_title
;
A title
over two lines
;
_cell_length_a 5.43
data_second
_cell_length_b 9
)";
    Probe p;
    const Variant mark = Variant::R4(1);
    Pattern_SetItem(p.h, "Mark", &mark);
    const std::string path = dir.Write("a.cif", text);
    ASSERT_EQ(Pattern_LoadCIF(p.h, path.c_str()), 0);
    EXPECT_FALSE(p.Has("Mark")) << "the record is emptied first";
    EXPECT_FLOAT_EQ(p.F("cell_a"), 5.43f) << "a tag met again replaces its item";
    EXPECT_EQ(p.Type("CIF Items:_cell_length_a"), ItemType::Double);
    EXPECT_EQ(p.F("Z"), 4);
    EXPECT_EQ(p.Type("CIF Items:_cell_formula_units_Z"), ItemType::Long);
    // The mineral name is kept although the common name comes after it in the file.
    EXPECT_EQ(p.S("Chemical Name"), "Silicon");
    EXPECT_EQ(p.S("CIF Items:_symmetry_space_group_name_H-M"), "F d -3 m");
    EXPECT_EQ(p.S("Contents"), "Si");
    EXPECT_FLOAT_EQ(p.F("Wavelength"), 1.5406f);
    EXPECT_EQ(p.F("Start Angle"), 5);
    EXPECT_EQ(p.F("End Angle"), 80);
    EXPECT_FALSE(p.Has("CIF Items:_dropped"));
    EXPECT_EQ(p.S("CIF Items:_publ_section_title"), "A title\nover two lines");
    EXPECT_FALSE(p.Has("cell_b")) << "a second data block is not read";
    EXPECT_FALSE(p.Has("Profile"));
    EXPECT_EQ(Pattern_IsDirty(p.h), VARIANT_FALSE);
    EXPECT_EQ(p.S("Text Information:File Name"), path);
}

TEST(CifReader, LoopIntensitiesBecomeTheProfile) {
    TempDir dir;
    // The "(3)" after each number is an uncertainty that has to be dropped: point 2999 is written
    // "103(3)", as 2999 % 7 = 3, and must read as 103. The plain item after the second loop shows
    // that reading goes on at the right token.
    std::string text = "data_p\n_pd_meas_number_of_points 3000\nloop_\n_pd_meas_2theta_scan\n_pd_meas_intensity_total\n";
    for (int i = 0; i < 3000; ++i) text += std::to_string(5 + 0.02 * i) + " " + std::to_string(100 + i % 7) + "(3)\n";
    // Another loop is read and dropped; "." among its values does not end it early.
    text += "loop_\n_other_a\n_other_b\n1 .\n2 3\n_cell_volume 160.2\n";
    Probe p;
    ASSERT_EQ(Pattern_LoadCIF(p.h, dir.Write("l.cif", text).c_str()), 0);
    const std::vector<float> y = p.Profile();
    ASSERT_EQ(y.size(), 3000u);
    EXPECT_EQ(y[0], 100);
    EXPECT_EQ(y[2999], 100 + 2999 % 7);
    EXPECT_EQ(p.F("maxIntensity"), 106);
    EXPECT_EQ(p.F("minIntensity"), 100);
    EXPECT_FALSE(p.Has("CIF Items:_pd_meas_intensity_total")) << "loop names are not kept";
    EXPECT_FLOAT_EQ(p.F("cell_vol"), 160.2f) << "the item after the loop is read";
}

TEST(CifReader, InapplicableValuesInTheLoopKeepTheirPlace) {
    TempDir dir;
    const std::string text =
        "data_p\nloop_\n_pd_meas_intensity_total\n_pd_proc_ls_weight\n_pd_calc_intensity_total\n"
        "5540(160) 0.0 .\n4570(140) . 12\n? 1 2\n4140 0.0 .\n";
    Probe p;
    ASSERT_EQ(Pattern_LoadCIF(p.h, dir.Write("d.cif", text).c_str()), 0);
    // Values belong to columns by position, three to a row, so skipping a "." or "?" would push
    // later numbers into the wrong column. The "?" in the intensity column becomes 0 and keeps the
    // third point in place.
    EXPECT_EQ(p.Profile(), (std::vector<float>{5540, 4570, 0, 4140}));
}

TEST(CifReader, MissingFileLeavesTheRecordAlone) {
    Probe p;
    const Variant mark = Variant::R4(1);
    Pattern_SetItem(p.h, "Mark", &mark);
    EXPECT_EQ(Pattern_LoadCIF(p.h, "/nonexistent/x.cif"), ENOENT);
    EXPECT_TRUE(p.Has("Mark"));
    EXPECT_EQ(Pattern_LoadCIF(0, "/nonexistent/x.cif"), -1);
}
