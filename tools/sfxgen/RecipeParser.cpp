/*
 * Builds Recipe and Instrument values from XML text read by kav::TKavParser. ParseRecipe takes
 * effect or music mode from the root element's name. ParseRoot then reads the root attributes and
 * ParseChild dispatches each child element. Last, CheckReferences looks up each instrument and
 * pattern name against the recipe's own instruments and the library. Attributes are applied
 * through a table from attribute name to setter lambda, so a name with no entry fails. Every error
 * is thrown as a RecipeError whose text starts with the element, often with the attribute, where
 * it arose.
 */
#include "tools/sfxgen/RecipeParser.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"

namespace sfxgen {

namespace {

using kav::TKavXMLTag;
using Setter = std::function<void(const std::string&)>;
using Bindings = std::map<std::string, Setter>;

// The location leads the message: Fail("Layer.Gain", "x") gives "Layer.Gain: x".
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw RecipeError(where + ": " + what); }

// Rejects text that does not parse and also infinities and NaN, so every double read this way is
// finite.
double Number(const std::string& where, const std::string& value) {
  const auto v = kav::ParseFloat(kav::Trim(value));
  if (!v || !std::isfinite(*v)) Fail(where, "\"" + value + "\" is no number");
  return *v;
}

int Integer(const std::string& where, const std::string& value) {
  const auto v = kav::ParseInt(kav::Trim(value));
  if (!v) Fail(where, "\"" + value + "\" is no integer");
  return *v;
}

// True and False match in any ASCII case, besides 1 and 0; anything else fails.
bool Boolean(const std::string& where, const std::string& value) {
  if (kav::SameTextAscii(value, "True") || value == "1") return true;
  if (kav::SameTextAscii(value, "False") || value == "0") return false;
  Fail(where, "\"" + value + "\" is neither True nor False");
}

// A frequency written as Hz or as a note name.
double Frequency(const std::string& where, const std::string& value) {
  // A leading letter means a note name such as A4, otherwise the text must be a number of Hz; a
  // bad note is rethrown with this attribute's location.
  const std::string v = kav::TrimCopy(value);
  if (!v.empty() && std::isalpha(static_cast<unsigned char>(v[0]))) {
    try {
      return NoteFrequency(v);
    } catch (const RecipeError& e) {
      Fail(where, e.what());
    }
  }
  return Number(where, v);
}

Wave WaveOf(const std::string& where, const std::string& value) {
  static const std::map<std::string, Wave> waves = {{"sine", Wave::Sine},   {"triangle", Wave::Triangle},
                                                    {"saw", Wave::Saw},     {"square", Wave::Square},
                                                    {"noise", Wave::Noise}, {"pluck", Wave::Pluck}};
  // Matched in any ASCII case, so "Saw" and "SAW" both select Wave::Saw.
  const auto it = waves.find(kav::LowerCaseAscii(value));
  if (it == waves.end()) Fail(where, "unknown wave \"" + value + "\"");
  return it->second;
}

FilterType FilterOf(const std::string& where, const std::string& value) {
  static const std::map<std::string, FilterType> filters = {{"none", FilterType::None},
                                                            {"lowpass", FilterType::LowPass},
                                                            {"highpass", FilterType::HighPass},
                                                            {"bandpass", FilterType::BandPass}};
  const auto it = filters.find(kav::LowerCaseAscii(value));
  if (it == filters.end()) Fail(where, "unknown filter \"" + value + "\"");
  return it->second;
}

// Runs each attribute's setter in document order; a single unknown name aborts the whole element.
void Apply(const TKavXMLTag& tag, const Bindings& bindings) {
  for (const auto& a : tag.Attributes) {
    const auto it = bindings.find(a.Name);
    if (it == bindings.end()) Fail(tag.Name, "unknown attribute " + a.Name);
    it->second(a.Value);
  }
}

// Binds a double field: `D(name, field)`.
#define D(name, field) {name, [&](const std::string& v) { field = Number(where + "." + name, v); }}
// Both macros capture the local `where` and the field by reference, so they only work inside a
// function that defines `where`; a failing Unison reports at "Layer.Unison".
#define I(name, field) {name, [&](const std::string& v) { field = Integer(where + "." + name, v); }}

// Starts from Layer's defaults, so absent attributes keep them; the range checks run after all
// attributes are applied and judge the final values.
Layer ParseLayer(const TKavXMLTag& tag) {
  Layer l;
  const std::string where = "Layer";
  Bindings b = {
      {"Wave", [&](const std::string& v) { l.wave = WaveOf(where, v); }},
      {"Freq", [&](const std::string& v) { l.freq = Frequency(where + ".Freq", v); }},
      {"FreqEnd", [&](const std::string& v) { l.freqEnd = Frequency(where + ".FreqEnd", v); }},
      {"Filter", [&](const std::string& v) { l.filter = FilterOf(where, v); }},
      {"KeyTrack", [&](const std::string& v) { l.keyTrack = Boolean(where + ".KeyTrack", v); }},
      D("Ratio", l.ratio), D("RatioEnd", l.ratioEnd), D("Glide", l.glide), D("Detune", l.detune),
      I("Unison", l.unison), D("Spread", l.spread), D("PulseWidth", l.pulseWidth), D("FmRatio", l.fmRatio),
      D("FmIndex", l.fmIndex), D("FmIndexEnd", l.fmIndexEnd), D("FmDecay", l.fmDecay),
      D("VibratoRate", l.vibratoRate), D("VibratoDepth", l.vibratoDepth), D("VibratoDelay", l.vibratoDelay),
      D("Brightness", l.brightness), D("Attack", l.env.attack), D("Hold", l.env.hold), D("Decay", l.env.decay),
      D("Sustain", l.env.sustain), D("Release", l.env.release), D("Cutoff", l.cutoff),
      D("CutoffEnd", l.cutoffEnd), D("Sweep", l.sweep), D("Q", l.q), D("Drive", l.drive), D("Gain", l.gain),
      D("Pan", l.pan), D("Start", l.start), I("Repeat", l.repeat), D("Every", l.every),
      D("RepeatGain", l.repeatGain), D("RepeatPitch", l.repeatPitch), I("Scatter", l.scatter), D("Span", l.span),
      D("PanSpread", l.panSpread), D("PitchJitter", l.pitchJitter)};
  Apply(tag, b);
  // Unison sets how many oscillators a voice runs, and repeat and scatter set how many voices a
  // layer renders, so these caps bound the rendering work.
  if (l.unison < 1 || l.unison > 16) Fail(where, "Unison must be 1..16");
  if (l.repeat < 1 || l.repeat > 200 || l.scatter < 0 || l.scatter > 2000) Fail(where, "too many copies");
  // Envelope times below zero are refused; a decay of 0 is allowed and makes the level drop
  // straight to sustain.
  if (l.env.attack < 0 || l.env.decay < 0 || l.env.release < 0 || l.env.hold < 0) Fail(where, "negative time");
  return l;
}

// Note is checked by converting it once and dropping the frequency, so a bad note name throws here
// without an attribute location.
Instrument ParseInstrument(const TKavXMLTag& tag) {
  Instrument ins;
  const std::string where = "Instrument";
  Bindings b = {{"Name", [&](const std::string& v) { ins.name = v; }},
                {"Note", [&](const std::string& v) { (void)NoteFrequency(v); ins.note = v; }},
                D("Gain", ins.gain), D("Legato", ins.legato)};
  Apply(tag, b);
  // Every child must be a Layer; the message names the instrument if its Name was given.
  for (const auto& child : tag.Tags) {
    if (child->Name != "Layer") Fail(where + " " + ins.name, "unexpected element " + child->Name);
    ins.layers.push_back(ParseLayer(*child));
  }
  if (ins.name.empty() || ins.layers.empty()) Fail(where, "needs a Name and at least one Layer");
  return ins;
}

// <Track> of a pattern (Step is a note value: 4 = quarter notes) or <Notes> of an
// effect (Step in seconds).
Track ParseTrack(const TKavXMLTag& tag, bool musicTrack) {
  Track t;
  const std::string where = tag.Name;
  // Step is read into a local because its meaning depends on the element: in a music Track it is a
  // note value, so Step=8 gives stepBeats = 4 / 8 = 0.5, while in effect Notes it is seconds.
  double step = 0.0;
  Bindings b = {{"Instrument", [&](const std::string& v) { t.instrument = v; }},
                D("Step", step), D("Gain", t.gain), D("Pan", t.pan), I("Transpose", t.transpose),
                D("Start", t.start), D("Legato", t.legato)};
  Apply(tag, b);
  if (t.instrument.empty()) Fail(where, "needs an Instrument");
  // Refusing zero and below also keeps the 4.0 / step division defined.
  if (step <= 0) Fail(where, "needs a Step above 0");
  if (musicTrack)
    t.stepBeats = 4.0 / step;
  else
    t.stepSeconds = step;
  // The step text is kept verbatim; no token is checked here.
  t.notes = tag.Text;
  return t;
}

Pattern ParsePattern(const TKavXMLTag& tag) {
  Pattern p;
  const std::string where = "Pattern";
  Bindings b = {{"Name", [&](const std::string& v) { p.name = v; }}, I("Bars", p.bars)};
  Apply(tag, b);
  // Bars is checked before the tracks are read, so a pattern with a bad Bars fails before any of
  // its Track errors.
  if (p.name.empty() || p.bars < 1 || p.bars > 64) Fail(where, "needs a Name and 1..64 Bars");
  for (const auto& child : tag.Tags) {
    if (child->Name != "Track") Fail(where + " " + p.name, "unexpected element " + child->Name);
    p.tracks.push_back(ParseTrack(*child, true));
  }
  return p;
}

// Sound and Music accept the same root attributes; Seed goes through Integer and is cast to
// unsigned, so -1 becomes the largest unsigned value.
void ParseRoot(const TKavXMLTag& root, Recipe& r) {
  const std::string where = root.Name;
  Bindings b = {{"Name", [&](const std::string& v) { r.name = v; }},
                {"Loop", [&](const std::string& v) { r.loop = Boolean(where + ".Loop", v); }},
                {"Seed", [&](const std::string& v) { r.seed = static_cast<unsigned>(Integer(where, v)); }},
                D("Length", r.length), D("Peak", r.peak), D("Glue", r.glue), D("Tempo", r.tempo), D("Swing", r.swing),
                D("Humanize", r.humanize), D("Reverb", r.fx.reverb), D("Room", r.fx.room), D("Damp", r.fx.damp),
                D("Delay", r.fx.delay), D("DelayFeedback", r.fx.delayFeedback), D("DelayMix", r.fx.delayMix),
                D("LowCut", r.fx.lowCut)};
  Apply(root, b);
  // ParseRecipe sets the mode's Peak default before this runs, so only an explicit Peak can fall
  // outside the range.
  if (r.peak <= 0 || r.peak > 1) Fail(where, "Peak must lie in (0, 1]");
  if (r.tempo < 20 || r.tempo > 400) Fail(where, "Tempo must be 20..400");
}

#undef D
#undef I

// Instrument is allowed in both modes, Layer and Notes only in a Sound, Pattern and Song only in a
// Music. Each Song appends its whitespace-separated words to the order, so several Song elements
// join into one order.
void ParseChild(const TKavXMLTag& child, Recipe& r) {
  const std::string& n = child.Name;
  if (n == "Instrument") r.instruments.push_back(ParseInstrument(child));
  else if (n == "Layer" && !r.music) r.layers.push_back(ParseLayer(child));
  else if (n == "Notes" && !r.music) r.sequences.push_back(ParseTrack(child, false));
  else if (n == "Pattern" && r.music) r.patterns.push_back(ParsePattern(child));
  else if (n == "Song" && r.music) {
    std::istringstream words(child.Text);
    for (std::string w; words >> w;) r.order.push_back(w);
  } else {
    // The location is the parent's name, or "recipe" when the element has none.
    Fail(child.Parent != nullptr ? child.Parent->Name : "recipe", "unexpected element " + n);
  }
}

// Every instrument a track names must exist; every pattern the song names too.
void CheckReferences(const Recipe& r, const std::vector<Instrument>& library) {
  // Searches the recipe's instruments before the library's; here only whether the name exists
  // matters.
  auto known = [&](const std::string& name) {
    for (const auto* list : {&r.instruments, &library})
      for (const Instrument& i : *list)
        if (i.name == name) return true;
    return false;
  };
  for (const Track& t : r.sequences)
    if (!known(t.instrument)) Fail("Notes", "unknown instrument " + t.instrument);
  for (const Pattern& p : r.patterns)
    for (const Track& t : p.tracks)
      if (!known(t.instrument)) Fail("Pattern " + p.name, "unknown instrument " + t.instrument);
  // A pattern may appear any number of times in the order; each name needs only one match.
  for (const std::string& name : r.order) {
    bool found = false;
    for (const Pattern& p : r.patterns) found = found || p.name == name;
    if (!found) Fail("Song", "unknown pattern " + name);
  }
  // These checks run after all children are read, so element order in the file does not matter.
  if (r.music && r.order.empty()) Fail("Music", "needs a Song");
  if (!r.music && r.layers.empty() && r.sequences.empty()) Fail("Sound", "needs a Layer or Notes");
}

const TKavXMLTag& RootOf(const kav::TKavParser& doc) {
  // The first element is the root; when there is none, the parser's last error is added to the
  // message.
  const TKavXMLTag* root = doc.GetTag(0);
  if (root == nullptr) throw RecipeError("recipe: no element (" + doc.LastError + ")");
  return *root;
}

}  // namespace

