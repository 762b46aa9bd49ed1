// vimo-csv: moves cards between a card file and CSV. "export" writes the
// cards of a file as CSV on standard output; "import" appends the rows of
// CSV on standard input to a card file, all of them or none (with
// --skip-bad, the good ones).
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/card_commands.h"
#include "csv/text_decoder.h"
#include "os/cp865.h"
#include "os/posix_disk.h"
#include "os/posix_stream.h"
#include "os/run_error.h"
#include "os/stop_signals.h"
#include "records/design_record.h"

namespace {

constexpr char kUsage[] =
    "brug: vimo-csv export [--excel] [--wait=SEK] FIL.dat > kort.csv\n"
    "      vimo-csv import [--skip-bad] [--no-header] [--separator=,|;|tab]\n"
    "                      [--encoding=NAVN] [--wait=SEK] FIL.dat < kort.csv\n"
    "      vimo-csv -h | --help | --version\n";

constexpr char kHelp[] =
    "\n"
    "Flytter kort mellem et kartotek (FIL.dat) og CSV (RFC 4180, UTF-8).\n"
    "\n"
    "export  skriver kortene som CSV på standardud; første række er\n"
    "        feltnavnene fra design.002 i den aktuelle mappe, ellers\n"
    "        Navn,Felt2,Felt3,Nummer.\n"
    "  --excel      som et regneark på dansk åbner den: UTF-8 med BOM og\n"
    "               semikolon mellem felterne; en tekst, der begynder med\n"
    "               = + - eller @, som formlen =\"tekst\", der giver teksten\n"
    "import  føjer rækkerne fra standardind til kartoteket (det oprettes, hvis\n"
    "        det ikke findes). Første række er feltnavnene og springes over.\n"
    "        Skilletegnet (komma, semikolon eller tabulator) findes af første\n"
    "        række. Alle rækker tilføjes eller ingen: er én række forkert, eller\n"
    "        afbrydes importen, skrives intet, og hver forkert række nævnes på\n"
    "        standardfejl.\n"
    "  --skip-bad        tilføj de gode rækker og nævn de forkerte på standardfejl\n"
    "  --no-header       første række er også et kort\n"
    "  --separator=TEGN  skilletegnet: , eller ; eller tab\n"
    "  --encoding=NAVN   inddata er i tegnkodningen NAVN (fx latin1, cp1252,\n"
    "                    cp865; iconv --list viser alle)\n"
    "  --wait=SEK        vent højst SEK sekunder på et andet programs lås på\n"
    "                    kartoteket (10, hvis intet er angivet)\n"
    "\n"
    "Afslutningskode: 0 udført, 1 inddata afvist, importen afbrudt eller en\n"
    "fil fejlede, 2 forkert kommandolinje. Se man vimo-csv.\n";

constexpr char kVersion[] = "vimo-csv (VIMO Vizevuri) " VIMO_VERSION "\n";

constexpr int64_t kMaxWaitSeconds = 1000000;

void SayLine(std::string_view line) {
  std::string text = "vimo-csv: ";
  text += line;
  text += '\n';
  std::fputs(text.c_str(), stderr);
}

int BadCommandLine() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The labels of the last record of design.002 in the current directory, or
// the defaults: also when it is no regular file (a named pipe, a device or
// a directory is not waited for).
vimo::CardLabels CurrentLabels() {
  vimo::PosixDisk here;
  std::unique_ptr<vimo::DiskFile> file;
  uint64_t size = 0;
  if (here.Open("design.002", /*writable=*/false, &file) || file->Size(&size) ||
      size < vimo::kDesignRecordSize)
    return vimo::DefaultCardLabels();
  std::string last(vimo::kDesignRecordSize, '\0');
  size_t got = 0;
  const uint64_t at = (size / vimo::kDesignRecordSize - 1) * vimo::kDesignRecordSize;
  if (file->ReadAt(at, last.data(), last.size(), &got) || got != last.size())
    return vimo::DefaultCardLabels();
  return vimo::LabelsFromDesignFile(last);
}

// "--name=value": the value, when `arg` is that option.
std::optional<std::string_view> OptionValue(std::string_view arg, std::string_view name) {
  if (!arg.starts_with(name) || arg.size() <= name.size() || arg[name.size()] != '=')
    return std::nullopt;
  return arg.substr(name.size() + 1);
}

// The seconds of --wait=`value`, or what is wrong with the value.
bool ParseWait(std::string_view value, int64_t* ms, std::string* wrong) {
  const std::string given = "--wait=" + std::string(value);
  if (value.empty()) {
    *wrong = given + ": intet antal sekunder angivet (fx --wait=10)";
    return false;
  }
  if (value.find_first_not_of("0123456789") != std::string_view::npos) {
    if (value[0] == '-' && value.size() > 1 &&
        value.substr(1).find_first_not_of("0123456789") == std::string_view::npos) {
      *wrong = given + ": ventetiden kan ikke være negativ";
    } else if (value.find_first_of(".,") != std::string_view::npos &&
               value.find_first_not_of("0123456789.,") == std::string_view::npos) {
      *wrong = given + ": kun hele sekunder";
    } else {
      *wrong = given + ": ikke et antal sekunder; angiv et helt tal fra 0 til " +
               std::to_string(kMaxWaitSeconds);
    }
    return false;
  }
  const size_t digits = value.find_first_not_of('0');
  const std::string_view significant =
      digits == std::string_view::npos ? std::string_view("0") : value.substr(digits);
  int64_t seconds = 0;
  for (const char c : significant.substr(0, 8)) seconds = seconds * 10 + (c - '0');
  if (significant.size() > 7 || seconds > kMaxWaitSeconds) {
    *wrong = given + ": for længe; højst " + std::to_string(kMaxWaitSeconds) + " sekunder";
    return false;
  }
  *ms = seconds * 1000;
  return true;
}

struct CommandLine {
  // What is wrong with an option's value, when that is known: said in
  // place of the usage text.
  std::string wrong;
  bool import = false;
  bool excel = false;
  vimo::ImportOptions options;
  int64_t wait_ms = 10000;
  const char* file = nullptr;
};

// The command line after the command's word; false when it is wrong.
bool ParseOptions(const std::vector<std::string_view>& args, char** argv, CommandLine& line) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (const auto wait = OptionValue(arg, "--wait")) {
      if (!ParseWait(*wait, &line.wait_ms, &line.wrong)) return false;
    } else if (!line.import && arg == "--excel") {
      line.excel = true;
    } else if (line.import && arg == "--skip-bad") {
      line.options.skip_bad = true;
    } else if (line.import && arg == "--no-header") {
      line.options.format.header = false;
    } else if (const auto separator = OptionValue(arg, "--separator"); separator && line.import) {
      if (*separator == "," || *separator == ";") {
        line.options.format.separator = (*separator)[0];
      } else if (*separator == "tab" || *separator == "\t") {
        line.options.format.separator = '\t';
      } else {
        return false;
      }
    } else if (const auto encoding = OptionValue(arg, "--encoding"); encoding && line.import) {
      line.options.format.encoding = std::string(*encoding);
    } else if (!arg.starts_with("-") && line.file == nullptr) {
      line.file = argv[i + 1];
    } else {
      return false;
    }
  }
  return line.file != nullptr;
}

