#pragma once
// The application the engine entry runs: four frame operations called by the
// main loop, and the process-wide instance.
#include "Core_Object.h"

namespace Engine {

class Application : public Core::Object {
public:
    // Becomes the global instance.
    Application();
    ~Application() override = 0;

    // One pass of the main loop calls BeginFrame, Update and EndFrame, in
    // that order; Shutdown runs once after the loop. All do nothing here.
    virtual void BeginFrame();
    virtual void Update();
    virtual void EndFrame();
    virtual void Shutdown();

    // The application made last (null once it is destroyed).
    static Application* GetInstance();
    // Posts the quit message: the main loop ends at its next message pump.
    void Quit();
};

}  // namespace Engine
