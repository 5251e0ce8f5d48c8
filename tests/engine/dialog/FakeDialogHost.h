#pragma once
// A scene host for tests: scene files from a map of name -> text, pictures made as
// plain surfaces of a given size and colour (or through a loader the test supplies),
// and a record of every call the scene makes, in order.
//
//   TKavSurfaceEngine surfaces;
//   test::FakeDialogHost host(&surfaces);
//   host.Files["Scene.xml"] = "<Dialog>...</Dialog>";
//   host.Pictures["a.png"] = {100, 50, 200};
//   TDialog scene(surfaces, ui, &sound, host);
//   scene.LoadFromFile("Scene.xml");
//   ... host.Calls == {"ReadContentFile Scene.xml", "LoadPicture a.png", ...}
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/dialog/IDialogHost.h"
#include "engine/render/KavSurfaceEngine.h"

namespace kav::test {

class FakeDialogHost : public IDialogHost {
 public:
  struct TPicture {
    int Width = 1, Height = 1;
    std::uint8_t Fill = 255;  // every colour byte; the alpha is opaque
  };

  explicit FakeDialogHost(TKavSurfaceEngine* surfaces = nullptr) : surfaces_(surfaces) {}

  // ---- What the host has and answers
  std::map<std::string, std::string> Files;       // content files by bare name
  std::set<std::string> RefusedNames;             // read as Refused
  bool Archive = true;                            // FromArchive()
  std::map<std::string, TPicture> Pictures;       // what LoadPicture can make
  // When set, LoadPicture asks it instead of Pictures (a dry run with real content).
  std::function<bool(const std::string&)> PictureLoader;
  std::function<void(const std::string&)> MusicLoader;
  TDialogPrevState State = TDialogPrevState::Other;
  int Coins = 0;  // the player's total; AddCoins adds to it and returns it

  // ---- What the scene did
  // "ReadContentFile N", "LoadPicture N", "LoadMusic N", "SetAfterDialog",
  // "BlockClicks L", "ShowMrak", "AddCoins C", "LeftMouseDownInGame",
  // "RightMouseDownInGame", "PressWidgets B X Y" (B = Left, Right, Middle).
  std::vector<std::string> Calls;
  std::vector<std::string> MadePictures;  // surfaces LoadPicture created
  int AfterDialog = 0;                    // SetAfterDialog calls

  // How many calls start with `prefix`.
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(Calls.begin(), Calls.end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  // The calls that start with `prefix`.
  std::vector<std::string> CallsOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : Calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  TRead ReadContentFile(const std::string& name, std::string& bytes) override {
    Calls.push_back("ReadContentFile " + name);
    if (RefusedNames.count(name) != 0) return TRead::Refused;
    const auto found = Files.find(name);
    if (found == Files.end()) return TRead::Missing;
    bytes = found->second;
    return TRead::Ok;
  }
  bool FromArchive() const override { return Archive; }
  bool LoadPicture(const std::string& name) override {
    Calls.push_back("LoadPicture " + name);
    if (PictureLoader) return PictureLoader(name);
    if (surfaces_ == nullptr) return Pictures.count(name) != 0;
    if (surfaces_->GetSurfaceIndex(name) >= 0) return true;
    const auto found = Pictures.find(name);
    if (found == Pictures.end()) return false;
    const TPicture& p = found->second;
    if (!surfaces_->CreateSurface(name, p.Width, p.Height, name, true, 255)) return false;
    surfaces_->FillSurfaceByValue(name, p.Fill);
    MadePictures.push_back(name);
    return true;
  }
  void LoadMusic(const std::string& name) override {
    Calls.push_back("LoadMusic " + name);
    if (MusicLoader) MusicLoader(name);
  }
  void SetAfterDialog() override {
    Calls.push_back("SetAfterDialog");
    ++AfterDialog;
  }
  TDialogPrevState PrevState() const override { return State; }
  void BlockClicks(const std::string& label) override { Calls.push_back("BlockClicks " + label); }
  void ShowMrak() override { Calls.push_back("ShowMrak"); }
  int AddCoins(int coins) override {
    Calls.push_back("AddCoins " + std::to_string(coins));
    Coins += coins;
    return Coins;
  }
  void LeftMouseDownInGame() override { Calls.push_back("LeftMouseDownInGame"); }
  void RightMouseDownInGame() override { Calls.push_back("RightMouseDownInGame"); }
  void PressWidgets(TMouseButton button, TShiftState, int x, int y) override {
    const char* b = button == TMouseButton::mbLeft ? "Left" : button == TMouseButton::mbRight ? "Right" : "Middle";
    Calls.push_back(std::string("PressWidgets ") + b + " " + std::to_string(x) + " " + std::to_string(y));
  }

 private:
  TKavSurfaceEngine* surfaces_;
};

}  // namespace kav::test
