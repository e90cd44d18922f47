/*
 * Gives the base state no-op operations, and orders or matches states by their dynamic class.
 */
#include "Renderer_State.h"

#include <typeinfo>

namespace Renderer {

State* State::Clone() const { return new (CORE_HERE) State(*this); }
void State::Apply(IRenderer&) {}
void State::ReadBack(IRenderer&) {}
void State::SetDefaults() {}

bool StateTypeLess(Core::Ref<State> a, Core::Ref<State> b) {
    // A null state sorts before every non-null one, and two nulls count as equal.
    if (!a || !b) return !a && b;
    return typeid(*a).before(typeid(*b));
}

bool StateTypeEqual(Core::Ref<State> a, Core::Ref<State> b) {
    if (!a || !b) return !a && !b;
    return typeid(*a) == typeid(*b);
}

}  // namespace Renderer
