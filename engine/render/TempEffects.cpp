/*
 * Gives the surface engine's effect calls bodies that do nothing: a lookup returns index -1, an
 * effect never reports finished, and update, restart, draw and resource calls return at once.
 */
#include "engine/render/KavSurfaceEngine.h"
namespace kav {
int TKavSurfaceEngine::GetEffectIndex(const std::string&) const { return -1; }
bool TKavSurfaceEngine::IsEffectFinished(const std::string&) const { return false; }
void TKavSurfaceEngine::UpdateEffect(const std::string&, std::uint32_t) {}
void TKavSurfaceEngine::ReStartEffect(const std::string&, std::uint32_t) {}
void TKavSurfaceEngine::DrawEffect(const std::string&, const std::string&, int, int) {}
void TKavSurfaceEngine::SetResourceForEffect(const std::string&, const std::string&, const std::string&) {}
}
