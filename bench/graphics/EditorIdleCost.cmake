# What the open editor costs in a real window while audio plays (process CPU, first paint). Not a Google
# Benchmark (it runs in real time and needs no benchmark library), so it is built on both platforms:
#   xvfb-run -a build/release/bench/graphics/editor_idle_cost [SECONDS] [ROUNDS]
#   xvfb-run -a wine build/mingw-release/bench/graphics/editor_idle_cost.exe [SECONDS] [ROUNDS]
if(WIN32)
  add_executable(editor_idle_cost ${CMAKE_CURRENT_LIST_DIR}/EditorIdleCost_win32.cpp)
  target_link_libraries(editor_idle_cost PRIVATE user32 gdi32)
else()
  add_executable(editor_idle_cost ${CMAKE_CURRENT_LIST_DIR}/EditorIdleCost.cpp)
  target_link_libraries(editor_idle_cost PRIVATE X11::X11 ${CMAKE_DL_LIBS} Threads::Threads)
endif()
set_target_properties(editor_idle_cost PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/graphics)
target_include_directories(editor_idle_cost PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(editor_idle_cost PRIVATE QM_PLUGIN_PATH="$<TARGET_FILE:Quillmarrow2>")
add_dependencies(editor_idle_cost Quillmarrow2)
