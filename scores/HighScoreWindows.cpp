// The high-score windows: the local table of this computer and the world table of the
// score server in one grid, clearing a table, sending results with a comment, and the
// results that enter the table when a game is won or an Ultimate run ends.
//
// Index
//   [Widgets]     names and small helpers
//   [Tables]      building the local and the world table
//   [Grid]        FillHighScores and the grid text
//   [Exchange]    LoadGlobalHighScores, SetHighScoresSubmit, ChangeHighScoreState
//   [Handlers]    the window handlers
//   [Results]     results entering the table
//   [Registration]
#include "scores/HighScoreWindows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavParser.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"
#include "scores/HighScores.h"
#include "scores/OnlineScoreEx.h"

// ---- [Widgets] ----------------------------------------------------------------------------

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr const char* kWindow = "WHighScores";
constexpr const char* kGrid = "WHighScores_GHighScores";
constexpr const char* kTabLocal = "WHighScores_TFLocal";
constexpr const char* kTabGlobal = "WHighScores_TFGlobal";
constexpr const char* kBadConnect = "WHighScores_TFBadConnect";
constexpr const char* kTryConnect = "WHighScores_TFTryConnect";
constexpr const char* kEffectList = "HighScores";
constexpr const char* kRowEffect = "efOnHighscore.xml";
constexpr const char* kRowPad = "GridTextPad.png";
constexpr const char* kWindowPicture = "ScreenWindow.jpg";
// The period buttons of the world tab, Day to All.
constexpr const char* kPeriodButtons[scores::kPeriodCount] = {
    "WHighScores_TFGlobal_RBLast24Hours", "WHighScores_TFGlobal_RBThisWeek", "WHighScores_TFGlobal_RBThisMonth",
    "WHighScores_TFGlobal_RBAllTime"};
// The send buttons and their explanations on both tabs.
constexpr const char* kSubmitLocal[] = {"WHighScores_TFLocal_BSubmit", "WHighScores_TFLocal_Label15"};
constexpr const char* kSubmitGlobal[] = {"WHighScores_TFGlobal_BSubmit", "WHighScores_TFGlobal_Label3"};
constexpr const char* kPlaceWidgets[] = {"WHighScores_TFGlobal_Figure13", "WHighScores_TFGlobal_BFindMe",
                                         "WHighScores_TFGlobal_LPlace", "WHighScores_TFGlobal_LPlaceCount"};

// The grid adds dash rows up to this count, so a short table still shows 13 numbered rows.
constexpr std::int32_t kShownRows = 13;    // rows the table always fills
// Places past this count are not listed; AddOwnWorldEntry and HighScoreGridText use it to show a
// far-down player's real place.
constexpr std::int32_t kListedPlaces = 500;  // places a world table lists
// Width passed to the font's WrapText for comment lines in the name column.
constexpr int kCommentWidth = 300;          // pixels a comment line may take

// The interface's boolean properties are the strings True and False.
std::string Flag(bool on) { return on ? "True" : "False"; }

// Cell text goes into quoted attributes of the AddCells string, so names are XML-entity encoded.
std::string CellText(std::string_view text) { return kav::EncodeXMLEntities(text); }

// The name before "<small>", and the comment between it and "</small>".
void SplitComment(const std::string& name, std::string& shown, std::string& comment) {
  const std::size_t open = name.find("<small>");
  if (open == std::string::npos) {
    shown = name;
    comment.clear();
    return;
  }
  shown = name.substr(0, open);
  const std::size_t close = name.find("</small>", open);
  // 7 is the length of "<small>"; e.g. "Ann<small>hi</small>" splits into "Ann" and "hi". An
  // unclosed tag keeps the name before it and gives an empty comment.
  comment = close == std::string::npos ? std::string() : name.substr(open + 7, close - open - 7);
}

}  // namespace

std::string TGame::HighScorePath() const {
  // Without services or a user folder, the path is the bare relative file name.
  const std::string folder = Services && Services->UserFolder ? Services->UserFolder() : std::string();
  return folder + "HighScores.dat";
}

