// The script queue: cutting script text into commands, every command, ExecMethod to a
// registered and to a missing handler, event sounds, and failing commands.
#include <gtest/gtest.h>

#include "engine/sound/KavSoundInterface.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavLabel.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

class RecordingSound final : public IKavMusic {
 public:
  void PlayMusic(const std::string& name) override { Played.push_back(name); }
  std::vector<std::string> Played;
};

// The expected cutting rules: a ";" ends a command only outside double quotes, any text after the
// last ";" is dropped, and the space after a ";" stays at the start of the next command.
TEST(SplitScript, CutsAtSemicolonsOutsideQuotes) {
  EXPECT_EQ(SplitScript("A x=\"1\";B;"), (std::vector<std::string>{"A x=\"1\"", "B"}));
  EXPECT_EQ(SplitScript("SetProp Object=\"L1\" Prop=\"Caption\" Value=\"a;b\";"),
            std::vector<std::string>{"SetProp Object=\"L1\" Prop=\"Caption\" Value=\"a;b\""});
  EXPECT_TRUE(SplitScript("ShowModal Form=\"WOptions\"").empty());  // no final ";"
  // The kept leading space makes " B" a different command name from "B". The blank-led case of
  // CommandTest depends on this.
  EXPECT_EQ(SplitScript("A; B;"), (std::vector<std::string>{"A", " B"}));
  EXPECT_TRUE(SplitScript("").empty());
}

// Three top-level forms and one label, WA_L1 inside WA. Every script in these tests is queued from
// WA_L1, and the handler "Known" records each sender it is called with.
class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest() {
    // Set before loading so that PlaySound commands and the label's event sounds both reach the
    // recorder.
    rig.ui.SoundInterface = &sound;
    rig.Load(Interface(Obj("TKavForm", "WA", "") + Obj("TKavForm", "WB", "") + Obj("TKavForm", "WC", "") +
                       Obj("TKavLabel", "WA_L1", "WA", {{"Caption", "old"}})));
    rig.handlers.Register("Known", [this](TKavObject* sender) { senders.push_back(sender); });
  }
  // Returns the names of the shown forms in ModalList order, first shown first, as the cases below
  // expect.
  std::vector<std::string> Open() const {
    std::vector<std::string> names;
    for (const TKavForm* f : rig.ui.ModalList) names.push_back(f->GetName());
    return names;
  }
  // Queues the script with WA_L1 as its sender, then runs the whole queue at once.
  void Run(const std::string& script) {
    rig.ui.AddScript("WA_L1", script);
    rig.ui.RunScripts();
  }
  // Declared first, so it is constructed before rig and destroyed after it, and it sees everything
  // the engine logs.
  CapturedLog log;
  UiRig rig;
  RecordingSound sound;
  std::vector<TKavObject*> senders;
};

// One modal-list command: the forms shown, in order, before the script runs, and the list expected
// after it.
struct CommandCase {
  const char* Script;
  std::vector<std::string> OpenBefore;
  std::vector<std::string> OpenAfter;
};

class CommandTest : public ScriptTest, public ::testing::WithParamInterface<CommandCase> {};

// After each case the queue must be empty, so every case's script, with or without unknown
// commands, has been fully taken off it.
TEST_P(CommandTest, ChangesTheModalList) {
  const CommandCase& c = GetParam();
  for (const std::string& w : c.OpenBefore) rig.ui.ShowModal(w);
  Run(c.Script);
  EXPECT_EQ(Open(), c.OpenAfter) << c.Script;
  EXPECT_TRUE(rig.ui.ScriptQueue.Tags.empty());
}

