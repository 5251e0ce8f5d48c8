// Registration of every interface class with the class registry. Done by the
// interface engine's constructor, so that no class's object file can be left out of
// a program that creates widgets only by class name.
#include "engine/ui/KavCheckBox.h"
#include "engine/ui/KavEffectLabel.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavHint.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavResourceStrings.h"

namespace kav {

void RegisterInterfaceClasses() {
  static const bool registered = [] {
    TKavClassReg& reg = ClassReg();
    reg.Add<TKavForm>();
    reg.Add<TKavTabForm>();
    reg.Add<TKavLabel>();
    reg.Add<TKavCheckBox>();
    reg.Add<TKavRadioButton>();
    reg.Add<TKavRichLabel>();
    reg.Add<TKavHint>();
    reg.Add<TKavEffectLabel>();
    reg.Add<TKavResourceStrings>();
    return true;
  }();
  (void)registered;
}

}  // namespace kav
