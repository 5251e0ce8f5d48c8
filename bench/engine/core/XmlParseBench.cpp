// Parsing speed of the XML reader against pugixml. Both read the same text from
// memory into a full tree (pugixml copies the text into its own buffer, as our
// reader copies it into its lines and elements), and both free the tree again.
// Pairs are named XmlParse_<document>/ours and XmlParse_<document>/pugixml;
// scripts/bench-ratio.py prints their ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/KavParser.h"

namespace {

std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + value + "\"";
}

// One widget with 5 to 10 attributes; labels carry text, some of it long.
void AppendWidget(std::string& s, int w, int i) {
  const std::string id = std::to_string(w) + "_" + std::to_string(i);
  const bool button = i % 2 == 0;
  std::string tag = std::string("\t\t<") + (button ? "Button" : "Label");
  tag += Attr("Name", (button ? "B" : "L") + id) + Attr("Left", std::to_string(10 + i * 7)) +
         Attr("Top", std::to_string(20 + i * 13)) + Attr("Width", "120") + Attr("Height", "32");
  const int extra = i % 6;  // 0..5 more attributes
  const char* names[] = {"Picture", "Hint", "Font", "Sound", "Visible"};
  const std::string values[] = {"btn_" + id + ".png", "Click &amp; play &quot;now&quot;", "MainFont",
                                "click", "True"};
  for (int k = 0; k < extra; ++k) tag += Attr(names[k], values[k]);
  if (button) {
    s += tag + " />\r\n";
    return;
  }
  s += tag + ">";
  s += i % 5 == 1 ? "Score: &lt;0&gt; points, the agency opens at nine and closes when the last customer "
                    "has gone home for the day"
                  : "Label " + id;
  s += "</Label>\r\n";
}

std::string MakeInterface(std::size_t bytes) {
  std::string s = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<KavInterface>\r\n";
  for (int w = 0; s.size() < bytes; ++w) {
    s += "\t<!-- window " + std::to_string(w) + " -->\r\n";
    s += "\t<Window Name=\"W" + std::to_string(w) +
         "\" Left=\"0\" Top=\"0\" Width=\"800\" Height=\"600\" Modal=\"False\">\r\n";
    for (int i = 0; i < 40; ++i) AppendWidget(s, w, i);
    s += "\t</Window>\r\n";
  }
  return s + "</KavInterface>\r\n";
}

std::string MakeOptions() {
  std::string s = "<?xml version=\"1.0\"?>\r\n<KavProperties>\r\n\t<State Name=\"Options\">\r\n";
  const char* names[] = {"FullScreen", "MusicVolume", "SoundVolume", "Language", "DebugMode",
                         "TestingMode", "LastPlayer", "BitsPerPixel", "Gamma", "ShowHints",
                         "ScrollSpeed", "MouseSpeed", "CustomCursor", "VSync", "Fps"};
  const char* values[] = {"True", "0.75", "0.5", "en", "0", "0", "Anna &amp; Co", "32", "1.0",
                          "True", "3", "1.25", "False", "True", "60"};
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 15; ++i)
      s += std::string("\t\t<o c=\"TKavDefaults\" n=\"") + names[i] + std::to_string(round) +
           "\" t=\"s\" v=\"" + values[i] + "\" />\r\n";
  return s + "\t</State>\r\n</KavProperties>\r\n";
}

std::size_t CountOurs(const kav::TKavXMLTag& t) {
  std::size_t n = t.Tags.size();
  for (const auto& c : t.Tags) n += CountOurs(*c);
  return n;
}

std::size_t CountPugi(const pugi::xml_node& node) {
  std::size_t n = 0;
  for (const pugi::xml_node& c : node.children())
    if (c.type() == pugi::node_element) n += 1 + CountPugi(c);
  return n;
}

// Both readers must see the same document, or the comparison means nothing.
void CheckSameWork(const std::string& name, const std::string& text) {
  kav::TKavParser ours;
  pugi::xml_document theirs;
  const bool ok = ours.LoadFromMemory(text.data(), text.size()) && ours.LastError.empty() &&
                  theirs.load_buffer(text.data(), text.size());
  if (ok && CountOurs(ours) == CountPugi(theirs)) return;
  std::fprintf(stderr, "%s: the readers disagree about the document\n", name.c_str());
  std::exit(1);
}

void ParseOurs(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    kav::TKavParser parser;
    benchmark::DoNotOptimize(parser.LoadFromMemory(text->data(), text->size()));
    benchmark::DoNotOptimize(parser.Tags.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

void ParsePugi(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(text->data(), text->size()).status);
    benchmark::DoNotOptimize(doc.first_child().internal_object());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

void RegisterPair(const std::string& name, const std::string* text) {
  CheckSameWork(name, *text);
  benchmark::RegisterBenchmark(("XmlParse_" + name + "/ours").c_str(), ParseOurs, text);
  benchmark::RegisterBenchmark(("XmlParse_" + name + "/pugixml").c_str(), ParsePugi, text);
}

}  // namespace

int main(int argc, char** argv) {
  static const std::string interface = MakeInterface(1 << 20);
  static const std::string options = MakeOptions();
  RegisterPair("Interface1MB", &interface);
  RegisterPair("Options", &options);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
