#pragma once
// The engine entry: start-up, the main loop and shutdown.
#include "Core_Object.h"
#include "Engine_Application.h"

namespace Engine {

// Initialises the process-wide services, gets the application from
// CreateApplication, runs frames until the message pump takes the quit
// message, calls Shutdown once, releases the application and undoes the
// start-up (also when an exception leaves any step; nothing is caught).
// Returns 0.
int Run(const char* commandLine);

}  // namespace Engine

// Supplied by the game: a new application with its count already raised (the
// entry owns that count). The command line is ignored.
Core::Ref<Engine::Application> CreateApplication(const char* commandLine);