namespace {

IGameInterface* UiOf(const TGameServices* s) { return s ? s->Ui : nullptr; }
// Null when services or the scores host is missing, so every caller checks the pointer before
// using it.
scores::TOnlineScoreEx* OnlineOf(const TGameServices* s) { return s && s->Scores ? s->Scores->Online() : nullptr; }

void SetVisible(IGameInterface* ui, const std::string& widget, bool on) {
  if (ui) ui->SetProperty(widget, "Visible", Flag(on));
}
bool IsVisible(const IGameInterface* ui, const std::string& widget) {
  return ui && ui->GetProperty(widget, "Visible") == "True";
}

// The cached world tables are dropped, and with them the place they gave.
void DropWorldTables(scores::TOnlineScoreEx* online) {
  if (online) online->ClearResponses();
}

}  // namespace

// ---- [Tables] -----------------------------------------------------------------------------

std::vector<scores::TProfileScore> TGame::HighScoreProfiles() const {
  return Services && Services->Scores ? Services->Scores->Profiles() : std::vector<scores::TProfileScore>{};
}

// The player placed beyond the listed places gets an entry of their own at the end.
// Story: the running total; an Ultimate mode: the best result on this computer.
void TGame::AddOwnWorldEntry(std::int32_t place) {
  // Only a place past 500, for a player with a name, adds a row; e.g. place 742 adds one, while
  // place 12 is already among the listed rows.
  if (place <= kListedPlaces || PlayerName.empty()) return;
  std::int32_t score = TotalCoins;
  // For modes 1 to 7 the score comes from the local file, and a player with no local result in
  // that mode gets no extra row.
  if (HighScoreMode != 0) {
    scores::THighScores local;
    scores::LoadHighScore(HighScorePath(), local, nullptr);
    const auto best = std::find_if(local.begin(), local.end(), [this](const scores::THighScore& e) {
      return e.Mode == HighScoreMode && e.Id == PlayerId;
    });
    if (best == local.end()) return;
    score = best->Score;
  }
  // Below every listed place whatever its score: the grid shows it last with its place.
  scores::THighScore own;
  // The name the server reported for this mode takes precedence over the local player name.
  own.Name = scores::OneLine(OnlineName.empty() ? PlayerName : OnlineName);
  own.Score = score;
  own.Mode = HighScoreMode;
  own.Id = PlayerId;
  // Transient rows are passed to MarkSubmitted in SetHighScoresSubmit instead of having a comment
  // stored.
  own.Transient = true;
  HighScoreTable.push_back(std::move(own));
}

void TGame::ReadWorldTable(const scores::TScoreAnswer& answer) {
  // The table, the reported name and the place are reset first, so an answer without the shown
  // mode leaves place 0 and no online name.
  HighScoreTable.clear();
  OnlineName.clear();
  scores::TOnlineScoreEx* online = OnlineOf(Services);
  if (online) online->Place = 0;
  std::vector<scores::THighScore> rows;
  std::size_t total = 0;
  // The rows are counted first so that the vector is allocated once.
  for (const scores::TScoreAnswerMode& mode : answer.Modes) total += mode.Rows.size();
  rows.reserve(total);
  for (const scores::TScoreAnswerMode& mode : answer.Modes) {
    // Only the mode on screen sets the place and the online name; rows of every mode in the answer
    // are kept, and the grid later filters them by mode.
    if (mode.Mode == HighScoreMode) {
      if (online) online->Place = mode.Place;
      OnlineName = mode.OnlineName;
    }
    for (const scores::TScoreRow& row : mode.Rows) {
      scores::THighScore e;
      e.Name = scores::OneLine(row.Name);
      e.Score = row.Score;
      e.Id = row.Id;
      e.Mode = mode.Mode;
      e.Transient = true;
      e.Submitted = true;
      rows.push_back(std::move(e));
    }
  }
  scores::AddHighScores(HighScoreTable, std::move(rows));
}

// ---- [Grid] -------------------------------------------------------------------------------

namespace {

void AppendPrefix(std::string& text, bool pad) {
  // Alternate entries get the pad picture; the caller toggles pad after each entry, and comment
  // rows use the pad of their entry.
  if (pad) text.append("Picture=\"").append(kRowPad).append("\" ");
}

}  // namespace

