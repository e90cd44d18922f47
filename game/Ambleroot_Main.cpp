// The program's entry: runs the engine with the command line (which nothing
// reads). An exception that ends the program gives exit code 1.
#include <cstdio>
#include <exception>
#include <string>

#include "Engine_Run.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    try {
        return Engine::Run(commandLine.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Ambleroot: %s\n", e.what());
        return 1;
    }
}
