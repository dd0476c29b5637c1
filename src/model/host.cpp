// The model's host pointer and the built-in host used until the program (or a
// test) installs its own.
#include "model/host.h"

namespace {
ModelHost g_defaultHost;
ModelHost* g_host = &g_defaultHost;
}  // namespace

void SetModelHost(ModelHost* host) { g_host = host ? host : &g_defaultHost; }

ModelHost& GetModelHost() { return *g_host; }

void ShowFatalError(const char* message) {
    ModelHost& host = GetModelHost();
    host.ShowMessage(host.Translate(message), host.Translate("Fatal error"), kMsgOk | kMsgIconError);
}
