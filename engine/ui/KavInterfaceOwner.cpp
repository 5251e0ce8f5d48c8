/*
 * Keeps the application's event handlers in a map keyed by exact name; Register adds, replaces or
 * removes them, and ExecMethod runs one and returns false for an unknown name.
 */
#include "engine/ui/KavInterfaceOwner.h"

namespace kav {

void TKavHandlerTable::Register(const std::string& name, THandler handler) {
  if (!handler) {
    handlers_.erase(name);
    return;
  }
  handlers_[name] = std::move(handler);
}

// The transparent std::less<> comparator lets find take the string_view without building a
// std::string.
bool TKavHandlerTable::Has(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

std::vector<std::string> TKavHandlerTable::Names() const {
  std::vector<std::string> names;
  names.reserve(handlers_.size());
  // Map iteration follows key order, which is what makes the returned names sorted.
  for (const auto& entry : handlers_) names.push_back(entry.first);
  return names;
}

bool TKavHandlerTable::ExecMethod(const std::string& name, TKavObject* sender) {
  const auto found = handlers_.find(name);
  if (found == handlers_.end()) return false;
  // A copy: the handler may replace itself (or clear the table) while it runs.
  const THandler handler = found->second;
  handler(sender);
  return true;
}

}  // namespace kav