// A comment under its entry: grey rows with empty rank and score cells, the plain text
// wrapped first and each line encoded afterwards, so an entity never breaks.
void TGame::AppendCommentRows(std::string& text, const std::string& comment, const std::string& font, bool pad,
                              std::int32_t& written) {
  // Without a font or a font service the comment is not wrapped and is split only at any CR LF
  // pairs it already holds.
  std::string wrapped = comment;
  if (Services && Services->Fonts && !font.empty()) wrapped = Services->Fonts->WrapText(font, kCommentWidth, comment);
  std::size_t start = 0;
  // Using <= lets the segment after the last CR LF be visited; empty segments are skipped. E.g.
  // "ab", CR LF, "cd" (6 bytes) gives rows ab and cd, after which start is 8 and the loop ends.
  while (start <= wrapped.size()) {
    std::size_t end = wrapped.find("\r\n", start);
    if (end == std::string::npos) end = wrapped.size();
    const std::string line = wrapped.substr(start, end - start);
    if (!line.empty()) {
      AppendPrefix(text, pad);
      // Three cells per row: an empty rank, the coloured comment text in the name column, and an
      // empty score.
      text.append("Text=\"\";Color=\"8421504\" Text=\" ").append(CellText(line)).append("\";Text=\"\";");
      // written counts grid rows, comment rows included, so HighScoreOwnRow and the filler rows
      // count in rows, not in entries.
      ++written;
    }
    start = end + 2;
  }
}

std::string TGame::HighScoreGridText(std::int32_t mode, std::int32_t place, std::int32_t& rows, bool local) {
  std::string text;
  // Only a size estimate, to avoid repeated growth.
  text.reserve(HighScoreTable.size() * 80 + kShownRows * 100);
  // Comments stand in the name column and are wrapped in its font.
  const std::string font = Services && Services->Ui ? Services->Ui->GridColumnFont(kGrid, 1) : std::string();
  std::int32_t rank = 1, written = 0;
  bool pad = true;
  for (const scores::THighScore& e : HighScoreTable) {
    if (e.Mode != mode) continue;
    // Rank counts entries of this mode only. When the player's place is past 500, any rank past
    // 500 shows that place instead; e.g. with place 742, 500 listed rows and the own row added by
    // AddOwnWorldEntry, the last row shows 742.
    const std::int32_t shown = place > kListedPlaces && rank > kListedPlaces ? place : rank;
    // The first row showing the player's place is kept as a grid row index for Find Me. On the
    // local tab place is 0, which no rank equals, so it stays -1.
    if (HighScoreOwnRow == -1 && shown == place) HighScoreOwnRow = written;
    std::string name, comment;
    SplitComment(e.Name, name, comment);
    // On the local tab, a name without an embedded comment falls back to the entry's stored
    // message.
    if (comment.empty() && e.Name.find("<small>") == std::string::npos && local) comment = e.Message;
    AppendPrefix(text, pad);
    text.append("Text=\"").append(std::to_string(shown)).append("\";Text=\" ").append(CellText(name));
    text.append("\";Text=\"").append(std::to_string(e.Score)).append("\";");
    ++written;
    if (!comment.empty()) AppendCommentRows(text, comment, font, pad, written);
    ++rank;
    pad = !pad;
  }
  // Filler rows continue the rank numbers up to 13 but stop once 13 grid rows exist; e.g. 10
  // entries with 2 comment rows make 12 rows, so one filler numbered 11 follows.
  for (std::int32_t r = rank; written < kShownRows && r <= kShownRows; ++r) {
    AppendPrefix(text, pad);
    text.append("Text=\"").append(std::to_string(r)).append("\";Text=\"----------------------\";Text=\"---------\";");
    ++written;
    pad = !pad;
  }
  // rows covers entries, comment rows and fillers, and becomes HighScoreRows for Find Me's
  // scrolling.
  rows = written;
  return text;
}