using V = std::vector<std::string>;
// The expectations show that HideModal with a Form also closes the forms above it, while HideModal
// alone closes only the top one. ChangeModal without HideForm hides the top form. A script without
// a final ";" does nothing. An unknown command, whether blank-led or not, is skipped and the
// commands after it still run.
INSTANTIATE_TEST_SUITE_P(
    Modal, CommandTest,
    ::testing::Values(CommandCase{"ShowModal Form=\"WB\";", V{"WA"}, V{"WA", "WB"}},
                      CommandCase{"HideModal Form=\"WA\";", V{"WA", "WB"}, V{}},
                      CommandCase{"HideModal;", V{"WA", "WB"}, V{"WA"}},
                      CommandCase{"HideModalList;", V{"WA", "WB", "WC"}, V{}},
                      CommandCase{"ChangeModal HideForm=\"WB\" ShowForm=\"WC\";", V{"WA", "WB"}, V{"WA", "WC"}},
                      CommandCase{"ChangeModal ShowForm=\"WC\";", V{"WA", "WB"}, V{"WA", "WC"}},
                      CommandCase{"ShowModal Form=\"WB\";ShowModal Form=\"WC\";", V{}, V{"WB", "WC"}},
                      CommandCase{"ShowModal Form=\"WB\"", V{}, V{}},                  // no final ";"
                      CommandCase{"HideModal; ShowModal Form=\"WC\";", V{"WA"}, V{}},  // blank: unknown
                      CommandCase{"Dance Form=\"WB\";ShowModal Form=\"WC\";", V{}, V{"WC"}}));

TEST_F(ScriptTest, PlaySoundThenOpenAWindow) {
  Run("PlaySound Sound=\"click\";ShowModal Form=\"WB\";");
  EXPECT_EQ(sound.Played, std::vector<std::string>{"click"});
  EXPECT_EQ(Open(), std::vector<std::string>{"WB"});
  // PlaySound reaches the recorder only through SoundInterface. Once that is null, the same
  // command leaves Played at one entry.
  rig.ui.SoundInterface = nullptr;
  Run("PlaySound Sound=\"click\";");  // without a sound interface: nothing
  EXPECT_EQ(sound.Played.size(), 1u);
}

TEST_F(ScriptTest, SetPropWritesAPropertyByName) {
  // The ";" inside the quoted Value becomes part of the caption; it does not end the command.
  Run("SetProp Object=\"WA_L1\" Prop=\"Caption\" Value=\"a;b\";");
  EXPECT_EQ(rig.Get<TKavLabel>("WA_L1")->GetCaption(), "a;b");
  // An unknown object name is reported in the log, together with the name that was looked up.
  Run("SetProp Object=\"WA_Nothing\" Prop=\"Caption\" Value=\"x\";");
  EXPECT_TRUE(log.Has("Exception error in [TKavEngine.SetObjectProperty] Object Name: \"WA_Nothing\""));
}

TEST_F(ScriptTest, ExecMethodCallsTheRegisteredHandlerWithTheSender) {
  Run("ExecMethod Method=\"Known\";");
  ASSERT_EQ(senders.size(), 1u);
  // The handler receives the object that WA_L1 names, and the log records the Method value that
  // was looked up.
  EXPECT_EQ(senders[0], rig.ui.GetObjectByName("WA_L1"));
  EXPECT_TRUE(log.Has("TKavInterfaceEngine.RunScripts T2.GetAttributeByName(Method).Value=Known"));
  EXPECT_FALSE(log.Has("Known - not found"));
}

TEST_F(ScriptTest, ExecMethodOfAMissingHandlerLogsAndGoesOn) {
  Run("ExecMethod Method=\"known\";ShowModal Form=\"WB\";");  // names compare exactly
  // The missing handler is only logged; the ShowModal after it in the same script still runs.
  EXPECT_TRUE(senders.empty());
  EXPECT_TRUE(log.Has("known - not found"));
  EXPECT_EQ(Open(), std::vector<std::string>{"WB"});
  // Without Owner, even the registered handler cannot be reached, and it is logged as not found in
  // the same way.
  rig.ui.Owner = nullptr;
  Run("ExecMethod Method=\"Known\";");
  EXPECT_TRUE(log.Has("Known - not found"));
}

