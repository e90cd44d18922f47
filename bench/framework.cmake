# Game objects per object and call: Tick without and with a Lua "Update"
# hook, the node transform, SetPosition with 0, 1 and 3 mounts, and a script
# moving its object through the "GameObject" table (handle resolution
# included).
if(TARGET framework)
  amble_bench(framework_object SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/framework/GameObject_bench.cpp
              LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,framework>" collision render script core)
  target_include_directories(bench_framework_object PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()

# Building a level (150 sprites through the content's setters and a 400-shape
# layer collision file) and the collision file per 1,000 shapes.
if(TARGET framework)
  amble_bench(framework_level SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/framework/Level_bench.cpp
              LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,framework>" collision render script core)
  target_include_directories(bench_framework_level PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()

# The game frame of a synthetic busiest stage on a real game (scene drawn
# into a recording renderer), the framework's own passes alone, and the
# contact callback for 100 bodies of 4 points.
if(TARGET framework)
  amble_bench(framework_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/framework/GameFrame_bench.cpp
              LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,framework>" collision render script core)
  target_include_directories(bench_framework_frame PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()

# One tile-map chunk (32 x 32, 16 definitions, 1,024 placements) read from
# memory into a new tile-map object with its engine map, into a map already
# made, and the parse alone.
if(TARGET framework)
  amble_bench(framework_tilemap SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/framework/TileMap_bench.cpp
              LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,framework>" collision render script core)
  target_include_directories(bench_framework_tilemap PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()

# Saved games and replays on the busiest stage: Game::Save into memory and
# the atomic write (fsync apart), UnloadLevel + Load, the guarded load
# request and the memory 2,000 of them hold, RecordInput per frame, and an hour of replay input written and
# read back with its checks.
if(TARGET framework)
  amble_bench(framework_saves SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/framework/SavedGame_bench.cpp
              LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,framework>" collision render script core)
  target_include_directories(bench_framework_saves PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()

# The host's replication cost for 10, 50 and 150 replicated sprites: bytes,
# datagrams and build time per sync, the object list at 150, the same syncs
# sent between two engine sessions over 127.0.0.1 (nothing broadcast), and
# the event processing an active session spends every frame.
if(TARGET framework)
  amble_bench(framework_replication SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/framework/Replication_bench.cpp
              LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,framework>" collision render script core)
  target_include_directories(bench_framework_replication PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()