bool TGame::FillHighScores(std::int32_t mode, bool reload) {
  bool fetched = false;
  try {
    IGameInterface* ui = UiOf(Services);
    kav::TKavSurfaceEngine* s = Surf();
    // A Find Me highlight left over from the previous fill is removed, since its row may no longer
    // match.
    if (s && s->GetEffectListIndex(kEffectList) >= 0 && s->GetEffectFromList(kRowEffect, kEffectList))
      s->DeleteEffectFromList(kRowEffect, kEffectList);
    HighScoreOwnRow = -1;
    // Modes outside 0 to 7 are mapped in: below 0 gives 7, above 7 gives 0.
    HighScoreMode = mode < 0 ? 7 : mode > 7 ? 0 : mode;
    // Only the caption frame of the current mode is shown: the standard frame for 0, an Ultimate
    // frame for 1 to 7.
    SetVisible(ui, "WHighScores_TFStandartMode", HighScoreMode == 0);
    for (int m = 1; m <= 7; ++m) SetVisible(ui, "WHighScores_TFUltimate" + std::to_string(m), HighScoreMode == m);
    if (s && Services->Files) Services->Files->LoadPicture(*s, kRowPad);
    if (ui) ui->ClearGrid(kGrid);
    // The tab that is visible decides which table is built, so callers set tab visibility before
    // calling this.
    const bool global = IsVisible(ui, kTabGlobal);
    // Without reload the current HighScoreTable is shown as it is; HighScoresSubmitSend relies on
    // this after its own exchange.
    if (reload) {
      SubmitName.clear();
      SubmitComment.clear();
      if (global) {
        fetched = LoadGlobalHighScores(false, false);
        // A failed world fetch leaves an empty table, which the grid shows as filler rows only.
        if (!fetched) HighScoreTable.clear();
      } else {
        scores::MakeHighScores(HighScorePath(), HighScoreProfiles(), HighScoreTable, &Log());
      }
    }
    const scores::TOnlineScoreEx* online = OnlineOf(Services);
    // The place applies only on the world tab; 0 everywhere else keeps the grid from substituting
    // places.
    const std::int32_t place = global && online ? online->Place : 0;
    if (global) AddOwnWorldEntry(place);
    std::int32_t rows = 0;
    const std::string text = HighScoreGridText(HighScoreMode, place, rows, IsVisible(ui, kTabLocal));
    HighScoreRows = rows;
    // Counts table entries of this mode, not grid rows; Clear is enabled only when there is at
    // least one.
    const auto entries = std::count_if(HighScoreTable.begin(), HighScoreTable.end(),
                                       [this](const scores::THighScore& e) { return e.Mode == HighScoreMode; });
    if (ui) {
      ui->SetProperty(kGrid, "AddCells", text);
      ui->SetProperty("WHighScores_BClear", "Enabled", Flag(entries > 0));
      // The grid scrolls back to the top after each fill.
      ui->SetProperty(kGrid, "Position", "0");
    }
    Log().AddHint("TKavGameEngine.FillHighScores (" + std::to_string(HighScoreMode) + ") - " + std::to_string(rows) +
                  " rows, " + std::to_string(entries) + " entries");
  } catch (...) {
    Log().AddError("TKavGameEngine.FillHighScores");
  }
  // True only when a world table was fetched in this call; local fills and fills without reload
  // return false.
  return fetched;
}

// ---- [Exchange] ---------------------------------------------------------------------------

std::int32_t TGame::CheckedPeriod() const {
  const IGameInterface* ui = UiOf(Services);
  // The last checked period button wins; -1 when none is checked, which LoadGlobalHighScores
  // treats as nothing to fetch.
  std::int32_t period = -1;
  for (int p = 0; p < scores::kPeriodCount; ++p)
    if (ui && ui->GetProperty(kPeriodButtons[p], "Checked") == "True") period = p;
  return period;
}

void TGame::ShowTryConnect() {
  SetVisible(UiOf(Services), kTryConnect, true);
  // Asks the scores host to present at once, ahead of the exchange that follows.
  if (Services && Services->Scores) Services->Scores->PresentNow();
}

