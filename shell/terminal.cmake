# The key decoder is plain C++ and goes with the program's routines; the
# rest talks to a terminal.
target_sources(vimo_core PRIVATE key_decoder.cc)
target_sources(vimo_terminal PRIVATE
  terminal_backend.cc
  terminal_renderer.cc
  terminal_terminfo.cc
)
target_sources(vimo_tests PRIVATE
  key_decoder_test.cc
  terminal_backend_test.cc
  terminal_renderer_test.cc
)
