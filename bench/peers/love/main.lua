-- The sprite scene of tests/support/SpriteScene.h drawn by LÖVE: N sprites
-- of an eight-frame animation of 32 x 32 discs from a 128 x 64 sheet, at
-- random whole pixels, each frame shown for four frames of 1/60 s, one
-- love.graphics.draw per sprite (LÖVE batches draws that share a texture).
-- SPRITES=N FRAMES=F love bench/peers/love; prints "love N <ms a frame> <CPU
-- ms a frame, every thread>" over F frames after one untimed frame.
local count = tonumber(os.getenv("SPRITES") or "1000")
local frames = tonumber(os.getenv("FRAMES") or "200")
local cell = 32

-- Same as rt::SpriteSheetPixels: a disc of radius 15 in each cell.
local function sheet()
    local colours = {{255, 64, 64}, {64, 255, 64}, {64, 64, 255}, {255, 255, 64},
                     {64, 255, 255}, {255, 64, 255}, {255, 160, 32}, {240, 240, 240}}
    local data = love.image.newImageData(4 * cell, 2 * cell)
    data:mapPixel(function(x, y)
        local dx, dy = x % cell - 15.5, y % cell - 15.5
        if dx * dx + dy * dy > 15 * 15 then return 0, 0, 0, 0 end
        local c = colours[math.floor(y / cell) * 4 + math.floor(x / cell) + 1]
        return c[1] / 255, c[2] / 255, c[3] / 255, 1
    end)
    local image = love.graphics.newImage(data)
    image:setFilter("linear", "linear")
    return image
end

function love.run()
    local image = sheet()
    local quads = {}
    for i = 0, 7 do
        quads[i] = love.graphics.newQuad((i % 4) * cell, math.floor(i / 4) * cell, cell, cell, image:getDimensions())
    end
    love.math.setRandomSeed(11)
    local xs, ys, timers, current = {}, {}, {}, {}
    for i = 1, count do
        xs[i] = love.math.random(0, 799)
        ys[i] = love.math.random(0, 599)
        timers[i] = 0
        current[i] = 0
    end
    local dt = 1 / 60
    local function frame()
        love.event.pump()
        for _ in love.event.poll() do end
        for i = 1, count do
            local t = timers[i] + dt
            if t > 0.05 then
                t = 0
                current[i] = (current[i] + 1) % 8
            end
            timers[i] = t
        end
        love.graphics.origin()
        love.graphics.clear(0.1, 0.1, 0.1, 1)
        for i = 1, count do
            -- Centred on its place, as the engine's sprites are.
            love.graphics.draw(image, quads[current[i]], xs[i] - 16, 600 - ys[i] - 16)
        end
        love.graphics.present()
    end
    frame()
    local start, cpu = love.timer.getTime(), os.clock()
    for _ = 1, frames do frame() end
    print(string.format("love %d %.3f %.3f", count, (love.timer.getTime() - start) * 1000 / frames,
                        (os.clock() - cpu) * 1000 / frames))
    return function() return 0 end
end