bool TGame::LoadGlobalHighScores(bool allModes, bool submit) {
  bool result = false;
  try {
    scores::TOnlineScoreEx* online = OnlineOf(Services);
    const std::int32_t period = CheckedPeriod();
    // No online service or no checked period gives false, which callers show as the bad-connection
    // notice.
    if (!online || period < 0) return false;
    // A submission must reach the server, whatever is cached.
    if (!submit) {
      // Answers are cached per mode and period; a cached answer is shown without contacting the
      // server.
      if (const scores::TScoreAnswer* cached = online->Response(HighScoreMode, period)) {
        ReadWorldTable(*cached);
        return true;
      }
    }
    // The local table is rebuilt first because the request carries it through request.Table.
    scores::MakeHighScores(HighScorePath(), HighScoreProfiles(), HighScoreTable, &Log());
    scores::TScoreRequest request;
    // A submission requests every mode; a plain view requests only the mode on screen.
    if (allModes)
      for (int m = 0; m < scores::kModeCount; ++m) request.Modes.push_back(m);
    else
      request.Modes.push_back(HighScoreMode);
    request.Period = scores::PeriodName(period);
    request.Submit = submit;
    request.SubmitName = SubmitName;
    request.SubmitComment = SubmitComment;
    // The sender is -1 when no player is set.
    request.SenderId = PlayerName.empty() ? -1 : PlayerId;
    request.CurrentPlayerName = PlayerName;
    request.ShownMode = HighScoreMode;
    request.Version = Services->Scores->Version();
    request.CopyNumber = Services->Scores->CopyNumber();
    request.Table = &HighScoreTable;
    IGameScores* host = Services->Scores;
    // The lambda holds the host pointer, so it is valid only while Services->Scores lives.
    request.ProfileId = [host](const std::string& name) { return host->ProfileId(name); };
    std::vector<std::size_t> sent;
    const bool exchanged = online->Configured();
    // The connecting notice appears only when a server is configured; Connection is called either
    // way.
    if (exchanged) ShowTryConnect();
    const bool ok = online->Connection(request, &sent);
    online->ResetConnection();
    if (exchanged) {
      SetVisible(UiOf(Services), kTryConnect, false);
      Services->Scores->DropQueuedInput();
    }
    // sent holds the table indices Connection reports as carried. They are marked here, before
    // ReadWorldTable clears the table, while the indices still refer to the local rows.
    if (ok && submit) SetHighScoresSubmit(sent);
    // The answer is looked up for the first requested mode: mode 0 for a submission, the shown
    // mode otherwise.
    const scores::TScoreAnswer* answer = ok ? online->Response(request.Modes.front(), period) : nullptr;
    if (!answer) {
      // On failure the table is left empty, not holding the local rows loaded above.
      HighScoreTable.clear();
      return false;
    }
    result = true;
    ReadWorldTable(*answer);
  } catch (...) {
    Log().AddError("TKavGameEngine.LoadGlobalHighScores");
  }
  return result;
}

// Only the rows the request carried are marked, and only the profile whose running
// total was among them; other players' results stay unsent.
void TGame::SetHighScoresSubmit(const std::vector<std::size_t>& sentRows) {
  try {
    for (const std::size_t i : sentRows) {
      // Indices outside the table are skipped.
      if (i >= HighScoreTable.size()) continue;
      scores::THighScore& e = HighScoreTable[i];
      // Transient rows are reported to the scores host by name; a local row not yet sent, in the
      // shown mode and under the submitted name, takes the comment.
      if (e.Transient) {
        if (Services && Services->Scores) Services->Scores->MarkSubmitted(e.Name, *this);
      } else if (!e.Submitted && e.Mode == HighScoreMode && e.Name == SubmitName) {
        e.Message = scores::OneLine(SubmitComment);
      }
      // Every carried row is marked as sent, and the table is then saved to the local file.
      e.Submitted = true;
    }
    scores::SaveHighScore(HighScorePath(), HighScoreTable, &Log());
  } catch (...) {
    Log().AddError("TKavGameEngine.SetHighScoresSubmit");
  }
}

void TGame::ChangeHighScoreState() {
  try {
    // HighScoresClear uses this for mode 0: the table is reloaded from the file before the host's
    // running-total step.
    scores::LoadHighScore(HighScorePath(), HighScoreTable, &Log());
    if (Services && Services->Scores) Services->Scores->HideRunningTotals(*this);
  } catch (...) {
    Log().AddError("TKavGameEngine.ChangeHighScoreState");
  }
}

// ---- [Handlers] ---------------------------------------------------------------------------

namespace {

// Sending needs a score server and a player; the running total once sent is not offered
// again.
bool SubmitOffered(const TGame& game, const scores::TOnlineScoreEx* online) {
  return online && online->Configured() && !game.PlayerName.empty() && game.Submit == 0;
}

}  // namespace

void TGame::SetSubmitControls(bool tabLocal, bool tabGlobal) {
  IGameInterface* ui = UiOf(Services);
  const bool offered = SubmitOffered(*this, OnlineOf(Services));
  // Each tab has its own send button and explanation; both are hidden on the tab that is not
  // shown.
  for (const char* w : kSubmitLocal) SetVisible(ui, w, tabLocal && offered);
  for (const char* w : kSubmitGlobal) SetVisible(ui, w, tabGlobal && offered);
}

void TGame::SetPlaceControls() {
  IGameInterface* ui = UiOf(Services);
  const scores::TOnlineScoreEx* online = OnlineOf(Services);
  const std::int32_t place = online ? online->Place : 0;
  // Place 0 means no place was reported for the shown mode, so the place widgets stay hidden.
  for (const char* w : kPlaceWidgets) SetVisible(ui, w, place > 0);
  if (ui) ui->SetProperty("WHighScores_TFGlobal_LPlaceCount", "Caption", std::to_string(place));
}

