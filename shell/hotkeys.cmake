target_sources(vimo_core PRIVATE clock_window.cc info_windows.cc pause_screen.cc)
