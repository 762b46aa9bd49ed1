// vimo: the card-index manager. Takes no arguments but -h (--help) and
// --version.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/platform.h"
#include "os/posix_disk.h"
#include "os/posix_printer.h"
#include "os/run_error.h"
#include "shell/main_loop.h"
#include "state/program_state.h"
#include "terminal/terminal.h"
#include "terminal/terminal_charset.h"

namespace {

constexpr char kUsage[] = "brug: vimo [-h | --help | --version]\n";

constexpr char kHelp[] =
    "brug: vimo [-h | --help | --version]\n"
    "\n"
    "VIMO Vizevuri, et kartotek i terminalen. Kartotekerne (*.dat) og\n"
    "designfilerne (design.001, design.002, design.003) ligger i den mappe,\n"
    "programmet startes i. Skærmen skal være mindst 80x25 tegn.\n"
    "\n"
    "Hovedmenuen: tasterne 1 til 8. Genvejstaster, og de taster der virker\n"
    "på enhver terminal:\n"
    "  F1     ;       pause\n"
    "  F2     <       ur\n"
    "  F3     =       ændring af design\n"
    "  F4     >       lyd fra/til\n"
    "  F5     ?       slet fil\n"
    "  ALT-H  #       hjælp til oprettelse af kartotek\n"
    "  ALT-Q  Ctrl-P  ud med det samme\n"
    "  I              info\n"
    "  O              om programmet\n"
    "\n"
    "Printeren vælges med VIMO_PRINTER: en enhed eller fil (der skrives i\n"
    "forlængelse), |kommando, der får hver udskrift som ét job, eller\n"
    "cups:KØ. Uden indstilling skrives til /dev/lp0, hvis den findes, og\n"
    "ellers til skrivebordets standardprinter med lp (pakken cups-client).\n"
    "\n"
    "Afslutningskode 2 er et ukendt argument, når standardfejl viser\n"
    "\"brug: vimo ...\", og køretidsfejl 2 (filen findes ikke), når den viser\n"
    "\"vimo: køretidsfejl 2 ...\".\n"
    "\n"
    "Kort ind og ud som CSV: vimo-csv. Mere i man vimo.\n";

}  // namespace

int main(int argc, char** argv) {
  // Messages in the locale's character set, like the screen.
  const vimo::TerminalCharset charset = vimo::TerminalCharset::FromLocale();
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
      // Line by line: the conversion is for the text of one line.
      std::string_view help = kHelp;
      while (!help.empty()) {
        const size_t end = std::min(help.find('\n'), help.size());
        std::printf("%s\n", charset.FromUtf8(help.substr(0, end)).c_str());
        help.remove_prefix(std::min(end + 1, help.size()));
      }
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::puts("vimo (VIMO Vizevuri) " VIMO_VERSION);
      return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::string error;
  std::unique_ptr<vimo::Terminal> terminal = vimo::Terminal::Open(&error);
  if (!terminal) {
    std::fprintf(stderr, "vimo: %s\n", charset.FromUtf8(error).c_str());
    return 1;
  }
  vimo::PosixDisk disk;
  vimo::PrinterSettings printer_settings;
  if (const char* setting = std::getenv("VIMO_PRINTER")) printer_settings.printer = setting;
  if (const char* setting = std::getenv("VIMO_PRINTER_CHARSET")) printer_settings.charset = setting;
  vimo::PosixPrinter printer(printer_settings);
  printer.OpenAtStart();
  vimo::InstallPlatform(*terminal, disk, printer);
  vimo::ResetProgramState();

  vimo::ProgramExit end;
  try {
    vimo::RunProgram();
  } catch (const vimo::ProgramExit& exit) {
    end = exit;
  } catch (const std::bad_alloc&) {  // a card file too large to hold
    end = vimo::RunErrorExit(vimo::kHeapOverflow, "plads til kortene");
  } catch (const std::length_error&) {
    end = vimo::RunErrorExit(vimo::kHeapOverflow, "plads til kortene");
  }
  // The last picture stays on the screen, above a failure's report, so the
  // user sees where the run stopped.
  try {
    vimo::ShowScreen();
  } catch (const vimo::ProgramExit&) {  // the terminal is gone
  }
  vimo::ResetProgramState();  // closes any file still open
  terminal.reset();           // the terminal as it was, before the report
  // Line by line: the conversion is for the text of one line.
  for (std::string_view report = end.report; !report.empty();) {
    const size_t line_end = std::min(report.find('\n'), report.size());
    std::fprintf(stderr, "%s\n", charset.FromUtf8(report.substr(0, line_end)).c_str());
    report.remove_prefix(std::min(line_end + 1, report.size()));
  }
  return end.code;
}
