#include "platform/printer.h"

#include <optional>
#include <string>

#include "platform/cp865.h"
#include "platform/numbers.h"
#include "platform/platform.h"
#include "platform/run_error.h"

namespace vimo {
namespace {

// The screen is shown before every printer call, which may block, so the
// user sees what is being printed. While the printer takes nothing for a
// second or more, a line at the bottom says so; it goes again when the
// printer moves, and stays in the picture when the printer fails.
class PrinterCall {
 public:
  PrinterCall() : p_(CurrentPlatform()) {
    p_.backend->Present(p_.screen);
    p_.printer->SetWaitNotice([this](int64_t idle_ms) { Notice(idle_ms); });
  }
  ~PrinterCall() { p_.printer->SetWaitNotice(nullptr); }

  // The call succeeded: the notice, if shown, goes.
  void Succeeded() {
    if (noticed_) p_.backend->Present(p_.screen);
  }
  // The call failed: the notice, if shown, stays in the last picture.
  void Failed() {
    if (noticed_) p_.screen = *noticed_;
  }

 private:
  void Notice(int64_t idle_ms) {
    if (idle_ms < 1000) {
      if (noticed_) p_.backend->Present(p_.screen);
      noticed_.reset();
      return;
    }
    noticed_ = p_.screen;
    ScreenModel& shown = *noticed_;
    shown.SetWindow(1, kScreenRows, kScreenColumns, kScreenRows);
    shown.SetTextColour(15);
    shown.SetBackground(4);
    shown.ClearWindow();
    shown.MoveCursor(2, 1);
    shown.Put("Venter på printeren: "_cp);
    shown.Put(FormatInteger(idle_ms / 1000, 0));
    shown.Put(" s uden svar (højst "_cp);
    shown.Put(FormatInteger(kPrinterStallLimitMs / 1000, 0));
    shown.Put(" s)"_cp);
    p_.backend->Present(shown);
  }

  Platform& p_;
  std::optional<ScreenModel> noticed_;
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
