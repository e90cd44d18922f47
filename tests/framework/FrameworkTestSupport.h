#pragma once
// Shared fixture of the framework tests: installed test services
// (FrameworkServices.h), a fresh global script state and object id counter
// per test, and helpers to run scripts on objects.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Engine_SceneGraph.h"
#include "FrameworkServices.h"
#include "Lua_Script.h"
#include "Lua_ScriptEngine.h"
#include "RecordingRenderer.h"

namespace ft {

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaScriptEngine::Shutdown();
        services_ = std::make_unique<TestServices>();
        ASSERT_FALSE(services_->directory.empty());
        Orvane::GameObject::ResetObjectIdCounter();
    }
    void TearDown() override {
        // Objects the test kept die before the services and the script state.
        services_->network.templates.clear();
        LuaScriptEngine::Shutdown();
        services_.reset();
    }

    void WriteScript(const std::string& name, const std::string& text) { services_->WriteScript(name, text); }

    // A script-driven object: the script file is written and run.
    Core::Ref<Orvane::GameObject> ScriptedObject(const std::string& file, const std::string& text) {
        WriteScript(file, text);
        Core::Ref<Orvane::GameObject> object = new Orvane::GameObject();
        object->SetScriptFileName(file);
        EXPECT_TRUE(object->SetScriptFile(false));
        return object;
    }

    // An object whose hooks are enabled and whose script runs, as a saved
    // game makes one: its record, with the hooks and loaded bytes set, read
    // into an object the class registry made.
    Core::Ref<Orvane::GameObject> HookedObject(const std::string& name, const std::string& file,
                                               const std::string& text) {
        WriteScript(file, text);
        Core::Ref<Orvane::GameObject> model = new Orvane::GameObject();
        model->SetName(name);
        model->SetScriptFileName(file);
        Core::MemoryFile saved;
        model->Save(saved);
        std::vector<uint8_t> bytes = saved.Bytes();
        bytes[87 + name.size()] = 1;                // hooks enabled
        bytes[93 + name.size() + file.size()] = 1;  // script loaded
        Core::Ref<Orvane::GameObject> object =
            dynamic_cast<Orvane::GameObject*>(Core::ClassRegistry::Create("Orvane::GameObject"));
        Core::MemoryFile in(bytes.data(), bytes.size());
        object->Load(in);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_TRUE(object->AreScriptHooksEnabled());
        EXPECT_NE(object->GetScript(), nullptr);
        return object;
    }

    // Runs `code` as the body of a hook of the object's script; returns the
    // script's global "result" as text ("<none>" when not a string).
    std::string Run(Orvane::GameObject& object, const std::string& code) {
        lua_State* thread = object.GetScript()->GetThread();
        if (luaL_loadstring(thread, ("return function() " + code + " end").c_str()) != 0 ||
            lua_pcall(thread, 0, 1, 0) != 0) {
            std::string error = lua_tostring(thread, -1);
            lua_pop(thread, 1);
            return "compile: " + error;
        }
        lua_setfield(thread, LUA_GLOBALSINDEX, "Probe");
        object.GetScript()->CallHook("Probe");
        return String(object, "result");
    }

    // A global of an object's script (its own, else the shared one).
    static double Number(Orvane::GameObject& object, const char* name) {
        lua_State* thread = object.GetScript()->GetThread();
        lua_getfield(thread, LUA_GLOBALSINDEX, name);
        double value = lua_tonumber(thread, -1);
        lua_pop(thread, 1);
        return value;
    }
    static std::string String(Orvane::GameObject& object, const char* name) {
        lua_State* thread = object.GetScript()->GetThread();
        lua_getfield(thread, LUA_GLOBALSINDEX, name);
        std::string value = lua_isstring(thread, -1) ? lua_tostring(thread, -1) : "<none>";
        lua_pop(thread, 1);
        return value;
    }

    // Makes `value` the global `name` of the object's script.
    static void SetGlobal(Orvane::GameObject& object, const char* name, Core::Base& value) {
        lua_State* thread = object.GetScript()->GetThread();
        value.PushToScript(thread);
        lua_setfield(thread, LUA_GLOBALSINDEX, name);
    }

    Collision2D::CollisionEngine& Collision() { return services_->collision; }
    FakeNetwork& Network() { return services_->network; }

    std::unique_ptr<TestServices> services_;
};

// The framework fixture with a scene graph drawing into a recording
// renderer installed in the services.
class SceneTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        sceneGraph_ = new Engine::SceneGraph(&renderer_);
        services_->sceneGraph = sceneGraph_.Get();
    }
    void TearDown() override {
        services_->currentLevel = nullptr;
        services_->sceneGraph = nullptr;
        sceneGraph_.Reset();
        FrameworkTest::TearDown();
    }

    rt::RecordingRenderer renderer_;
    Core::Ref<Engine::SceneGraph> sceneGraph_;
};

}  // namespace ft
