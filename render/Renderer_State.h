#pragma once
// Render states: small counted objects that each hold one group of
// fixed-function settings. Applying a state hands it to the renderer's
// matching Set...State operation; reading it back fills it from the
// renderer's current values (the device is never queried).
#include "Core_Object.h"
#include "Renderer_Color.h"

namespace Renderer {

class IRenderer;

class State : public Core::Object {
public:
    State() = default;
    State(const State&) = default;

    State* Clone() const override;
    // Makes the renderer take this state's values.
    virtual void Apply(IRenderer& renderer);
    // Overwrites this state's values with the renderer's current ones.
    virtual void ReadBack(IRenderer& renderer);
    // Puts the state's fields back to the class defaults.
    virtual void SetDefaults();
};

// A strict weak order on the dynamic class of two states (fixed for the run),
// so that sorting puts states of one class next to each other.
bool StateTypeLess(Core::Ref<State> a, Core::Ref<State> b);
// True when both states are of exactly the same class.
bool StateTypeEqual(Core::Ref<State> a, Core::Ref<State> b);

// Engine codes carried by the state fields (translated to OpenGL by the
// renderer alone; see Renderer_GLTranslate.h).
enum CompareFunction : int32_t {
    CompareNever = 0,
    CompareLess = 1,
    CompareEqual = 2,
    CompareLessEqual = 3,
    CompareGreater = 4,
    CompareGreaterEqual = 5,
    CompareNotEqual = 6,
    CompareAlways = 7,
};
enum BlendFactor : int32_t {
    BlendZero = 0,
    BlendOne = 1,
    BlendSrcColor = 2,
    BlendOneMinusSrcColor = 3,
    BlendDstColor = 4,
    BlendOneMinusDstColor = 5,
    BlendSrcAlpha = 6,
    BlendOneMinusSrcAlpha = 7,
    BlendDstAlpha = 8,
    BlendOneMinusDstAlpha = 9,
    BlendSrcAlphaSaturate = 10,
};
enum StencilOperation : int32_t {
    StencilKeep = 0,
    StencilZero = 1,
    StencilReplace = 2,
    StencilIncrement = 3,
    StencilDecrement = 4,
    StencilInvert = 5,
};
enum TextureEnvironmentMode : int32_t { EnvReplace = 0, EnvDecal = 1, EnvModulate = 2, EnvBlend = 3 };
enum TextureFilter : int32_t { FilterNearest = 0, FilterLinear = 1 };
enum TextureWrap : int32_t { WrapRepeat = 0, WrapClamp = 1, WrapClampToEdge = 2, WrapClampToBorder = 3 };
enum FogMode : int32_t { FogLinear = 0, FogExp = 1, FogExp2 = 2 };
enum CullFace : int32_t { CullBack = 0, CullFront = 1 };
enum ShadingMode : int32_t { ShadeFlat = 0, ShadeSmooth = 1 };
enum FillingMode : int32_t { FillPoint = 0, FillLine = 1, FillSolid = 2 };

}  // namespace Renderer