void TGame::ShowBadConnect() {
  IGameInterface* ui = UiOf(Services);
  const scores::TOnlineScoreEx* online = OnlineOf(Services);
  // A server that was set, even to an address that was refused, is one that cannot be
  // reached; only no address at all is switched off.
  const bool off = !online || (!online->Configured() && online->Settings().Server.Error.empty());
  for (const char* w : kPlaceWidgets) SetVisible(ui, w, false);
  // The notice lives on the world tab, so the tab is kept visible along with it.
  SetVisible(ui, kTabGlobal, true);
  SetVisible(ui, kBadConnect, true);
  SetVisible(ui, "WHighScores_TFBadConnect_LUnreachable", !off);
  SetVisible(ui, "WHighScores_TFBadConnect_LSwitchedOff", off);
}

// The window over the title, on the local tab, showing one mode.
void TGame::OpenHighScores(std::int32_t mode) {
  IGameInterface* ui = UiOf(Services);
  // Opening always starts on the local tab, so cached world answers from an earlier visit are
  // dropped.
  DropWorldTables(OnlineOf(Services));
  if (Surf() && Services->Files) Services->Files->LoadPicture(*Surf(), kWindowPicture);
  SetVisible(ui, kTabLocal, true);
  SetVisible(ui, kTabGlobal, false);
  SetVisible(ui, kBadConnect, false);
  SetVisible(ui, kTryConnect, false);
  SetSubmitControls(true, false);
  RecreateEffectList(kEffectList);
  FillHighScores(mode, true);
  // Shown after the fill, so the window opens with the table already in the grid.
  if (ui) ui->ShowModal(kWindow);
}

void TGame::HighScoresFromTitle() { OpenHighScores(0); }

void TGame::HighScoresViewGlobal() {
  IGameInterface* ui = UiOf(Services);
  SetVisible(ui, kTabLocal, false);
  SetVisible(ui, kBadConnect, false);
  SetVisible(ui, kTabGlobal, true);
  SetSubmitControls(false, true);
  // Switching to the world tab always starts with the first period, Day.
  if (ui) ui->SetProperty(kPeriodButtons[0], "Checked", "True");
  // Runs after the tab switch above, because FillHighScores reads tab visibility to decide whether
  // to fetch.
  if (FillHighScores(HighScoreMode, true)) {
    SetPlaceControls();
  } else {
    ShowBadConnect();
  }
}

void TGame::HighScoresViewLocal() {
  IGameInterface* ui = UiOf(Services);
  DropWorldTables(OnlineOf(Services));
  SetVisible(ui, kTabGlobal, false);
  SetVisible(ui, kBadConnect, false);
  SetVisible(ui, kTabLocal, true);
  SetSubmitControls(true, false);
  FillHighScores(HighScoreMode, true);
}

// Another mode or another period: on the world tab a failed fetch shows the notice, a
// good one hides it again.
void TGame::HighScoresPeriod() {
  IGameInterface* ui = UiOf(Services);
  const bool global = IsVisible(ui, kTabGlobal);
  const bool fetched = FillHighScores(HighScoreMode, true);
  // On the local tab the notice and the place widgets are left untouched.
  if (!global) return;
  if (fetched) {
    SetVisible(ui, kBadConnect, false);
    SetPlaceControls();
  } else {
    ShowBadConnect();
  }
}

void TGame::HighScoresClear() {
  IGameInterface* ui = UiOf(Services);
  // The confirmation window is closed only when it is on top.
  if (ui && ui->TopWindow() == "WClearHighScores") ui->HideModal("WClearHighScores");
  // Mode 0 goes through ChangeHighScoreState, which also reloads the file; other modes just reload
  // it.
  if (HighScoreMode == 0)
    ChangeHighScoreState();
  else
    scores::LoadHighScore(HighScorePath(), HighScoreTable, &Log());
  // Only entries of the shown mode are removed; all others are written back.
  std::erase_if(HighScoreTable, [this](const scores::THighScore& e) { return e.Mode == HighScoreMode; });
  scores::SaveHighScore(HighScorePath(), HighScoreTable, &Log());
  if (ui) {
    ui->ClearGrid(kGrid);
    ui->SetProperty("WHighScores_BClear", "Enabled", "False");
  }
  // Refills the grid from the saved file or from the server, depending on the visible tab.
  HighScoresPeriod();
}

