#pragma once
// Desktop services: a message box and opening a web address.
#include <optional>
#include <string>

namespace platform {

// Shows a modal message box and always writes the text to standard error too.
// Suppressed (standard error only) when TAVORIN_NO_MESSAGE_BOX is set or the video
// driver is headless: a box nobody can click would block a test run.
void ShowMessageBox(const std::string& title, const std::string& text);

// Opens the address in the user's browser; false when that failed.
bool OpenUrl(const std::string& url);

// Value of an environment variable, or an empty string.
std::string GetEnv(const char* name);
// Value of an environment variable; nullopt when it is not set (set and empty is "").
std::optional<std::string> FindEnv(const char* name);
// Sets an environment variable; an empty value removes it.
void SetEnv(const char* name, const std::string& value);

}  // namespace platform