// The card file of a path: the disk of its directory and its name there.
bool OpenDirectory(std::string_view path, std::unique_ptr<vimo::PosixDisk>* disk,
                   std::string* name) {
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string_view::npos ? "."
                                : slash == 0                    ? "/"
                                             : std::string(path.substr(0, slash));
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  *disk = std::make_unique<vimo::PosixDisk>(directory);
  if (const vimo::DiskError error = (*disk)->OpenError()) {
    SayLine(std::string(path) + ": " + std::string(vimo::RunErrorMeaning(error.code())));
    return false;
  }
  // A name that is no UTF-8 is in code page 865's own bytes, as a DOS
  // disk's names come; it is found so, unless a UTF-8 name that reads alike
  // stands beside it, which would be found first.
  if (!vimo::IsWellFormedUtf8(base)) {
    *name = std::string(base);
    if ((*disk)->KindOf(vimo::Cp865ToUtf8(*name)) != vimo::EntryKind::kNone) {
      SayLine(std::string(path) + ": en anden fil har samme navn i UTF-8; omdøb en af dem");
      return false;
    }
    return true;
  }
  *name = vimo::FileNameToCp865(base);
  if (vimo::Cp865ToUtf8(*name) != base) {  // the name vimo would give could not reach it
    SayLine(std::string(path) + ": navnet har et tegn, som tegntabel 865 ikke har");
    return false;
  }
  return true;
}

int Run(const CommandLine& line) {
  std::unique_ptr<vimo::PosixDisk> disk;
  vimo::CardFileCommand command;
  if (!OpenDirectory(line.file, &disk, &command.name)) return 1;
  command.disk = disk.get();
  command.shown = line.file;
  command.labels = CurrentLabels();
  command.wait_ms = line.wait_ms;
  command.say = SayLine;
  if (!line.import) {
    vimo::StandardOutput out;
    return vimo::ExportCards(command, line.excel, out);
  }

  vimo::StandardInput standard_input;
  vimo::ByteInput* input = &standard_input;
  std::unique_ptr<vimo::DecodingInput> decoded;
  if (!line.options.format.encoding.empty()) {
    decoded = vimo::DecodingInput::Open(standard_input, line.options.format.encoding);
    if (!decoded) {
      SayLine("tegnkodningen '" + line.options.format.encoding +
              "' findes ikke (iconv --list viser dem, der findes)");
      return 2;
    }
    input = decoded.get();
  }
  // Ctrl-C, TERM and HUP stop the import at its next step, which puts the
  // card file back as it was.
  if (!vimo::HoldStopSignals()) {
    SayLine("signalerne kan ikke sættes op, intet tilføjet");
    return 1;
  }
  command.clock = &vimo::StopAwareWaitClock();
  command.stop_requested = vimo::StopRequested;
  return vimo::ImportCards(command, line.options, *input);
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, reported, rather than end us.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::fputs(kVersion, stdout);
    return 0;
  }
  if (args.empty() || (args[0] != "export" && args[0] != "import")) return BadCommandLine();
  CommandLine line;
  line.import = args[0] == "import";
  if (!ParseOptions(args, argv, line)) {
    if (line.wrong.empty()) return BadCommandLine();
    SayLine(line.wrong);
    return 2;
  }
  try {
    return Run(line);
  } catch (const std::bad_alloc&) {
    SayLine("ikke nok hukommelse");
    return 1;
  }
}
