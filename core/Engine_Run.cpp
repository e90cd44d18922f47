/*
 * Drives the engine from start to finish. The initializer and the frustum scratch data are locals
 * built before the application, so they are torn down after it in reverse order. A null
 * application skips both the frame loop and Shutdown.
 */
#include "Engine_Run.h"

#include "Core_Initializer.h"
#include "Math_Frustum.h"
#include "PAL_Window.h"

namespace Engine {

namespace {
// Frees the scratch data however Run leaves, by return or exception; copies are deleted so it is
// freed only once.
struct FrustumScratch {
    FrustumScratch() { Math::CreateFrustumScratch(); }
    ~FrustumScratch() { Math::FreeFrustumScratch(); }
    FrustumScratch(const FrustumScratch&) = delete;
    FrustumScratch& operator=(const FrustumScratch&) = delete;
};
}  // namespace

int Run(const char* commandLine) {
    Core::Initializer initializer;
    FrustumScratch scratch;
    Core::Ref<Application> application = CreateApplication(commandLine);
    if (application) {
        while (PAL::PumpMessages()) {
            application->BeginFrame();
            application->Update();
            application->EndFrame();
        }
        application->Shutdown();
    }
    application.Reset();  // destroys the application before the scratch data and the initializer
    return 0;
}

}  // namespace Engine
