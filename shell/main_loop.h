// Start-up, the main menu loop and shutdown.
#ifndef VIMO_SHELL_MAIN_LOOP_H_
#define VIMO_SHELL_MAIN_LOOP_H_

namespace vimo {

// The opening boxes and the version window.
void VersionSplash();
// The main menu: redraw, read keys until one is listed, run its command,
// and again, until menu 8.
void MainLoop();
// The closing animation: eleven red rectangles shrinking to the middle.
void ClosingZoom();
// The whole run on an installed console, from the version window to the
// closing animation. ALT-Q and failures end it by throwing ProgramExit.
void RunProgram();

}  // namespace vimo

#endif  // VIMO_SHELL_MAIN_LOOP_H_
