// The load-time entry of mydll.so, linked into the module only: the binding runs once, when the
// library is loaded. The loader cannot be told to refuse the library; when the binding fails the
// library stays inert (hostFunctionsBound() is false) and never calls through its slots.
#include "hostlink/binder.h"

namespace {
__attribute__((constructor)) void bindAtLoad() {
    bindHostFunctions();
}
}  // namespace
