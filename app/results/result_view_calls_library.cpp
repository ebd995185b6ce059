/*
 * Forwards the result windows' view calls to the graphics library, turning C++ arguments into the
 * plain pointers, counts and -1 or 0 flags it takes. One object serves all callers and keeps a
 * table between group requests. The marks of a 3-D view go through a separate function, so a
 * reader can be put in the library's place.
 */
#include "app/results/result_view_calls_library.h"

#include <QWidget>

#include <algorithm>

#include "app/core/edition.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace {

class Library final : public ResultViewCalls {
public:
    void SetInitialParam1(float aspect) override { ::SetInitialParam1(aspect, 0.98f, 0, 0, 0, 0, 0); }
    std::int32_t CreatePatternWindow(QWidget* parent, float offsetStep, bool flipY, bool flipX,
                                     bool hideToolbar) override {
        return ::CreatePatternWindow(parent, offsetStep, 0.025f, -1, -1, -1, flipY ? -1 : 0, flipX ? -1 : 0,
                                     hideToolbar ? -1 : 0);
    }
    void AddPattern(std::int32_t view, std::int32_t number, std::int32_t colour, const std::vector<float>& points,
                    float xStart, float xEnd, const std::string& label, bool showKey) override {
        // The count passed before it is 0, so this single value only provides a pointer to hand
        // over.
        const float peaks[1] = {0.0f};
        ::AddPattern(view, number, colour, static_cast<std::int32_t>(points.size()), points.data(), 0, peaks, xStart,
                     xEnd, label.c_str(), showKey ? -1 : 0);
    }
    void Destroy(std::int32_t view) override { ::DestroyOGLWindow(view); }
    void Resize(std::int32_t view) override { ::ResizeOGLWindow(view); }
    std::vector<std::int32_t> Selections(std::int32_t view, std::size_t n) override {
        std::vector<std::int32_t> items(n, 0), second(n, 0);
        if (n > 0) ::GetSelections(view, items.data(), second.data(), static_cast<std::int32_t>(n));
        return items;
    }
    GroupLists Groups(std::int32_t view, std::size_t n, float& level) override {
        // One table kept zeroed between calls: the entries read are cleared again, so no
        // n x n table is filled per call.
        const std::size_t size = n * n;
        if (table_.size() != size) table_.assign(size, 0);
        // The level goes in as n and is passed by address, so the caller receives whatever the
        // library leaves there.
        level = static_cast<float>(n);
        ::GetGroups(view, &level, table_.data(), static_cast<std::uint32_t>(n), static_cast<std::int32_t>(size));
        return TakeGroups(table_.data(), n, n);
    }

private:
    std::vector<std::int32_t> table_;
};

}  // namespace

ResultViewCalls& LibraryViewCalls() {
    // Built on the first call and kept until the program ends, so its group table is shared by
    // every caller too.
    static Library library;
    return library;
}

std::vector<std::int32_t> ViewMarks(std::int32_t view, const ViewMarkReader& reader) {
    if (reader) return reader(view);
    std::vector<std::int32_t> marks(static_cast<std::size_t>(MaxPatterns()), 0);
    const std::int32_t n = GetMRPs(view, marks.data(), static_cast<std::int32_t>(marks.size()));
    // A negative count becomes an empty list, and a count above the limit cannot stretch the list
    // past the entries asked for.
    marks.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(n, 0, MaxPatterns())));
    return marks;
}

}  // namespace trov::app
