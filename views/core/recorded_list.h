/*
 * Records drawing calls by standing in for a renderer: scene code draws into it, and each
 * supported call is appended as an operation code with up to four numbers. Replay later issues the
 * same calls, in the same order, to a real target. Calls that set up the view, such as projection
 * and viewport, are accepted but dropped, so a replayed shape appears under whatever matrices the
 * target has at that time. State calls without an override here fall through to the empty bodies
 * of the base class and leave no trace in the list.
 */
#pragma once
// A display list of the drawing interface: drawing calls recorded once and replayed into any
// renderer (the window's frame or a selection pass), as OpenGL display lists are compiled once
// and called every frame.

#include <cstdint>
#include <string>
#include <vector>

#include "views/core/renderer.h"

namespace trov::views {

class RecordedList : public Renderer {
public:
    // True, so that drawing code which sets colours or writes text only when Rendering() holds has
    // those calls recorded too.
    bool Rendering() const override { return true; }

    // Replay must not reset or replace the target's matrices; only relative transforms and the
    // push and pop around them are kept.
    void MatrixMode(MatrixKind) override {}
    void LoadIdentity() override {}
    void PushMatrix() override { Add(Op::PushMatrix); }
    void PopMatrix() override { Add(Op::PopMatrix); }
    void Translate(double x, double y, double z) override { Add(Op::Translate, x, y, z); }
    void Scale(double x, double y, double z) override { Add(Op::Scale, x, y, z); }
    void Rotate(double degrees, double x, double y, double z) override { Add(Op::Rotate, degrees, x, y, z); }
    void MultMatrix(const double[16]) override {}
    void Ortho(double, double, double, double, double, double) override {}
    void Frustum(double, double, double, double, double, double) override {}
    void PickMatrix(double, double, double, double, const int[4]) override {}
    void Viewport(int, int, int, int) override {}

    // Clearing the name stack is left to the pass that replays the list, which may already have
    // pushed outer names.
    void InitNames() override {}
    void PushName(std::uint32_t name) override { Add(Op::PushName, name); }
    void PopName() override { Add(Op::PopName); }
    void LoadName(std::uint32_t name) override { Add(Op::LoadName, name); }

    void Begin(Primitive primitive) override { Add(Op::Begin, static_cast<int>(primitive)); }
    void Vertex(double x, double y, double z = 0.0) override { Add(Op::Vertex, x, y, z); }
    void End() override { Add(Op::End); }
    void Normal(double x, double y, double z) override { Add(Op::Normal, x, y, z); }

    void Enable(Cap cap) override { Add(Op::Enable, static_cast<int>(cap)); }
    void Disable(Cap cap) override { Add(Op::Disable, static_cast<int>(cap)); }
    void PushAttrib(unsigned mask) override { Add(Op::PushAttrib, mask); }
    void PopAttrib() override { Add(Op::PopAttrib); }
    void Colour(float r, float g, float b, float a = 1.0f) override { Add(Op::Colour, r, g, b, a); }
    void Material(const float c[4]) override { Add(Op::Material, c[0], c[1], c[2], c[3]); }
    void LineWidth(float w) override { Add(Op::LineWidth, w); }
    void Scissor(int x, int y, int w, int h) override { Add(Op::Scissor, x, y, w, h); }
    void LogicOpInvert() override { Add(Op::LogicOpInvert); }
    void RasterPos(double x, double y, double z = 0.0) override { Add(Op::RasterPos, x, y, z); }
    void Text(std::string_view text) override;

    // Plays the recorded calls into r.
    void Replay(Renderer& r) const;
    std::size_t Size() const { return ops_.size(); }

private:
    // A new operation needs an entry here, an override that calls Add, and a case in Replay, whose
    // switch has no default.
    enum class Op : std::uint8_t {
        PushMatrix, PopMatrix, Translate, Scale, Rotate, PushName, PopName, LoadName, Begin, Vertex, End, Normal,
        Enable, Disable, PushAttrib, PopAttrib, Colour, Material, LineWidth, Scissor, LogicOpInvert,
        RasterPos, Text
    };
    // Unused slots are 0. Names, masks, enums and text indices travel as floats too, which keep
    // whole numbers exact up to 16777216.
    struct Call {
        Op op;
        float v[4];
    };
    void Add(Op op, double a = 0, double b = 0, double c = 0, double d = 0) {
        ops_.push_back({op, {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d)}});
    }
    std::vector<Call> ops_;
    std::vector<std::string> texts_;
};

}  // namespace trov::views