void TGame::HighScoresSubmitOpen(bool fromGlobal) {
  IGameInterface* ui = UiOf(Services);
  scores::TOnlineScoreEx* online = OnlineOf(Services);
  // Sending from the world tab drops the cached Day answer of the shown mode.
  if (fromGlobal && online) online->DropResponse(HighScoreMode, 0);
  if (!ui) return;
  ui->ShowModal("WPlayerComments");
  ui->SetProperty("WPlayerComments_EYourName", "Caption", PlayerName);
  ui->SetProperty("WPlayerComments_Memo5", "Caption", "");
}

void TGame::HighScoresSubmitSend() {
  IGameInterface* ui = UiOf(Services);
  if (!ui) return;
  // Name and comment are reduced to one line before they are stored and sent.
  SubmitName = scores::OneLine(ui->GetProperty("WPlayerComments_EYourName", "Caption"));
  SubmitComment = scores::OneLine(ui->GetProperty("WPlayerComments_Memo5", "Caption"));
  if (ui->TopWindow() == "WPlayerComments") ui->HideModal("WPlayerComments");
  // A submission always works on the Day period.
  ui->SetProperty(kPeriodButtons[0], "Checked", "True");
  SetVisible(ui, kBadConnect, false);
  const bool ok = LoadGlobalHighScores(true, true);
  // Also covers the early failures that return before LoadGlobalHighScores clears the table.
  if (!ok) HighScoreTable.clear();
  SetVisible(ui, kTabLocal, false);
  SetVisible(ui, kTabGlobal, true);
  // No reload: FillHighScores adds the own row to the table the exchange just produced and builds
  // the grid from it.
  FillHighScores(HighScoreMode, false);
  if (ok) {
    // After a successful send, the send controls on the world tab stay hidden.
    for (const char* w : kSubmitGlobal) SetVisible(ui, w, false);
    SetPlaceControls();
  } else {
    SetSubmitControls(false, true);
    ShowBadConnect();
  }
}

void TGame::HighScoresFindMe() {
  IGameInterface* ui = UiOf(Services);
  kav::TKavSurfaceEngine* s = Surf();
  // Nothing to find when no row showed the player's place.
  if (!ui || !s || HighScoreOwnRow < 0) return;
  if (s->GetEffectListIndex(kEffectList) < 0) s->AddEffectList(kEffectList);
  // A highlight that is already running is not restarted.
  if (s->GetEffectFromList(kRowEffect, kEffectList)) return;
  const TGameRect grid = ui->WidgetRect(kGrid);
  // At least 1, so the division below can never be by zero.
  const std::int32_t rowHeight = std::max(1, std::atoi(ui->GetProperty(kGrid, "RowsHeight").c_str()));
  const std::int32_t visible = std::max(1, (grid.Bottom - grid.Top) / rowHeight);
  // Scrolls the own row to the top unless that would pass the end; e.g. 20 rows, 10 visible and
  // own row 15 give first row 10.
  const std::int32_t first = std::max(0, std::min(HighScoreRows - visible, HighScoreOwnRow));
  ui->SetProperty(kGrid, "Position", std::to_string(first));
  // The highlight is placed from the position the grid reports back, not the one requested.
  const std::int32_t position = std::atoi(ui->GetProperty(kGrid, "Position").c_str());
  const std::int64_t now = Services->Now ? Services->Now() : 0;
  // E.g. own row 15 at position 10 with rows 20 pixels high puts the effect 100 pixels below the
  // grid's top.
  s->AddEffectToList(kRowEffect, kEffectList, kRowEffect, static_cast<std::uint32_t>(now), grid.Left,
                     grid.Top + rowHeight * (HighScoreOwnRow - position));
}

// ---- [Results] ----------------------------------------------------------------------------

namespace {

scores::TCaps FirstCaps(const std::vector<std::int32_t>& caps) {
  scores::TCaps out{};
  // Copies at most as many caps as TCaps holds; any missing ones stay 0.
  for (std::size_t i = 0; i < out.size() && i < caps.size(); ++i) out[i] = caps[i];
  return out;
}

std::string NameOrPlayer(const std::string& name) {
  // An empty or all-blank name becomes Player.
  const bool blank = name.find_first_not_of(" \t\r\n") == std::string::npos;
  return blank ? std::string("Player") : scores::OneLine(name);
}

}  // namespace

