# The one-draw-call floor of the sprite benchmark (bench/peers/floor.c), run
# beside the engine and LÖVE by bench/peers/run-peers (`make bench-peers`).
add_executable(peer_floor ${CMAKE_CURRENT_SOURCE_DIR}/peers/floor.c)
target_link_libraries(peer_floor PRIVATE PkgConfig::SDL2 PkgConfig::GLDEPS m)
set_target_properties(peer_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/peers)

# The idle floor of the game window (bench/peers/idle.c), run beside the
# engine's idle frame by bench/peers/run-idle.
add_executable(peer_idle_floor ${CMAKE_CURRENT_SOURCE_DIR}/peers/idle.c)
target_link_libraries(peer_idle_floor PRIVATE PkgConfig::SDL2 PkgConfig::GLDEPS)
set_target_properties(peer_idle_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/peers)

# The engine's own idle frame (bench/peers/idle_engine.cpp): Orvane::Game on
# an empty level through Engine::Run, run beside the idle floor by
# bench/peers/run-idle.
if(TARGET framework)
  add_executable(peer_idle_engine ${CMAKE_CURRENT_SOURCE_DIR}/peers/idle_engine.cpp)
  target_link_libraries(peer_idle_engine PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,framework>" gui network sound physics
                        collision app render script core)
  target_include_directories(peer_idle_engine PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  set_target_properties(peer_idle_engine PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/peers)
endif()
