/*
 * Builds the one effect used to draw GUI images and keeps its own pointer to the texture unit 0
 * state so the filter can be changed later. The constructor puts five states into one pass and
 * that pass into one technique. The copy constructor lets the base class copy the techniques, then
 * finds the copy's own texture state in its first pass. ApplyParameters writes filterMode into
 * whichever state was kept.
 */
#include "Gui_ImageEffect.h"

#include "Renderer_States.h"

namespace GUI {

namespace {

template <class S>
Core::Ref<S> NewState() {
    return Core::Ref<S>(new (CORE_HERE) S());
}

}  // namespace

ImageEffect::ImageEffect() {
    textureState_ = NewState<Renderer::TextureUnit0State>();
    textureState_->enabled = true;
    textureState_->environmentMode = Renderer::EnvModulate;
    // filterMode already holds its default here, because member initializers run before the
    // constructor body.
    textureState_->filter = filterMode;
    textureState_->wrapS = Renderer::WrapClampToEdge;
    textureState_->wrapT = Renderer::WrapClampToEdge;

    auto depth = NewState<Renderer::DepthBufferState>();
    depth->function = Renderer::CompareLess;
    depth->testEnabled = true;
    depth->writeEnabled = false;

    auto blending = NewState<Renderer::AlphaBlendingState>();
    blending->enabled = true;
    blending->sourceFactor = Renderer::BlendSrcAlpha;
    blending->destinationFactor = Renderer::BlendOneMinusSrcAlpha;

    auto alphaTest = NewState<Renderer::AlphaTestingState>();
    alphaTest->enabled = true;
    alphaTest->function = Renderer::CompareNotEqual;
    // Texels whose alpha is exactly 0 fail the test and are discarded instead of blended.
    alphaTest->reference = 0.0f;

    Core::Ref<Renderer::Pass> pass(new (CORE_HERE) Renderer::Pass());
    pass->AddState(textureState_);
    pass->AddState(depth);
    pass->AddState(blending);
    pass->AddState(alphaTest);
    pass->AddState(NewState<Renderer::LightingState>());
    Core::Ref<Renderer::Technique> technique(new (CORE_HERE) Renderer::Technique());
    technique->AddPass(pass);
    technique->CollectStates();
    AddTechnique(technique);
}

ImageEffect::ImageEffect(const ImageEffect& other) : Renderer::Effect(other), filterMode(other.filterMode) {
    Core::Ref<Renderer::Technique> technique = GetTechnique(0);
    Core::Ref<Renderer::Pass> pass = technique ? technique->GetPass(0) : Core::Ref<Renderer::Pass>();
    // The pass is checked on every step. With no technique or no pass, textureState_ stays empty
    // and ApplyParameters then changes nothing. If several texture unit 0 states are found, the
    // last one is kept.
    for (uint32_t i = 0; pass && i < pass->GetStateCount(); ++i) {
        if (auto* state = dynamic_cast<Renderer::TextureUnit0State*>(pass->GetState(i).Get())) textureState_ = state;
    }
}

ImageEffect::~ImageEffect() { textureState_.Reset(); }

ImageEffect* ImageEffect::Clone() const { return new (CORE_HERE) ImageEffect(*this); }

void ImageEffect::ApplyParameters() {
    if (textureState_) textureState_->filter = filterMode;
}

}  // namespace GUI
