// The surface engine's effect store: loaded effects (a running instance and a master
// copy per "ef*.xml" file), their pictures, and named lists of effect instances.
//
// Every message is "TKavSurfaceEngine." + operation + "(" + the text arguments
// separated by "," + an ending; ".." and "..." in an ending stand for the arguments
// that are not text (times, positions, the archive).
#include <algorithm>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/FileFolder.h"
#include "engine/render/KavEffectStore.h"
#include "platform/Paths.h"

namespace kav {

namespace {

// Prefix of every message from this file, both through Text and in the messages that are built by
// hand.
const std::string kClass = "TKavSurfaceEngine.";

// Builds everything up to the arguments, with no closing bracket, so each caller appends its own
// ending. For example, Text("UpdateEffect", {"ef1"}) gives "TKavSurfaceEngine.UpdateEffect(ef1",
// and the caller adds ",..) - Effect does not exists!".
std::string Text(const std::string& operation, std::initializer_list<std::string> args) {
  std::string out = kClass + operation + "(";
  bool first = true;
  for (const std::string& a : args) {
    if (!first) out += ",";
    out += a;
    first = false;
  }
  return out;
}

// The file a system's resource names: a picture slot "%Key;Default.png" names its
// default, anything else names itself.
std::string PictureFileOf(const std::string& resource) {
  // A resource with no '%' is a plain file name. "spark.png" returns "spark.png".
  if (resource.find('%') == std::string::npos) return resource;
  // The last ';' is used, so "%Fire;fire.png" gives "fire.png". A slot with no ';' at all, such as
  // "%Fire", gives an empty name, and callers skip it.
  const std::size_t semicolon = resource.rfind(';');
  return semicolon == std::string::npos ? std::string() : resource.substr(semicolon + 1);
}

// The effect's 2-D piecewise function of that name; nullptr when it has none.
TKavPiecewiseFunc* PathFunction(const TKavParticleEffect& effect, const std::string& name) {
  // The function must exist, be a TKavPiecewiseFunc and have Dim 2. A function of that name with
  // another type or dimension also gives nullptr.
  const int i = effect.IndexOfFunc(name);
  auto* path = i < 0 ? nullptr : dynamic_cast<TKavPiecewiseFunc*>(effect.GetFunc(i));
  return path != nullptr && path->Dim == 2 ? path : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Picture slots

std::string ResolvePictureSlot(const std::string& r, const std::string& key, const std::string& value) {
  // An empty key, or a key that appears nowhere in the master text, means no change. The key is
  // matched anywhere in the text here, and exactly between '%' and ';' below.
  if (key.empty() || r.find(key) == std::string::npos) return {};
  std::string s = r;
  // By default the text after the first ';' is kept, which is the slot's default file.
  if (const std::size_t semicolon = r.find(';'); semicolon != std::string::npos) s = r.substr(semicolon + 1);
  const std::size_t percent = r.find('%');
  if (percent != std::string::npos) {
    const std::size_t end = r.find(';', percent + 1);
    // Only an exact key between '%' and the next ';' selects value. For "%Fire;fire.png" with key
    // "Fire" and value "blue.png", s becomes "blue.png". With key "ire", s stays "fire.png", so
    // the default is restored.
    if (end != std::string::npos && r.compare(percent + 1, end - percent - 1, key) == 0) s = value;
  }
  if (s.empty()) return {};
  const std::size_t semicolon = s.find(';');
  // A value that itself contains ';' is cut after it as well, so "x;b.png" yields "b.png".
  return semicolon == std::string::npos ? s : s.substr(semicolon + 1);
}

// Systems are paired by position. Nothing happens unless the instance and its master have the
// same, non-zero, number of systems. Resolving always starts from the master's text, so a slot can
// be set again with another value after an earlier one.
void ResolvePictureSlots(TKavParticleEffect& instance, const TKavParticleEffect& master, const std::string& key,
                         const std::string& value) {
  const int n = instance.SystemCount();
  if (n < 1 || n != master.SystemCount()) return;
  for (int i = 0; i < n; ++i) {
    const std::string resolved = ResolvePictureSlot(master.GetSystem(i)->Resource(), key, value);
    // An empty result leaves that system's current resource as it is.
    if (!resolved.empty()) instance.GetSystem(i)->SetResource(resolved);
  }
}

// Compacts Items and Names in one pass. Survivors keep their order and are re-added to Index at
// their new positions. remove must have an entry for every item. Example: with items A,B,C and B
// marked, C moves to 1 and Index gets C→1.
void TKavSurfaceEngine::TEffectList::RemoveWhere(const std::vector<bool>& remove) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < Items.size(); ++i) {
    if (remove[i]) {
      Index.Delete(Names[i]);
      continue;
    }
    if (out != i) {
      Items[out] = std::move(Items[i]);
      Names[out] = std::move(Names[i]);
    }
    Index.Add(Names[out], static_cast<int>(out));
    ++out;
  }
  Items.resize(out);
  Names.resize(out);
}

// ---------------------------------------------------------------------------------
// Loaded effects

bool TKavSurfaceEngine::LoadEffect(const std::string& effectName, const std::string& text,
                                   const std::string& ending, const std::function<void(TKavParticleEffect&)>& load) {
  // Names are unique across loaded effects; a second load of the same name is refused before any
  // file is read.
  if (GetEffectIndex(effectName) >= 0) {
    LogEngine().AddError(text + ") - Effect with such name already exists!");
    return false;
  }
  // The file is loaded into the instance that will run. The master is then made as a copy of it,
  // and every later fresh instance comes from that master.
  auto running = std::make_unique<TKavParticleEffect>();
  running->Start(0);
  try {
    load(*running);
  } catch (const std::exception& e) {
    LogEngine().AddError(text + ") - Error loading file! " + e.what());
    return false;
  }
  auto slot = std::make_unique<TEffectSlot>();
  slot->Name = effectName;
  slot->Master = std::make_unique<TKavParticleEffect>();
  slot->Master->Start(0);
  slot->Master->Assign(running.get());
  // The running instance points at the master owned by the same slot. Instances added to lists use
  // this master as their template.
  running->Master = slot->Master.get();
  slot->Running = std::move(running);
  effects_.push_back(std::move(slot));
  // effectIndex_ maps the name to the slot's position in effects_. Slots are only appended in this
  // file, so the positions stay valid.
  effectIndex_.Add(effectName, static_cast<int>(effects_.size()) - 1);
  LogEngine().AddHint(text + ending);
  return true;
}

bool TKavSurfaceEngine::LoadEffectFromFile(const std::string& effectName, const std::string& path) {
  const std::string text = Text("LoadEffectFromFile", {effectName, path});
  // Existence is checked on the path as given; only the loader sees the resolved form.
  if (!platform::FileExists(path)) {
    LogEngine().AddError(text + ") - File does not exists!");
    return false;
  }
  const std::string resolved = platform::ResolvePath(path);
  return LoadEffect(effectName, text, ") - Done", [&](TKavParticleEffect& e) { e.LoadFromFile(resolved); });
}

bool TKavSurfaceEngine::LoadEffectFromFileFolder(const std::string& effectName, const std::string& fileName,
                                                 TFileFolder& archive) {
  const std::string text = Text("LoadEffectFromFileFolder", {effectName, fileName});
  // The archive is asked for the file's index first, and the stream is fetched only when the file
  // is listed.
  TKavMemoryStream* stream = archive.GetFileIndex(fileName) < 0 ? nullptr : archive.GetFileStream(fileName);
  if (stream == nullptr) {
    LogEngine().AddError(text + ") - File do not exists in folder!");
    return false;
  }
  return LoadEffect(effectName, text, ",..) - Done", [&](TKavParticleEffect& e) { e.LoadFromStream(stream); });
}

void TKavSurfaceEngine::LoadEffectsFromFiles(const std::string& list, const std::string& folder) {
  std::string base = folder;
  // A separator is added only when the folder is not empty and does not already end in one. For
  // example, "fx" and "ef1.xml" give "fx/ef1.xml". A failing name is logged by LoadEffectFromFile
  // and the rest still load.
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  for (const std::string& name : NonBlankLines(list)) LoadEffectFromFile(name, base + name);
}

void TKavSurfaceEngine::LoadEffectsFromFileFolder(const std::string& list, TFileFolder& archive) {
  // Each line serves as both the effect name and the file name inside the archive.
  for (const std::string& name : NonBlankLines(list)) LoadEffectFromFileFolder(name, name, archive);
}

void TKavSurfaceEngine::LoadEffectPictures(const std::string& effectName, const std::string& operation,
                                           const std::string& args,
                                           const std::function<bool(const std::string& picture)>& load) {
  // Works on the running instance's systems, so resources replaced through SetResourceForEffect
  // decide which files are loaded.
  TKavParticleEffect* effect = GetEffect(effectName);
  if (effect == nullptr) {
    LogEngine().AddWarning(kClass + operation + "(" + effectName + args + ") - Effect does not exists!");
    return;
  }
  for (int i = 0; i < effect->SystemCount(); ++i) {
    const TKavParticleSystem& system = *effect->GetSystem(i);
    const std::string picture = PictureFileOf(system.Resource());
    // A slot without a default, or a picture already loaded as a surface, is skipped. A picture
    // used by several systems is loaded once.
    if (picture.empty() || GetSurfaceIndex(picture) >= 0) continue;
    // A shader is made only for a picture that load reports as loaded, and only for systems with
    // OutputMode 2.
    if (load(picture) && system.OutputMode == 2) CreateShaderOfSurface(picture);
  }
}

void TKavSurfaceEngine::CreateSurfacesForEffectFromFiles(const std::string& effectName, const std::string& folder) {
  std::string base = folder;
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  const std::string text = Text("CreateSurfacesForEffectFromFiles", {effectName, folder});
  LoadEffectPictures(effectName, "CreateSurfacesForEffectFromFiles", "," + folder, [&](const std::string& picture) {
    // A name without a '.' is refused silently, with no log entry.
    if (picture.find('.') == std::string::npos) return false;
    const std::string path = base + picture;
    if (!platform::FileExists(path)) {
      LogEngine().AddError(text + ") - File \"" + path + "\" does not exists!");
      return false;
    }
    // The extension test ignores case, so "A.PNG" counts as PNG. Only ".jpg" is taken as JPEG;
    // ".jpeg" gets the warning below.
    const std::string lower = LowerCaseAscii(picture);
    if (lower.ends_with(".png")) return CreateSurfaceByPNGFromFile(picture, path);
    if (lower.ends_with(".jpg")) return CreateSurfaceByJPGFromFile(picture, path);
    LogEngine().AddWarning(text + ") - File \"" + path + "\" is neither a PNG nor a JPEG picture!");
    return false;
  });
}

void TKavSurfaceEngine::CreateSurfacesForEffectFromFileFolder(const std::string& effectName, TFileFolder& archive) {
  LoadEffectPictures(effectName, "CreateSurfacesForEffectFromFileFolder", ",..",
                     [&](const std::string& picture) { return CreateSurfaceFromFileFolder(picture, picture, archive); });
}

void TKavSurfaceEngine::CreateSurfacesForAllEffectsFromFiles(const std::string& folder) {
  // Runs the per-effect loader over every loaded effect, in load order, from the same folder.
  for (std::size_t i = 0; i < effects_.size(); ++i) CreateSurfacesForEffectFromFiles(effects_[i]->Name, folder);
}

int TKavSurfaceEngine::GetEffectIndex(const std::string& effectName) const {
  return effectIndex_.ValueOf(effectName, -1);
}

TKavParticleEffect* TKavSurfaceEngine::GetEffect(const std::string& effectName) const {
  const int i = GetEffectIndex(effectName);
  // Returns the running instance, not the master. The pointer belongs to the slot.
  return i < 0 ? nullptr : effects_[static_cast<std::size_t>(i)]->Running.get();
}

bool TKavSurfaceEngine::IsEffectFinished(const std::string& effectName) const {
  const TKavParticleEffect* e = GetEffect(effectName);
  // An unknown name counts as not finished.
  return e != nullptr && e->Finished;
}

void TKavSurfaceEngine::UpdateEffect(const std::string& effectName, std::uint32_t time) {
  TKavParticleEffect* e = GetEffect(effectName);
  if (e == nullptr) {
    LogEngine().AddWarning(Text("UpdateEffect", {effectName}) + ",..) - Effect does not exists!");
    return;
  }
  e->Update(time);
}

void TKavSurfaceEngine::ReStartEffect(const std::string& effectName, std::uint32_t time) {
  const int i = GetEffectIndex(effectName);
  if (i < 0) {
    LogEngine().AddWarning(Text("ReStartEffect", {effectName}) + ",..) - Effect does not exists!");
    return;
  }
  // The old running instance is replaced by a new copy of the master. It is destroyed when Running
  // is reassigned, so a pointer taken earlier from GetEffect must not be used after this.
  TEffectSlot& slot = *effects_[static_cast<std::size_t>(i)];
  auto fresh = std::make_unique<TKavParticleEffect>();
  fresh->Assign(slot.Master.get());
  fresh->Start(time);
  // Start, then Reset, then Update brings the copy to time with its particles made from the
  // master's state.
  fresh->Reset();
  fresh->Update(time);
  fresh->Master = slot.Master.get();
  slot.Running = std::move(fresh);
}

void TKavSurfaceEngine::DrawEffect(const std::string& effectName, const std::string& destination, int x, int y) {
  const TKavParticleEffect* e = GetEffect(effectName);
  if (e == nullptr) {
    LogEngine().AddWarning(Text("DrawEffect", {effectName, destination}) + ",...) - Effect does not exists!");
    return;
  }
  DrawParticleEffect(*e, destination, x, y);
}

void TKavSurfaceEngine::SetResourceForEffect(const std::string& effectName, const std::string& key,
                                             const std::string& value) {
  const int i = GetEffectIndex(effectName);
  if (i < 0) {
    LogEngine().AddWarning(Text("SetResourceForEffect", {effectName, key, value}) + ") - Effect does not exists!");
    return;
  }
  TEffectSlot& slot = *effects_[static_cast<std::size_t>(i)];
  // Only the running instance changes; the master keeps the slot text for later calls.
  ResolvePictureSlots(*slot.Running, *slot.Master, key, value);
}

// The particles take their paths when they are made, so the path goes into a fresh
// copy before its particles are (an effect's Reset adds particles to those alive).
bool TKavSurfaceEngine::SetEffectPath(const std::string& effectName, const std::string& function,
                                      const std::string& script) {
  // The script is part of the message text, so a long script makes a long log line.
  const std::string text = Text("SetEffectPath", {effectName, function, script});
  const int i = GetEffectIndex(effectName);
  if (i < 0) {
    LogEngine().AddWarning(text + ") - Effect does not exists!");
    return false;
  }
  TEffectSlot& slot = *effects_[static_cast<std::size_t>(i)];
  auto fresh = std::make_unique<TKavParticleEffect>();
  fresh->Assign(slot.Master.get());
  TKavPiecewiseFunc* path = PathFunction(*fresh, function);
  // A missing or non-2-D function returns false without a log entry, and the running instance
  // stays.
  if (path == nullptr) return false;
  path->ClearPath();
  path->ApplyScript(script);
  // A script that yields no pieces leaves the slot untouched, because the new copy is simply
  // dropped.
  if (path->Pieces().empty()) {
    LogEngine().AddWarning(text + ") - Script makes no path!");
    return false;
  }
  const TKavParticleEffect& old = *slot.Running;
  // The new instance takes the old one's start time and is brought to the old current time, so the
  // effect resumes at the same moment with new particles on the new path.
  fresh->Start(old.StartTime());
  fresh->Reset();
  fresh->Update(old.CurrentTime());
  fresh->Master = slot.Master.get();
  fresh->OffsetX = old.OffsetX;
  fresh->OffsetY = old.OffsetY;
  // Resources are carried over pairwise up to the smaller system count, so picture slots already
  // resolved survive the swap.
  for (int s = 0; s < fresh->SystemCount() && s < old.SystemCount(); ++s)
    fresh->GetSystem(s)->SetResource(old.GetSystem(s)->Resource());
  slot.Running = std::move(fresh);
  return true;
}

// ---------------------------------------------------------------------------------
// Effect lists

TKavSurfaceEngine::TEffectList* TKavSurfaceEngine::FindList(const std::string& listName) const {
  const int i = GetEffectListIndex(listName);
  // Returns nullptr for an unknown name; callers log their own message.
  return i < 0 ? nullptr : lists_[static_cast<std::size_t>(i)].get();
}

int TKavSurfaceEngine::GetEffectListIndex(const std::string& listName) const {
  return listIndex_.ValueOf(listName, -1);
}

int TKavSurfaceEngine::EffectListSize(const std::string& listName) const {
  const TEffectList* list = FindList(listName);
  // An unknown list reports size 0, the same as an empty list.
  return list == nullptr ? 0 : static_cast<int>(list->Items.size());
}

void TKavSurfaceEngine::AddEffectList(const std::string& listName) {
  if (GetEffectListIndex(listName) >= 0) {
    LogEngine().AddWarning(kClass + "AddEffectList (" + listName + ") - List alredy exist");
    return;
  }
  auto list = std::make_unique<TEffectList>();
  list->Name = listName;
  lists_.push_back(std::move(list));
  listIndex_.Add(listName, static_cast<int>(lists_.size()) - 1);
  LogEngine().AddHint(kClass + "AddEffectList(" + listName + ") - Done");
}

void TKavSurfaceEngine::DeleteEffectList(const std::string& listName) {
  const int i = GetEffectListIndex(listName);
  if (i < 0) {
    LogEngine().AddWarning(Text("DeleteEffectList", {listName}) + ") - Effect List does not exists!");
    return;
  }
  // The last list moves into the freed place.
  listIndex_.Delete(listName);
  // Delete-by-swap: lists keep no order. Example: with lists A,B,C, deleting A moves C to position
  // 0 and re-indexes it, leaving C,B.
  const auto last = static_cast<int>(lists_.size()) - 1;
  if (i != last) {
    lists_[static_cast<std::size_t>(i)] = std::move(lists_.back());
    listIndex_.Add(lists_[static_cast<std::size_t>(i)]->Name, i);
  }
  lists_.pop_back();
  LogEngine().AddHint(Text("DeleteEffectList", {listName}) + ") - Done");
}

void TKavSurfaceEngine::AddEffectToList(const std::string& effectName, const std::string& listName,
                                        const std::string& templateName, std::uint32_t startTime, int x, int y) {
  // Ignores whether a path was taken; with no function there is none to take.
  AddEffectInstance(effectName, listName, templateName, startTime, x, y, {}, {});
}

// The particles take their path when they are born, so the path goes into the fresh
// copy before its first particles are made.
bool TKavSurfaceEngine::AddEffectToListWithPath(const std::string& effectName, const std::string& listName,
                                                const std::string& templateName, std::uint32_t startTime, int x, int y,
                                                const std::string& function, const std::string& script) {
  // Returns false on any refusal, or when function was named but its path could not be set. The
  // instance is still added in the second case.
  return AddEffectInstance(effectName, listName, templateName, startTime, x, y, function, script);
}

bool TKavSurfaceEngine::AddEffectInstance(const std::string& effectName, const std::string& listName,
                                          const std::string& templateName, std::uint32_t startTime, int x, int y,
                                          const std::string& function, const std::string& script) {
  // Both the plain and the path variants log under the "AddEffectToList" name.
  const std::string text = Text("AddEffectToList", {effectName, listName, templateName});
  TEffectList* list = FindList(listName);
  // The comma expression logs first and then returns false.
  if (list == nullptr) return LogEngine().AddWarning(text + ",...) - Effect List does not exists!"), false;
  if (list->Find(effectName) >= 0)
    return LogEngine().AddWarning(text + ",...) - Effect with such name already exists!"), false;
  const int t = GetEffectIndex(templateName);
  if (t < 0) return LogEngine().AddWarning(text + ",...) - Effect Template does not exists!"), false;
  TKavParticleEffect* master = effects_[static_cast<std::size_t>(t)]->Master.get();
  auto e = std::make_unique<TKavParticleEffect>();
  e->Start(startTime);
  // The instance is made from the template's master, so it starts from the file's state whatever
  // the template's running instance has done.
  e->Assign(master);
  e->Master = master;
  bool pathTaken = true;
  if (!function.empty()) {
    TKavPiecewiseFunc* path = PathFunction(*e, function);
    if (path != nullptr) {
      path->ClearPath();
      path->ApplyScript(script);
    }
    // With no matching 2-D function, or a script that yields no pieces, the attempt counts as
    // failed.
    pathTaken = path != nullptr && !path->Pieces().empty();
    if (!pathTaken) {
      LogEngine().AddWarning(text + "," + function + ") - no path " + function +
                             " or the script makes none; the file's path stays");
      // Copying the master again discards a path that ClearPath may already have emptied, so the
      // file's path is used.
      e->Assign(master);
      e->Master = master;
    }
  }
  // Start is called again after the copy, and the particles are made only by Reset. So a path set
  // above is in place before the first particles exist.
  e->Start(startTime);
  e->OffsetX = static_cast<float>(x);
  e->OffsetY = static_cast<float>(y);
  e->Reset();
  e->Update(startTime);
  list->Items.push_back(std::move(e));
  list->Names.push_back(effectName);
  // Names, Items and Index are appended together and must stay parallel.
  list->Index.Add(effectName, static_cast<int>(list->Items.size()) - 1);
  return pathTaken;
}

void TKavSurfaceEngine::DeleteEffectFromList(const std::string& effectName, const std::string& listName) {
  const std::string text = Text("DeleteEffectFromList", {effectName, listName});
  TEffectList* list = FindList(listName);
  if (list == nullptr) return LogEngine().AddWarning(text + ") - Effect List does not exists!");
  const int i = list->Find(effectName);
  if (i < 0) return LogEngine().AddWarning(text + ") - Effect does not exists in Effect List!");
  // A one-entry mask keeps the other instances in their order through RemoveWhere.
  std::vector<bool> remove(list->Items.size(), false);
  remove[static_cast<std::size_t>(i)] = true;
  list->RemoveWhere(remove);
}

void TKavSurfaceEngine::SetPositionForEffectFromList(const std::string& effectName, const std::string& listName,
                                                     int x, int y) {
  const std::string text = Text("SetPositionForEffectFromList", {effectName, listName});
  TEffectList* list = FindList(listName);
  if (list == nullptr) return LogEngine().AddWarning(text + ",...) - Effect List does not exists!");
  const int i = list->Find(effectName);
  if (i < 0) return LogEngine().AddWarning(text + ",...) - Effect does not exists in Effect List!");
  TKavParticleEffect& e = *list->Items[static_cast<std::size_t>(i)];
  // Only the offsets change; live particles are not moved or made again.
  e.OffsetX = static_cast<float>(x);
  e.OffsetY = static_cast<float>(y);
}

void TKavSurfaceEngine::SetResourceForEffectFromList(const std::string& effectName, const std::string& listName,
                                                     const std::string& key, const std::string& value) {
  const std::string text = Text("SetResourceForEffectFromList", {effectName, listName, key, value});
  TEffectList* list = FindList(listName);
  if (list == nullptr) return LogEngine().AddWarning(text + ") - Effect List does not exists!");
  const int i = list->Find(effectName);
  if (i < 0) return LogEngine().AddWarning(text + ") - Effect does not exists in Effect List!");
  TKavParticleEffect& e = *list->Items[static_cast<std::size_t>(i)];
  // The slot is resolved against the template master, as for loaded effects. An instance without a
  // master is left as it is.
  if (e.Master != nullptr) ResolvePictureSlots(e, *e.Master, key, value);
}

TKavParticleEffect* TKavSurfaceEngine::GetEffectFromList(const std::string& effectName,
                                                         const std::string& listName) const {
  const TEffectList* list = FindList(listName);
  if (list == nullptr) return nullptr;
  const int i = list->Find(effectName);
  // The pointer is owned by the list. It dies when the instance is deleted or removed as finished
  // by UpdateEffectList.
  return i < 0 ? nullptr : list->Items[static_cast<std::size_t>(i)].get();
}

void TKavSurfaceEngine::UpdateEffectList(const std::string& listName, std::uint32_t time) {
  TEffectList* list = FindList(listName);
  if (list == nullptr) {
    LogEngine().AddWarning(Text("UpdateEffectList", {listName}) + ",..) - Effect List does not exists!");
    return;
  }
  if (list->Items.empty()) return;
  bool anyFinished = false;
  for (auto& e : list->Items) {
    // Only instances whose start time is strictly before time are updated. With time 100, an
    // instance starting at 100 waits for a later call.
    if (e->StartTime() < time) e->Update(time);
    // An instance that has not started yet still counts when it is already finished.
    anyFinished = anyFinished || e->Finished;
  }
  if (!anyFinished) return;
  std::vector<bool> remove(list->Items.size());
  // All finished instances are removed in one compacting pass; the rest keep their order.
  for (std::size_t i = 0; i < list->Items.size(); ++i) remove[i] = list->Items[i]->Finished;
  list->RemoveWhere(remove);
}

void TKavSurfaceEngine::ShiftEffectList(const std::string& listName, std::int64_t d) {
  TEffectList* list = FindList(listName);
  if (list == nullptr) {
    LogEngine().AddWarning(Text("ShiftEffectList", {listName}) + ",..) - Effect List does not exists!");
    return;
  }
  constexpr std::int64_t kLimit = 4294967295;
  // d must lie within ±(2^32−1).
  if (d < -kLimit || d > kLimit) {
    LogEngine().AddWarning(Text("ShiftEffectList", {listName}) + ",..) - Shift is out of range!");
    return;
  }
  // Adding d modulo 2^32: a negative d moves back by the same arithmetic.
  const auto shift = static_cast<std::uint32_t>(d);
  // Example: d = −10 becomes 4294967286 before it is passed to each instance.
  for (auto& e : list->Items) e->ShiftTime(shift);
}

void TKavSurfaceEngine::DrawEffectList(const std::string& listName, const std::string& destination,
                                       std::uint32_t time, int x, int y) {
  const std::string text = Text("DrawEffectList", {listName, destination});
  const TEffectList* list = FindList(listName);
  if (list == nullptr) return LogEngine().AddWarning(text + ",...) - Effect List does not exists!");
  // Nothing is drawn when the destination surface is unknown.
  if (GetSurfaceIndex(destination) < 0) return LogEngine().AddWarning(text + ",...) - Surface does not exists!");
  // The same strict start-time test as in UpdateEffectList applies. Instances are drawn in list
  // order at x,y, which are passed alongside the offsets each instance holds.
  for (const auto& e : list->Items)
    if (e->StartTime() < time) DrawParticleEffect(*e, destination, x, y);
}

}  // namespace kav
