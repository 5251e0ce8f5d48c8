#pragma once
// What the catalogue readers share (private to game/): the entry being read, for log
// lines that name it, content names checked to be bare, pictures loaded with sizes.
#include <string>
#include <string_view>
#include <vector>

#include "game/TGame.h"

namespace kav {
class TKavLogEngine;
}

// The services' log, or the global one when there are none.
kav::TKavLogEngine& CatalogueLog(const TGameServices* services);

struct TGame::TCatalogueEntry {
  std::string Head;   // "TGame.LoadCups (Cups.xml)"
  std::string Where;  // "TGame.LoadCups (Cups.xml) entry 3" (entries count from 1)
  const TGameServices* Services = nullptr;

  void Warn(const std::string& text) const;
  // The attribute as a file or picture name: a name that is not bare (a folder part,
  // "..") is refused with a warning and read as absent.
  std::string Name(const kav::TKavXMLTag& tag, std::string_view attribute) const;
  std::string CheckName(const std::string& name) const;
  // Loads the picture (nothing for an empty name); its size, (0,0) when absent.
  TGamePoint Picture(const std::string& name) const;
  // Makes `name` as a copy of `source` at `zoom` unless it exists; its size.
  TGamePoint ZoomedCopy(const std::string& source, const std::string& name, double zoom) const;
};
