#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Core_Memory.h"
#include "Engine_Run.h"
#include "Math_Frustum.h"
#include "PAL_ThreadManager.h"
#include "PAL_Window.h"

extern char** environ;

namespace {

enum class Mode { QuitInThirdUpdate, ThrowInSecondUpdate, CloseWindowFromOutside };

Mode g_mode = Mode::QuitInThirdUpdate;
std::string g_calls;  // B, U, E per frame; S for Shutdown; D for the destructor
int g_frames = 0;
int g_shutdowns = 0;
bool g_lockedDuringFrames = true;
bool g_scratchDuringFrames = true;
std::string g_commandLineSeen;
pid_t g_closer = -1;
std::string g_title;

void CloseFromCallback(PAL::Window*, bool&) {
    g_calls += 'C';
    Engine::Application::GetInstance()->Quit();
}

class TestApplication : public Engine::Application {
public:
    TestApplication() {
        if (g_mode == Mode::CloseWindowFromOutside) {
            window_ = new PAL::Window(160, 120);
            window_->SetTitle(g_title);
            window_->SetVisible(true);
            window_->SetCloseCallback(&CloseFromCallback);
        }
    }
    ~TestApplication() override {
        delete window_;
        g_calls += 'D';
    }
    void BeginFrame() override {
        g_calls += 'B';
        g_lockedDuringFrames = g_lockedDuringFrames && Core::HasMemoryLock();
        g_scratchDuringFrames = g_scratchDuringFrames && Math::GetFrustumScratch() != nullptr;
    }
    void Update() override {
        g_calls += 'U';
        ++g_frames;
        if (g_mode == Mode::QuitInThirdUpdate && g_frames == 3) Quit();
        if (g_mode == Mode::ThrowInSecondUpdate && g_frames == 2) throw std::runtime_error("frame failed");
        if (g_mode == Mode::CloseWindowFromOutside) {
            if (g_frames == 1) StartCloser();
            if (g_frames > 3000) {  // about 30 s: the close never arrived
                ADD_FAILURE() << "the window close did not end the loop";
                Quit();
            }
        }
    }
    void EndFrame() override {
        g_calls += 'E';
        if (g_mode == Mode::CloseWindowFromOutside) PAL::ThreadManager::Sleep(10, nullptr);
    }
    void Shutdown() override {
        g_calls += 'S';
        ++g_shutdowns;
    }

private:
    // Another X client destroys the window, as a user closing it would.
    // xdotool dies on an X error when another test's window disappears
    // while it walks the window tree, so it is retried.
    void StartCloser() {
        std::vector<std::string> args{
            "sh", "-c",
            "for i in $(seq 100); do xdotool search --sync --name \"$0\" windowclose 2>/dev/null && exit 0; "
            "sleep 0.1; done; exit 1",
            "^" + g_title + "$"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        if (posix_spawnp(&g_closer, "sh", nullptr, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start the closer";
            Quit();
        }
    }

    PAL::Window* window_ = nullptr;
};

void Reset(Mode mode) {
    g_mode = mode;
    g_calls.clear();
    g_frames = 0;
    g_shutdowns = 0;
    g_lockedDuringFrames = true;
    g_scratchDuringFrames = true;
    g_closer = -1;
    g_title = "Engine run test " + std::to_string(::getpid());
}

}  // namespace

Core::Ref<Engine::Application> CreateApplication(const char* commandLine) {
    g_commandLineSeen = commandLine ? commandLine : "(null)";
    return Core::Ref<Engine::Application>(new TestApplication());
}

TEST(EngineRun, QuitDuringAFrameEndsTheLoopAfterThatFrame) {
    Reset(Mode::QuitInThirdUpdate);
    EXPECT_EQ(Engine::Run("-ignored"), 0);
    EXPECT_EQ(g_commandLineSeen, "-ignored");
    EXPECT_EQ(g_calls, "BUEBUEBUESD");
    EXPECT_EQ(g_shutdowns, 1);
    EXPECT_TRUE(g_lockedDuringFrames);
    EXPECT_TRUE(g_scratchDuringFrames);
    // Everything the entry set up is undone.
    EXPECT_FALSE(Core::HasMemoryLock());
    EXPECT_EQ(Math::GetFrustumScratch(), nullptr);
    EXPECT_EQ(Engine::Application::GetInstance(), nullptr);
    EXPECT_TRUE(PAL::PumpMessages());  // no quit message left behind
}

TEST(EngineRun, ExceptionLeavesRunAfterTheSameCleanUp) {
    Reset(Mode::ThrowInSecondUpdate);
    EXPECT_THROW(Engine::Run(""), std::runtime_error);
    EXPECT_EQ(g_calls, "BUEBUD");  // no Shutdown; the application is released
    EXPECT_FALSE(Core::HasMemoryLock());
    EXPECT_EQ(Math::GetFrustumScratch(), nullptr);
    // The process can run the entry again.
    Reset(Mode::QuitInThirdUpdate);
    EXPECT_EQ(Engine::Run(""), 0);
    EXPECT_EQ(g_shutdowns, 1);
}

TEST(EngineRun, ClosingTheWindowEndsTheLoopAtTheNextPump) {
    Reset(Mode::CloseWindowFromOutside);
    EXPECT_EQ(Engine::Run(""), 0);
    ASSERT_GT(g_closer, 0);
    int status = 0;
    ASSERT_EQ(waitpid(g_closer, &status, 0), g_closer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(g_shutdowns, 1);
    // The close callback ran inside a pump, after a whole frame; no frame
    // started after it.
    ASSERT_GE(g_calls.size(), 5u);
    EXPECT_EQ(g_calls.substr(g_calls.size() - 3), "CSD");
    EXPECT_EQ(g_calls[g_calls.size() - 4], 'E');
    EXPECT_EQ(g_calls.find('C'), g_calls.size() - 3);
}
