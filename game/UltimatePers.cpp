// "PersUltimate.txt": the wish plans of Ultimate mode, one a line, as three one-digit
// numbers at positions 1, 3 and 5 of the line (the characters between them are free).
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "game/CatalogueEntry.h"
#include "game/GameServices.h"

namespace {

constexpr const char* kUltimateFile = "PersUltimate.txt";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The plan of one line; false when the line is too short or a digit is missing.
bool ReadPlan(std::string_view line, TUltimatePers& plan) {
  if (line.size() < 5) return false;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const char c = line[2 * i];
    if (!IsDigit(c)) return false;
    plan[i] = c - '0';
  }
  return true;
}

}  // namespace

bool TGame::LoadUltimatePers(const std::string& folder) {
  UltimatePers.clear();
  kav::TKavLogEngine& log = CatalogueLog(Services);
  std::string bytes;
  const TGameFiles::TRead read = Services && Services->Files ? Services->Files->ReadFile(kUltimateFile, folder, bytes)
                                                            : TGameFiles::TRead::Missing;
  if (read != TGameFiles::TRead::Ok) {
    const bool archive = Services && Services->Files && Services->Files->FromArchive;
    const std::string line =
        std::string("TGame.LoadUltimatePers - not exist file ") + kUltimateFile + (archive ? " in GameFolder" : "");
    if (IsShippedCatalogue(kUltimateFile))
      log.AddError(line);
    else
      log.AddHint(line);
    return false;
  }
  return LoadUltimatePersText(bytes);
}

bool TGame::LoadUltimatePersText(std::string_view text) {
  UltimatePers.clear();
  kav::TKavLogEngine& log = CatalogueLog(Services);
  const std::string head = std::string("TGame.LoadUltimatePers (") + kUltimateFile + ")";
  bool whole = true;
  std::size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CR LF line ends
    start = end + 1;
    TUltimatePers plan{};
    if (ReadPlan(line, plan)) {
      UltimatePers.push_back(plan);
      continue;
    }
    whole = false;
    const std::string shown(line.substr(0, 40));
    log.AddWarning(head + " line " + std::to_string(number) + " '" + shown +
                   "' skipped: not three digits at positions 1, 3 and 5");
  }
  log.AddHint(head + " - Done");
  return whole;
}
