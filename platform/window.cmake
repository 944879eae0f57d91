# The window layer: windows, dialogs and controls over Qt Widgets. Programs without windows link only
# `platform`; window programs link `platform_window` too.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
file(GLOB_RECURSE PLATFORM_WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/window/*.cpp)
add_library(platform_window STATIC ${PLATFORM_WINDOW_SOURCES})
target_include_directories(platform_window PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_compile_definitions(platform_window PRIVATE
    PLATFORM_WINDOW_FONTCONFIG="${CMAKE_CURRENT_SOURCE_DIR}/src/window/fonts.conf")
target_link_libraries(platform_window PUBLIC platform Qt6::Widgets)
# The kernel finds the layer's modules ("Comctl32.dll", ...) by a weak reference, and the system keys'
# filter installs itself as the application starts; these keep them linked.
target_link_options(platform_window INTERFACE "LINKER:--undefined=platform_window_modules"
                    "LINKER:--undefined=platform_window_system_keys")

file(GLOB PLATFORM_WINDOW_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/*.cpp)
add_executable(platform_window_tests ${PLATFORM_WINDOW_TEST_SOURCES})
# The mouse tests send their events through the toolkit's window with its test library, as the window
# system's events come.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(platform_window_tests PRIVATE platform_window Qt6::Test GTest::gtest GTest::gmock)
suite_register_tests(platform_window_tests platform)