// The letter gives semitones above C, each '#' adds one and each 'b' subtracts one, and the rest
// must be an octave -1..9; midi = (octave + 1) * 12 + semitone and f = 440 * 2^((midi - 69) / 12).
// For "C#5", semitone 1 and midi 73 give 440 * 2^(4/12) ≈ 554.4 Hz.
double NoteFrequency(const std::string& name) {
  // Indexed by letter minus 'A', so 'C' reads entry 2, which is 0.
  static const int offsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  const std::string n = kav::TrimCopy(name);
  if (n.empty() || std::toupper(static_cast<unsigned char>(n[0])) < 'A' ||
      std::toupper(static_cast<unsigned char>(n[0])) > 'G')
    throw RecipeError("\"" + name + "\" is no note");
  int semitone = offsets[std::toupper(static_cast<unsigned char>(n[0])) - 'A'];
  std::size_t i = 1;
  // Only a lowercase 'b' after the letter is a flat: "Bb2" is B lowered by one semitone.
  for (; i < n.size() && (n[i] == '#' || n[i] == 'b'); ++i) semitone += n[i] == '#' ? 1 : -1;
  const auto octave = kav::ParseInt(std::string_view(n).substr(i));
  if (!octave || *octave < -1 || *octave > 9) throw RecipeError("\"" + name + "\" has no octave -1..9");
  const int midi = (*octave + 1) * 12 + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Any root name is accepted; each child of the root must be an Instrument.
std::vector<Instrument> ParseInstruments(const std::string& xml) {
  kav::TKavParser doc;
  if (!doc.LoadFromString(xml)) throw RecipeError("instruments: " + doc.LastError);
  const TKavXMLTag& root = RootOf(doc);
  std::vector<Instrument> list;
  for (const auto& child : root.Tags) {
    if (child->Name != "Instrument") Fail(root.Name, "unexpected element " + child->Name);
    list.push_back(ParseInstrument(*child));
  }
  return list;
}

// The mode is fixed before the children are read because ParseChild depends on it. The Peak
// default (0.6 for music, 0.7 for effects) is set before ParseRoot so an explicit Peak overrides
// it.
Recipe ParseRecipe(const std::string& xml, const std::vector<Instrument>& library) {
  kav::TKavParser doc;
  if (!doc.LoadFromString(xml)) throw RecipeError("recipe: " + doc.LastError);
  const TKavXMLTag& root = RootOf(doc);
  Recipe r;
  if (root.Name != "Sound" && root.Name != "Music") Fail(root.Name, "a recipe is a Sound or a Music");
  r.music = root.Name == "Music";
  r.peak = r.music ? 0.6 : 0.7;
  ParseRoot(root, r);
  for (const auto& child : root.Tags) ParseChild(*child, r);
  CheckReferences(r, library);
  return r;
}

}  // namespace sfxgen
