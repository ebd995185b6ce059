/*
 * Turns a recorded list back into drawing calls. Text keeps each string in a table of its own and
 * records only its position there, because a recorded call holds nothing but four floats. Replay
 * walks the calls in recorded order and casts the floats back to names, enums or integers where
 * the target call takes them. The recording side, including Add, is in the class definition.
 */
#include "views/core/recorded_list.h"

namespace trov::views {

void RecordedList::Text(std::string_view text) {
    // The string is copied, so the caller's text may go away before the list is replayed. It must
    // be stored before Add, which takes size() - 1 as its index: the first text gets 0.
    texts_.emplace_back(text);
    Add(Op::Text, static_cast<double>(texts_.size() - 1));
}

// The list is left as it was and can be replayed again. r must be another renderer, since
// replaying into this list would append to ops_ during the loop.
void RecordedList::Replay(Renderer& r) const {
    for (const Call& c : ops_) {
        const float* v = c.v;
        switch (c.op) {
            case Op::PushMatrix: r.PushMatrix(); break;
            case Op::PopMatrix: r.PopMatrix(); break;
            case Op::Translate: r.Translate(v[0], v[1], v[2]); break;
            case Op::Scale: r.Scale(v[0], v[1], v[2]); break;
            case Op::Rotate: r.Rotate(v[0], v[1], v[2], v[3]); break;
            case Op::PushName: r.PushName(static_cast<std::uint32_t>(v[0])); break;
            case Op::PopName: r.PopName(); break;
            case Op::LoadName: r.LoadName(static_cast<std::uint32_t>(v[0])); break;
            case Op::Begin: r.Begin(static_cast<Primitive>(static_cast<int>(v[0]))); break;
            case Op::Vertex: r.Vertex(v[0], v[1], v[2]); break;
            case Op::End: r.End(); break;
            case Op::Normal: r.Normal(v[0], v[1], v[2]); break;
            case Op::Enable: r.Enable(static_cast<Cap>(static_cast<int>(v[0]))); break;
            case Op::Disable: r.Disable(static_cast<Cap>(static_cast<int>(v[0]))); break;
            case Op::PushAttrib: r.PushAttrib(static_cast<unsigned>(v[0])); break;
            case Op::PopAttrib: r.PopAttrib(); break;
            case Op::Colour: r.Colour(v[0], v[1], v[2], v[3]); break;
            case Op::Material: r.Material(v); break;
            case Op::LineWidth: r.LineWidth(v[0]); break;
            case Op::Scissor:
                r.Scissor(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
                break;
            case Op::LogicOpInvert: r.LogicOpInvert(); break;
            case Op::RasterPos: r.RasterPos(v[0], v[1], v[2]); break;
            case Op::Text: r.Text(texts_[static_cast<std::size_t>(v[0])]); break;
        }
    }
}

}  // namespace trov::views
