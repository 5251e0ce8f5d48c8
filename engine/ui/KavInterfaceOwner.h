#pragma once
// The application side of widget events. A widget script "ExecMethod Method="X";"
// calls the owner's handler named X; the application registers its handlers by name
// in a TKavHandlerTable (or implements IKavInterfaceOwner itself). Names compare
// exactly, with regard to case: content must name a handler as it is registered.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

class TKavObject;

class IKavInterfaceOwner {
 public:
  virtual ~IKavInterfaceOwner() = default;
  // Runs the handler of that name for an event of `sender` (the widget whose script
  // named it; may be null). False when there is no such handler.
  virtual bool ExecMethod(const std::string& name, TKavObject* sender) = 0;
};

class TKavHandlerTable final : public IKavInterfaceOwner {
 public:
  using THandler = std::function<void(TKavObject* sender)>;

  // Adds the handler, or replaces the one registered under the same name. An empty
  // handler removes the name.
  void Register(const std::string& name, THandler handler);
  bool Has(std::string_view name) const;
  // Every registered name, sorted.
  std::vector<std::string> Names() const;
  bool ExecMethod(const std::string& name, TKavObject* sender) override;

 private:
  std::map<std::string, THandler, std::less<>> handlers_;
};

}  // namespace kav
