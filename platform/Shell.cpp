/*
 * Thin wrappers over the C environment functions and over SDL's message box and URL opener.
 */
#include "platform/Shell.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Window.h"

namespace platform {

std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::optional<std::string> FindEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

void SetEnv(const char* name, const std::string& value) {
  // An empty value unsets the variable, so this call can never leave a variable set to the empty
  // string.
  if (value.empty())
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
}

void ShowMessageBox(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  // The text reaches standard error before this check, so a suppressed box still leaves a record.
  if (!GetEnv("TAVORIN_NO_MESSAGE_BOX").empty() || HeadlessVideo()) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}

bool OpenUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace platform
