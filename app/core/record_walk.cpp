#include "app/core/record_walk.h"

#include <exception>
#include <map>

#include "app/core/record_names.h"

namespace trov::app {

namespace {

// The index of the n-th (from 0) record of that name in database order; 0 when there is none.
std::int32_t NthIndexOf(const DataArchive& database, const std::string& name, int n) {
    const std::int32_t count = database.count();
    for (std::int32_t i = 1; i <= count; ++i)
        if (database.itemName(i) == name && n-- == 0) return i;
    return 0;
}

}  // namespace

std::vector<std::string> RecordNames(const DataArchive& database) {
    const std::int32_t n = database.count();
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (std::int32_t i = 1; i <= n; ++i) names.push_back(database.itemName(i));
    return names;
}

RecordWalkResult WalkRecordsByName(DataArchive& database, const RecordVisitor& visit,
                                   const RecordWalkProgress& progress, bool flushAtEnd) {
    RecordWalkResult result;
    const std::vector<std::string> names = RecordNames(database);
    std::map<std::string, int> uses;
    for (const std::string& name : names) ++uses[name];
    // Records of a shared name that were visited and stayed where they were: the next one of the
    // name to visit comes after them.
    std::map<std::string, int> keptInPlace;
    const int total = static_cast<int>(names.size());
    int position = 0;
    for (const std::string& name : names) {
        ++position;
        const bool shared = uses[name] > 1;
        // Records stay where they are unless a write or a removal moved them: the place in the
        // list of names is looked at first, the whole directory only when it holds another name.
        std::int32_t index = 0;
        if (shared) index = NthIndexOf(database, name, keptInPlace[name]);
        else if (database.itemName(position) == name) index = position;
        else index = database.ItemIndex(name);
        std::unique_ptr<Pattern> pattern = index > 0 ? database.GetPattern(index) : nullptr;
        bool moved = false;
        if (!pattern) {
            result.unreadable.push_back(name);
        } else {
            ++result.visited;
            RecordStep step = RecordStep::Keep;
            try {
                step = visit(*pattern, name, index);
            } catch (const std::exception&) {
                result.unwritten.push_back(name);
            }
            if (step == RecordStep::Stop) {
                result.stopped = true;
            } else if (step == RecordStep::Write) {
                std::int32_t code = 0;
                if (!shared) {
                    code = database.UpdatePattern(*pattern, name);
                } else {
                    // An update by name reaches the first record of the name only: the record
                    // takes a name of its own for the update and gets its name back afterwards.
                    const std::string own = UniqueRecordName(database, "~" + name);
                    code = Archive_RenameItem(database.GetHandle(), index, own.c_str());
                    if (code == 0) {
                        code = database.UpdatePattern(*pattern, own);
                        const std::int32_t now = database.ItemIndex(own);
                        if (now > 0) Archive_RenameItem(database.GetHandle(), now, name.c_str());
                        moved = now != index;
                    }
                }
                if (code == 0) ++result.written;
                else result.unwritten.push_back(name);
            }
        }
        if (shared && index > 0 && !moved) ++keptInPlace[name];
        if (progress) progress(position, total);
        if (result.stopped) break;
    }
    if (flushAtEnd && result.written > 0) database.Flush();
    return result;
}

}  // namespace trov::app
