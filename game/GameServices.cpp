/*
 * Hands gameplay handlers to the frame's tables; with no handler table or registry, registration
 * is skipped without a word.
 */
#include "game/GameServices.h"

#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/ui/KavInterfaceOwner.h"

void TGameServices::Widget(const std::string& name, std::function<void()> body) const {
  if (!UiHandlers) return;
  // Name and body are captured by value; the sending object is ignored.
  UiHandlers->Register(name, [name, body = std::move(body)](kav::TKavObject*) {
    try {
      body();
    } catch (const std::exception& e) {
      kav::LogEngine().AddError("TKavGameEngine." + name + " " + e.what());
    } catch (...) {
      kav::LogEngine().AddError("TKavGameEngine." + name);
    }
  });
}

void TGameServices::State(THandlerKind kind, TGameState state, std::function<void()> body) const {
  if (Methods) Methods->Publish(THandlerTable::MethodName(kind, state), std::move(body));
}
