/*
 * Reads the grid mark from a database's first record, which stands for all its records, and sets
 * or clears that mark on a pattern.
 */
#include "app/core/grid_anchor.h"

#include <memory>

#include "app/core/data_archive.h"
#include "app/core/numeric_value.h"
#include "app/core/pattern.h"
#include "pattern/processing_grid.h"

namespace trov::app {

bool ArchiveAnchored(const DataArchive& archive) {
    if (archive.count() < 1) return true;
    // The first record has number 1; when it cannot be read, the archive counts as unmarked.
    const std::unique_ptr<Pattern> first = archive.GetPattern(1);
    if (!first || !first->exists(pattern::kGridAnchorItem)) return false;
    const auto mark = NumericValue(first->item(pattern::kGridAnchorItem));
    return mark && *mark == 1.0;
}

bool DatabaseFileAnchored(const std::string& path) {
    DataArchive archive;
    if (archive.OpenFile(path, false) != 0) return true;
    const bool anchored = ArchiveAnchored(archive);
    archive.CloseArchive();
    return anchored;
}

void MarkGridAnchor(Pattern& p, bool anchored) {
    // The 1 written here is the value ArchiveAnchored looks for.
    if (anchored) p.item(pattern::kGridAnchorItem, Variant::I2(1));
    else if (p.exists(pattern::kGridAnchorItem)) p.RemoveItem(pattern::kGridAnchorItem);
}

}  // namespace trov::app
