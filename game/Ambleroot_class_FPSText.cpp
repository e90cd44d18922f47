// class_FPSText: the frame-rate text.
#include "Ambleroot_class_FPSText.h"

#include "Core_String.h"
#include "Engine_RenderingApplication.h"
#include "Orvane_Registration.h"

namespace {
const char* const kClassName = "class_FPSText";
constexpr std::size_t kShownCharacters = 5;
}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_FPSText, []() { return new (CORE_HERE) class_FPSText(); })

namespace Ambleroot {

std::string FormatFrameRate(double fps) {
    std::string text = Core::DoubleToString(fps);
    // The text is cut but never padded: a seven-character text such as "59.9400" keeps its first
    // five, "59.94", while a shorter one stays whole.
    if (text.size() > kShownCharacters) text.resize(kShownCharacters);
    return text;
}

}  // namespace Ambleroot

class_FPSText* class_FPSText::Clone() const { return new (CORE_HERE) class_FPSText(*this); }

const char* class_FPSText::GetClassName() const { return kClassName; }

// The object is hidden from its start, but Update still rewrites the text every frame.
void class_FPSText::OnStart() { SetVisible(false); }

void class_FPSText::Update(float) {
    // Without a rendering application instance, the text keeps whatever it last showed.
    if (const Engine::RenderingApplication* application = Engine::RenderingApplication::GetInstance()) {
        SetText(Ambleroot::FormatFrameRate(application->GetFPS()));
    }
}
