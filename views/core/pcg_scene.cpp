#include "views/core/pcg_scene.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "views/core/scene_node.h"
#include "views/core/text_scanner.h"

namespace trov::views {
namespace {

struct Record {
    std::string label;
    std::int32_t size = 0, group = 0, shape = 0;
    float v[6] = {};
    int fields = 0;
};

Record ScanRecord(const std::string& line) {
    Record r;
    r.fields = ScanText(line, "%s %d %d %d %f %f %f %f %f %f", &r.label, &r.size, &r.group, &r.shape, &r.v[0], &r.v[1],
                        &r.v[2], &r.v[3], &r.v[4], &r.v[5]);
    return r;
}

}  // namespace

COglPcgScene::COglPcgScene(COglViewSettings* viewSettings, COglColourSettings* state, std::filesystem::path file)
    : COgl2DScene(viewSettings, state, std::move(file)) {}

COglPcgScene::~COglPcgScene() = default;

int COglPcgScene::ReadData(TextScanner& in) {
    ReadLabels(in);

    // An optional line of one number, the fit value.
    if (!in.AtEnd()) {
        const std::size_t mark = in.Position();
        const std::string line = in.ReadLine(511);
        float fit = 0.0f;
        std::int32_t unused = 0;
        if (ScanText(line, "%f %d", &fit, &unused) != 1) in.Seek(mark);
    }

    // The axis count from the first record; without one there is nothing to show.
    {
        const std::size_t mark = in.Position();
        const Record first = ScanRecord(in.ReadLine(511));
        in.Seek(mark);
        if (first.fields < 5) return 1;
        dimensionCount = first.fields - 4;
    }
    const int n = dimensionCount;

    float largest = 0.0f;
    try {
        while (!in.AtEnd()) {
            if (items.size() >= kMaxItems) {
                ShowMessage("Too many patterns, extras are ignored", 1102);
                break;
            }
            const Record r = ScanRecord(in.ReadLine(511));
            if (r.fields != n + 4 || r.label.rfind("LINK_TABLE", 0) == 0) break;
            CSceneNode* item = NewNode();
            item->id = item->number = static_cast<std::int32_t>(items.size() + 1);
            item->size = static_cast<float>(r.size);
            item->group = r.group == INT32_MIN ? INT32_MAX : std::abs(r.group);
            item->shape = r.shape >= 1 && r.shape <= 7 ? r.shape - 1 : 0;
            for (int c = 0; c < n; ++c) {
                item->dataCoords[static_cast<std::size_t>(c)] = r.v[c];
                largest = std::max(largest, std::fabs(r.v[c]));
            }
            item->SetLabel(r.label);
            items.push_back(item);
            order.push_back(item);
        }
    } catch (const std::bad_alloc&) {
        ShowMessage("Memory allocation failed", 1101);
        return 1;
    }
    itemCount = static_cast<int>(items.size());
    EnsureGroupNames(itemCount);
    if (largest > 0.5f) {
        const float divisor = largest / 0.5f;
        for (CSceneNode* item : items)
            for (int c = 0; c < n; ++c) item->dataCoords[static_cast<std::size_t>(c)] /= divisor;
    }

    if (view->multiDimensionalMode && n > 3) {
        for (std::size_t i = 0; i < 3; ++i) axisNames[i] = " X" + std::to_string(i + 1);
        caption = " Plotting" + axisNames[0] + "," + axisNames[1] + "," + axisNames[2];
    }
    tourLength = rotation.Init(n);
    for (CSceneNode* item : items)
        for (std::size_t c = 0; c < 6; ++c) item->displayCoords[c] = item->dataCoords[static_cast<std::size_t>(plotAxes[c])];
    view->statusParts[0] = caption;
    return 0;
}

int COglPcgScene::CentreSelection() {
    double sum = 0.0;
    int count = 0;
    for (const CSceneNode* item : items) {
        if (!item || !item->selected) continue;
        for (int c = 0; c < dimensionCount; ++c) sum += item->displayCoords[static_cast<std::size_t>(c)];
        count += dimensionCount;
    }
    if (count > 0) view->panX = static_cast<float>(-(sum / count) * XStretch());
    return 1;
}

double COglPcgScene::AxisHeight(int k) const {
    // One coordinate gives one axis at the bottom, without a spacing to divide by.
    if (dimensionCount <= 1) return -0.5;
    return -0.5 + k * (1.0 / (dimensionCount - 1));
}

std::string COglPcgScene::AxisLabel(int k) { return ("X" + std::to_string(k + 1)).substr(0, 2); }

float COglPcgScene::XStretch() const {
    return windowState && windowState->referenceAspect > 0.0f ? windowState->referenceAspect : 1.0f;
}

}  // namespace trov::views
