// Registration of every interface class with the class registry. Done by the
// interface engine's constructor, so that no class's object file can be left out of
// a program that creates widgets only by class name.
#include "engine/ui/KavCheckBox.h"
#include "engine/ui/KavEdit.h"
#include "engine/ui/KavEffectLabel.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavGrid.h"
#include "engine/ui/KavHint.h"
#include "engine/ui/KavInterfaceEffect.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavMemo.h"
#include "engine/ui/KavMoving.h"
#include "engine/ui/KavProgressBar.h"
#include "engine/ui/KavResourceStrings.h"
#include "engine/ui/KavSlider.h"
#include "engine/ui/KavTree.h"

namespace kav {

void RegisterInterfaceClasses() {
  static const bool registered = [] {
    TKavClassReg& reg = ClassReg();
    reg.Add<TKavForm>();
    reg.Add<TKavTabForm>();
    reg.Add<TKavLabel>();
    reg.Add<TKavCheckBox>();
    reg.Add<TKavRadioButton>();
    reg.Add<TKavMemo>();
    reg.Add<TKavEdit>();
    reg.Add<TKavSlider>();
    reg.Add<TKavGrid>();
    reg.Add<TKavSliderPlus>();
    reg.Add<TKavGridPlus>();
    reg.Add<TKavProgressBar>();
    reg.Add<TKavRichLabel>();
    reg.Add<TKavHint>();
    reg.Add<TKavMoving>();
    reg.Add<TKavFigure>();
    reg.Add<TKavInterfaceEffect>();
    reg.Add<TKavInterfaceEffectScript>();
    reg.Add<TKavTree>();
    reg.Add<TKavEffectLabel>();
    reg.Add<TKavLiteProgress>();
    reg.Add<TKavResourceStrings>();
    return true;
  }();
  (void)registered;
}

}  // namespace kav
