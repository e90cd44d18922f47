-- Prelude: the global constructors the engine calls to build the tables it
-- hands to scripts. The engine fills the fields after the call; the values
-- here only give each table its shape. Runs once in the shared global table.

function CreatePoint()
    return { className = "Point2D", X = 0, Y = 0 }
end

function CreateVector()
    return { className = "Vector2D", X = 0, Y = 0 }
end

function CreateColor()
    return { className = "Color", R = 1, G = 1, B = 1, A = 1 }
end

-- A 3x3 matrix, row by row; the identity until filled.
function CreateMatrix()
    return {
        Ma00 = 1, Ma01 = 0, Ma02 = 0,
        Ma10 = 0, Ma11 = 1, Ma12 = 0,
        Ma20 = 0, Ma21 = 0, Ma22 = 1,
    }
end

function CreateSize()
    return { Width = 0, Height = 0 }
end

-- Fills t[1] .. t[4].
function CreateArrayTable(t, a, b, c, d)
    t[1], t[2], t[3], t[4] = a, b, c, d
end

-- Fills t[1] .. t[n] with the n values that follow.
function CreateArrayTableVar(t, ...)
    for i = 1, select("#", ...) do
        t[i] = (select(i, ...))
    end
end

local function Rectangle()
    return { top = 0, left = 0, right = 0, bottom = 0 }
end

local function Points4()
    return { CreatePoint(), CreatePoint(), CreatePoint(), CreatePoint() }
end

local function Vectors4()
    return { CreateVector(), CreateVector(), CreateVector(), CreateVector() }
end

-- Collision results (bounding rectangles).
function CreateBRECT_C()
    return {
        id = 0,
        rectangleIntersection = Rectangle(),
        contactPosition = CreatePoint(),
        contactOrientation = 0,
    }
end

-- Collision results against circles and line segments share one shape.
local function Contact()
    return {
        id = 0,
        contactPosition = CreatePoint(),
        contactOrientation = 0,
        penetrationDistance = 0,
        contactPoint = Points4(),
        normal = Vectors4(),
        numberOfIntersectedPoints = 0,
        userId = 0,
        myLineSegmentUserId = { 0, 0, 0, 0 },
        myCircleUserId = { 0, 0, 0, 0 },
    }
end

function CreateCIR_C()
    return Contact()
end

function CreateLNS_C()
    return Contact()
end

-- Collision results against another object's shapes.
function CreateDGEO_C()
    return {
        id = 0,
        contactPosition = CreatePoint(),
        contactOrientation = 0,
        penetrationDistance = 0,
        lineSegments = {},
        circles = {},
        currentLineSegmentsNumber = 0,
        currentCirclesNumber = 0,
        deltaBuffer = 0,
        buffer_LineSegments = 0,
        buffer_Circles = 0,
    }
end

-- Collision results against a tile map.
function CreateTMAP_C()
    return {
        id = 0,
        contactPosition = CreatePoint(),
        contactOrientation = 0,
        penetrationDistance = 0,
        deltaBuffer = 0,
        currentNewIdsNumber = 0,
        currentStaticIdsNumber = 0,
        buffer_NewIds = 0,
        buffer_StaticIds = 0,
        newEntries = {},
        staticEntries = {},
    }
end

function CreateTMAP_DATA_BASE()
    return { id = 0, cellX = 0, cellY = 0, collisionSide = 0, hotSpotIndex = 0 }
end

function CreateTMAP_DATA()
    return {
        id = 0,
        cellX = 0,
        cellY = 0,
        collisionSide = 0,
        hotSpotIndex = 0,
        position = CreatePoint(),
        normal = CreateVector(),
        zAngle = 0,
    }
end
