// Program entry: create the main form, run its message loop, close the logs.
#include "app/TKavGameEngine.h"
#include "engine/core/KavLogEngine.h"
#include "platform/HttpPost.h"

int main() {
  int code = 0;
  // Once, before any thread could use the network.
  platform::InitHttp();
  {
    TFormConfig config;
    config.hooks = TTestHooks::FromEnvironment();
    TKavGameEngine form(std::move(config));
    if (form.FormCreate())
      code = form.Run();
    else
      code = form.ExitCode();
    form.FormDestroy();
  }
  kav::LogEngine().CloseAll();
  return code;
}
