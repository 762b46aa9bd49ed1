#include "console/printer.h"

#include <optional>
#include <string>

#include "console/platform.h"
#include "console/row_notice.h"
#include "os/cp865.h"
#include "os/numbers.h"
#include "os/run_error.h"

namespace vimo {
namespace {

// The screen is shown before every printer call, which may block, so the
// user sees what is being printed. While the printer takes nothing for a
// second or more, a line at the bottom says so; it goes again when the
// printer moves, and stays in the picture when the printer fails.
class PrinterCall {
 public:
  PrinterCall() : p_(CurrentPlatform()) {
    PresentScreen();
    p_.printer->SetWaitNotice([this](int64_t idle_ms) { Notice(idle_ms); });
  }
  ~PrinterCall() { p_.printer->SetWaitNotice(nullptr); }

  // The call succeeded: the notice, if shown, goes.
  void Succeeded() {
    if (!notice_.posted()) return;
    notice_.TakeDown();
    PresentScreen();
  }
  // The call failed: the notice, if shown, stays in the last picture.
  void Failed() { notice_.Keep(); }

 private:
  void Notice(int64_t idle_ms) {
    if (idle_ms < 1000) {
      if (notice_.posted()) {
        notice_.TakeDown();
        PresentScreen();
      }
      return;
    }
    constexpr std::string_view kWaiting = "Venter på printeren: "_cp;
    constexpr std::string_view kNoAnswer = " s uden svar (højst "_cp;
    std::string text(kWaiting);
    text += FormatInteger(idle_ms / 1000, 0);
    text.append(kNoAnswer);
    text += FormatInteger(kPrinterStallLimitMs / 1000, 0);
    text += " s)";
    // White on red, on the bottom row.
    notice_.Post(text, NoticeColours{15, 4}, kScreenRows);
    PresentScreen();
  }

  Platform& p_;
  ScopedNotice notice_;
};

[[noreturn]] void PrinterFault(const PrinterDevice& printer) {
  std::string operation = "udskrift til printeren";
  if (const std::string why = printer.Failure(); !why.empty()) operation += " (" + why + ")";
  ProgramExit exit = RunErrorExit(kDeviceWriteFault, operation);
  if (const std::string line = printer.ErrorLine(); !line.empty())
    exit.report += "\n" + Cp865ToUtf8(line);
  throw exit;
}

}  // namespace

bool PrinterTestWrite(std::string_view bytes) {
  PrinterCall call;
  const bool ok = CurrentPlatform().printer->Write(bytes);
  call.Succeeded();  // not ready is answered by the dialog, not the notice
  return ok;
}

std::string PrinterErrorLine() { return CurrentPlatform().printer->ErrorLine(); }

void Print(std::string_view bytes) {
  PrinterCall call;
  if (CurrentPlatform().printer->Write(bytes)) {
    call.Succeeded();
    return;
  }
  call.Failed();
  PrinterFault(*CurrentPlatform().printer);
}

void PrintNumber(int64_t value, int width) { Print(FormatInteger(value, width)); }

void PrintLineEnd() { Print("\r\n"); }

void PrinterEndJob() {
  PrinterCall call;
  if (CurrentPlatform().printer->EndJob()) {
    call.Succeeded();
    return;
  }
  call.Failed();
  PrinterFault(*CurrentPlatform().printer);
}

}  // namespace vimo
