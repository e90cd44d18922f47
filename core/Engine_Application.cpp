#include "Engine_Application.h"

#include "PAL_Window.h"

namespace Engine {

namespace {
Application* g_application = nullptr;
}

Application::Application() { g_application = this; }

// A destroyed application is no longer the instance, so GetInstance never
// hands out a dangling pointer.
Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

void Application::BeginFrame() {}
void Application::Update() {}
void Application::EndFrame() {}
void Application::Shutdown() {}

Application* Application::GetInstance() { return g_application; }

void Application::Quit() { PAL::Quit(); }

}  // namespace Engine
