# bench_player_first_frame: the app's player against the mpv command-line player (see the source).
# Linux only: it reads process CPU times from getrusage and /proc.
if(UNIX AND NOT APPLE AND NOT TARGET bench_player_first_frame)
  add_executable(bench_player_first_frame ${CMAKE_CURRENT_LIST_DIR}/player_first_frame.cpp)
  target_link_libraries(bench_player_first_frame PRIVATE vantora vantora_loopback_http Qt6::Test)
  set_target_properties(bench_player_first_frame PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endif()