void TGame::EnterGameResult() {
  IGameInterface* ui = UiOf(Services);
  // Without an interface the name is blank and so becomes Player.
  const std::string name = NameOrPlayer(ui ? ui->GetProperty("WGameComplete_EName", "Caption") : std::string());
  scores::LoadHighScore(HighScorePath(), HighScoreTable, &Log());
  // The won story game is entered in mode 0, with the running total TotalCoins as its score.
  scores::AddHighScore(name, "", 0, HighScoreTable, PlayerId, FirstCaps(Caps), 0, TotalCoins);
  scores::SaveHighScore(HighScorePath(), HighScoreTable, &Log());
  WinGame = 1;
  ShowInHighScores = 0;
  // The flags above are set first so that the saved player carries them.
  if (Services && Services->Player) Services->Player->Save(*this);
  if (Services && Services->BackToTitle) Services->BackToTitle();
  // Back on the title, the table opens on mode 0 showing the new result.
  OpenHighScores(0);
}

void TGame::EnterUltimateResult(std::int32_t mode, const std::string& name, std::int32_t score) {
  scores::LoadHighScore(HighScorePath(), HighScoreTable, &Log());
  scores::AddHighScore(NameOrPlayer(name), "", 0, HighScoreTable, PlayerId, FirstCaps(Caps), mode, score);
  scores::SaveHighScore(HighScorePath(), HighScoreTable, &Log());
  if (Services && Services->BackToTitle) Services->BackToTitle();
  // The table opens on the mode just played.
  OpenHighScores(mode);
}

// ---- [Registration] -----------------------------------------------------------------------

void RegisterHighScoreWindows(TGameServices& services, TGame& game) {
  services.Widget("WTitle_BHighScores_MouseUp", [&game] { game.HighScoresFromTitle(); });
  services.Widget("WHighScores_BLeft_MouseUp", [&game] {
    // Left and right step through modes 0 to 7 and wrap around; e.g. left from 0 goes to 7, and
    // the grid then refills for the new mode.
    game.HighScoreMode = game.HighScoreMode - 1 < 0 ? 7 : game.HighScoreMode - 1;
    game.HighScoresPeriod();
  });
  services.Widget("WHighScores_BRight_MouseUp", [&game] {
    game.HighScoreMode = game.HighScoreMode + 1 > 7 ? 0 : game.HighScoreMode + 1;
    game.HighScoresPeriod();
  });
  services.Widget("WHighScores_BClear_MouseUp", [&services] {
    if (services.Ui) services.Ui->ShowModal("WClearHighScores");
  });
  services.Widget("WClearHighScores_BOk_MouseUp", [&game] { game.HighScoresClear(); });
  services.Widget("WHighScores_BOk_MouseUp", [&services] {
    // Closing drops the cached world answers.
    if (services.Scores) DropWorldTables(services.Scores->Online());
    if (services.Ui && services.Ui->TopWindow() == kWindow) services.Ui->HideModal(kWindow);
  });
  services.Widget("WHighScores_TFLocal_BViewGlobal_MouseUp", [&game] { game.HighScoresViewGlobal(); });
  services.Widget("WHighScores_TFGlobal_BViewLocal_MouseUp", [&game] { game.HighScoresViewLocal(); });
  services.Widget("WHighScores_TFBadConnect_BViewLocal_MouseUp", [&game] { game.HighScoresViewLocal(); });
  // Every period button refills through HighScoresPeriod, which reads the checked button itself.
  for (const char* button : kPeriodButtons)
    services.Widget(std::string(button) + "_MouseUp", [&game] { game.HighScoresPeriod(); });
  services.Widget("WHighScores_TFLocal_BSubmit_MouseUp", [&game] { game.HighScoresSubmitOpen(false); });
  services.Widget("WHighScores_TFGlobal_BSubmit_MouseUp", [&game] { game.HighScoresSubmitOpen(true); });
  services.Widget("WPlayerComments_BOk_MouseUp", [&game] { game.HighScoresSubmitSend(); });
  services.Widget("WHighScores_TFGlobal_BFindMe_MouseUp", [&game] { game.HighScoresFindMe(); });
  services.Widget("WGameComplete_BOK_MouseUp", [&game] { game.EnterGameResult(); });
}