TEST_F(ScriptTest, AFailingCommandEndsTheRunAndEmptiesTheQueue) {
  rig.handlers.Register("Throws", [](TKavObject*) { throw std::runtime_error("handler fault"); });
  rig.ui.AddScript("WA_L1", "ExecMethod Method=\"Throws\";ShowModal Form=\"WB\";");
  rig.ui.AddScript("WA_L1", "ShowModal Form=\"WC\";");
  // Two scripts are queued. The throw ends both of them, so neither WB nor WC is shown.
  rig.ui.RunScripts();
  EXPECT_TRUE(log.Has("Exception error in [TKavInterfaceEngine.RunScripts]"));
  EXPECT_TRUE(Open().empty());
  EXPECT_TRUE(rig.ui.ScriptQueue.Tags.empty());
  // Counted here so the next run can be shown to add exactly one error.
  const std::int64_t errors = log.Errors();
  Run("ShowModal;");  // a command without its attribute fails the same way
  EXPECT_EQ(log.Errors(), errors + 1);
}

TEST_F(ScriptTest, ScriptsQueuedByAHandlerRunInTheSamePass) {
  // Chain queues a new script while the queue is running. Nested calls RunScripts from inside a
  // running command.
  rig.handlers.Register("Chain", [this](TKavObject*) { rig.ui.AddScript("WA_L1", "ShowModal Form=\"WC\";"); });
  rig.handlers.Register("Nested", [this](TKavObject*) { rig.ui.RunScripts(); });
  Run("ExecMethod Method=\"Chain\";ExecMethod Method=\"Nested\";ShowModal Form=\"WB\";");
  // WB comes before WC. The script queued by Chain runs only after the current script's last
  // command, and the nested RunScripts does not run it early.
  EXPECT_EQ(Open(), (std::vector<std::string>{"WB", "WC"}));
  EXPECT_TRUE(rig.ui.ScriptQueue.Tags.empty());
}

TEST_F(ScriptTest, QueuedScriptsRecordTheirSender) {
  rig.ui.AddScript("WA_L1", "HideModal;");
  ASSERT_EQ(rig.ui.ScriptQueue.Tags.size(), 1u);
  // AddScript stores the sender's name on the queued tag as its "Sender" attribute, and it also
  // points ScriptSender at that object.
  EXPECT_EQ(rig.ui.ScriptQueue.Tags[0]->GetAttributeByName("Sender")->Value, "WA_L1");
  EXPECT_EQ(rig.ui.ScriptSender, rig.ui.GetObjectByName("WA_L1"));
  rig.ui.AddScript("WA_L1", "");  // empty text queues nothing
  EXPECT_EQ(rig.ui.ScriptQueue.Tags.size(), 1u);
  // Deleting the object that queued the script clears ScriptSender.
  rig.ui.DeleteObject("WA_L1");
  EXPECT_EQ(rig.ui.ScriptSender, nullptr);
}

// A button's event sound plays before its script, also without a script.
TEST_F(ScriptTest, EventSoundsComeFirst) {
  auto* label = rig.Get<TKavLabel>("WA_L1");
  label->SetVisible(true);
  // The label has a mouse-down sound but no mouse-down script; the sound must still play.
  label->SoundMouseDown = "press";
  label->OnMouseUp = "ShowModal Form=\"WB\";";
  label->SoundMouseUp = "release";
  rig.ui.ShowModal("WA");
  // The press at (5, 5) plays "press". The release at the same point plays "release" and then runs
  // OnMouseUp, which opens WB above WA.
  rig.ui.MouseDown(TMouseButton::mbLeft, ssLeft, 5, 5);
  rig.ui.MouseUp(TMouseButton::mbLeft, 0, 5, 5);
  EXPECT_EQ(sound.Played, (std::vector<std::string>{"press", "release"}));
  EXPECT_EQ(Open(), (std::vector<std::string>{"WA", "WB"}));
}

}  // namespace
}  // namespace kav::test
