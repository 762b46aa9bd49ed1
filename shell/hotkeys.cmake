target_sources(vimo_core PRIVATE clock_window.cc info_windows.cc pause_screen.cc)

target_sources(vimo_tests PRIVATE
  clock_window_test.cc
  info_windows_test.cc
  pause_screen_test.cc
)
