-- The sprite scene of the engine's benchmark, drawn by LÖVE: an 800 x 600
-- window without vsync; no sound (the benchmark machine has no device).
function love.conf(t)
    t.window.title = "sprites"
    t.window.width = 800
    t.window.height = 600
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
end
