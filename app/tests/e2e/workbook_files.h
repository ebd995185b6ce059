/*
 * Builds whole file images in memory and hands them back as strings; nothing here touches the
 * disk. Xlsx() and Ods() pass their parts to StoredZip(), which takes each part's checksum from
 * Crc32() and lays out records with Put(), while XlsStart() uses Put() alone for its header. No
 * state is shared and no clock is read, so a function gives the same bytes for the same input. The
 * strings hold zero bytes, so they have to be written out by their size and in binary mode.
 */
#pragma once
// Small workbooks as spreadsheet programs save them, written byte by byte: an Office Open XML
// workbook and an OpenDocument spreadsheet (ZIP archives of stored parts, one sheet with a names
// row and two rows), and the start of an Excel 97-2003 workbook (its compound-file header sector).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace workbook_files {

// The CRC-32 that ZIP records carry, worked out bit by bit without a table: the register starts as
// all ones and is inverted at the end, so empty data gives 0.
inline std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    // Reading through unsigned char keeps bytes from 0x80 up from being sign-extended, which would
    // flip the upper 24 bits of the register.
    for (unsigned char c : data) {
        crc ^= c;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the low bytes of value, least significant first, as both containers store their numbers:
// 0xFFFE in 2 bytes becomes FE FF. Higher bytes are dropped silently, and bytes must not exceed 4,
// since a shift by 32 is undefined.
inline void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

// A ZIP archive of the parts, each stored as it is, in order.
inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string out, directory;
    for (const auto& [name, data] : parts) {
        // Taken before the local header is appended, because the directory must point at that
        // header. In Ods() the second part starts at 84: 30 header bytes, 8 of name and 46 of
        // data.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = Crc32(data);
        // Writes both records of a part, since the central one repeats the local fields in the
        // same order; the local form has 30 fixed bytes, the central one 46.
        auto header = [&](std::string& to, bool central) {
            Put(to, central ? 0x02014b50u : 0x04034b50u, 4);
            if (central) Put(to, 20, 2);  // made by
            Put(to, 20, 2);               // version needed
            Put(to, 0, 2);                // flags
            Put(to, 0, 2);                // stored
            Put(to, 0, 2);                // time
            Put(to, 0x21, 2);             // date: 1980-01-01
            Put(to, crc, 4);
            // Compressed and uncompressed size, equal because the data is stored as it is.
            Put(to, static_cast<std::uint32_t>(data.size()), 4);
            Put(to, static_cast<std::uint32_t>(data.size()), 4);
            Put(to, static_cast<std::uint32_t>(name.size()), 2);
            Put(to, 0, 2);  // extra
            if (central) {
                Put(to, 0, 2);  // comment
                Put(to, 0, 2);  // disk
                Put(to, 0, 2);  // internal attributes
                Put(to, 0, 4);  // external attributes
                Put(to, offset, 4);
            }
            to += name;
        };
        header(out, false);
        out += data;
        header(directory, true);
    }
    // The directory's start has to be read before the directory is appended; the end record refers
    // back to it.
    const auto at = static_cast<std::uint32_t>(out.size());
    out += directory;
    Put(out, 0x06054b50u, 4);
    // Two 2-byte disk numbers written as one zero.
    Put(out, 0, 4);
    // Entries on this disk, then entries in all; the same in an archive of one piece.
    Put(out, static_cast<std::uint32_t>(parts.size()), 2);
    Put(out, static_cast<std::uint32_t>(parts.size()), 2);
    Put(out, static_cast<std::uint32_t>(directory.size()), 4);
    Put(out, at, 4);
    Put(out, 0, 2);
    return out;
}

// A reader gets to the cells by following links: the package relationships name the workbook,
// whose sheet's rId1 is resolved by the workbook's own relationships to sheet1.xml. Renaming a
// part therefore means changing its target and its content type too. The names are inline strings,
// so no shared string part is needed.
inline std::string Xlsx() {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    return StoredZip({
        {"[Content_Types].xml",
         xml + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
               "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
               "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
               "PartName=\"/xl/worksheets/sheet1.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
        {"_rels/.rels",
         xml + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
               "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
               "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         xml + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
               "name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         xml + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
               "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
               "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml",
         xml + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
               "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>2theta</t></is></c><c r=\"B1\" t=\"inlineStr\"><is>"
               "<t>intensity</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>5</v></c><c r=\"B2\"><v>172</v></c></row>"
               "<row r=\"3\"><c r=\"A3\"><v>5.02</v></c><c r=\"B3\"><v>180</v></c></row></sheetData></worksheet>"},
    });
}

// The mimetype part has to stay first and stored, so that the type can be read at a fixed place,
// byte 38, without unpacking. The sheet has one row of numbers, 5 and 172, under the names.
inline std::string Ods() {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    return StoredZip({
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"META-INF/manifest.xml",
         xml + "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
               "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
               "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/><manifest:file-entry "
               "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>"},
        {"content.xml",
         xml + "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\"><office:body>"
               "<office:spreadsheet><table:table table:name=\"Sheet1\"><table:table-row><table:table-cell "
               "office:value-type=\"string\"><text:p>2theta</text:p></table:table-cell><table:table-cell "
               "office:value-type=\"string\"><text:p>intensity</text:p></table:table-cell></table:table-row>"
               "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"5\"><text:p>5</text:p>"
               "</table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"172\"><text:p>172"
               "</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>"
               "</office:document-content>"},
    });
}

// The header sector of a compound file (the container of an Excel 97-2003 workbook) and an empty
// sector after it.
inline std::string XlsStart() {
    std::string out("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(16, '\0');        // class id
    Put(out, 0x003E, 2);         // minor version
    Put(out, 0x0003, 2);         // major version 3
    Put(out, 0xFFFE, 2);         // byte order
    // Sizes are given as powers of two: 2^9 is 512 here, and 2^6 is 64 in the next field.
    Put(out, 9, 2);              // sector size 512
    Put(out, 6, 2);              // mini sector size 64
    out.append(6, '\0');
    // Has to be zero in major version 3, which does not count its directory sectors.
    Put(out, 0, 4);              // directory sectors
    Put(out, 1, 4);              // FAT sectors
    Put(out, 1, 4);              // first directory sector
    Put(out, 0, 4);              // transaction
    Put(out, 0x1000, 4);         // mini stream cutoff
    // 0xFFFFFFFE marks the end of a chain: there is no mini FAT, and the count after it is 0. The
    // DIFAT pair below works the same way.
    Put(out, 0xFFFFFFFEu, 4);    // first mini FAT sector
    Put(out, 0, 4);
    Put(out, 0xFFFFFFFEu, 4);    // first DIFAT sector
    Put(out, 0, 4);
    // This entry sits at byte 76; the loop below marks the other 108 entries as free, which fills
    // the header to exactly 512 bytes.
    Put(out, 0, 4);              // DIFAT[0]: sector 0
    while (out.size() < 512) Put(out, 0xFFFFFFFFu, 4);
    // Room for sectors 0 and 1, which the header names as FAT and directory, so both lie inside
    // the 1536 bytes, though they hold only zeros.
    out.append(1024, '\0');
    return out;
}

}  // namespace workbook_files
