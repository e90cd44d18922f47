# One form of N buttons updated (and drawn) each frame by the GUI, and the
# same scene through Dear ImGui 1.86 (Debian's libimgui-dev, its OpenGL 2
# back-end) as the peer figure in the same executable.
if(TARGET gui)
  pkg_check_modules(IMGUI QUIET IMPORTED_TARGET imgui)
  set(GUI_BENCH_LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,gui>" render script core)
  if(IMGUI_FOUND)
    list(APPEND GUI_BENCH_LIBS PkgConfig::IMGUI)
  endif()
  amble_bench(gui_form SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/GuiForm_bench.cpp LIBS ${GUI_BENCH_LIBS})
  target_include_directories(bench_gui_form PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  # It writes its own skins, font and cursors beside itself: in a folder of
  # its own, away from the game's Resources that the game benchmarks link
  # into bench/.
  set_target_properties(bench_gui_form PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/gui)
  if(IMGUI_FOUND)
    target_compile_definitions(bench_gui_form PRIVATE AMBLE_HAVE_IMGUI=1)
  endif()
endif()

# One frame after a script adopted the same controls again and again.
if(TARGET gui)
  amble_bench(gui_adoption SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gui/GuiAdoption_bench.cpp
    LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,gui>" render script core)
  target_include_directories(bench_gui_adoption PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  set_target_properties(bench_gui_adoption PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/gui)
endif()
