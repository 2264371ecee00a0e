// bindHostFunctions: the host function table bound through the platform's lookup and report.
#include "hostlink/binder.h"

#include "hostlink/host_table.h"
#include "hostlink/platform.h"

int bindHostFunctions() {
    return bindHostTable(hostProgramExport, hostProgram(), reportBindingFailure);
}
