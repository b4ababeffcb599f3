# The application base: the engine's application class over a host that binds it to the
# engine's window, resources and start (the client installs the real one).
add_library(engine_app STATIC ${CMAKE_CURRENT_LIST_DIR}/BaseApp.cpp)
client_warnings(engine_app)
target_include_directories(engine_app PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(engine_app PUBLIC engine_core platform_win_types)
