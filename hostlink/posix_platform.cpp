// The binder's platform on ELF systems: the dynamic exports of the main program, and only those,
// by exact name; the failure report goes to standard error. Called by bindHostFunctions only.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdio>
#include <cstring>

#include "hostlink/platform.h"

// The handle of the main program. dlopen(NULL) needs no closing: the main program stays loaded.
void *hostProgram() {
    return dlopen(nullptr, RTLD_LAZY);
}

// dlsym on the main program's handle searches the whole global scope, the C library and libGL
// included, so an address is kept only when it lies in the main program's link map at a symbol
// that the program defines there. A symbol that the program merely uses can still carry an
// address of its own there (the PLT entry that stands for an imported function whose address the
// program takes): such a symbol is undefined (SHN_UNDEF) and is refused.
void *hostProgramExport(void *program, const char *name) {
    void *address = dlsym(program, name);
    if (address == nullptr) return nullptr;
    link_map *programMap = nullptr;
    if (dlinfo(program, RTLD_DI_LINKMAP, &programMap) != 0) return nullptr;

    Dl_info info;
    void *map = nullptr;
    if (dladdr1(address, &info, &map, RTLD_DL_LINKMAP) == 0 || map != programMap) return nullptr;
    void *entry = nullptr;
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr) return nullptr;
    const auto *symbol = static_cast<const ElfW(Sym) *>(entry);
    if (symbol->st_shndx == SHN_UNDEF || info.dli_saddr != address) return nullptr;
    return address;
}

// The caption, one line feed, then the text byte for byte. Nothing waits for the user here: an
// ELF loader cannot refuse the library, which stays loaded and inert instead.
void reportBindingFailure(const char *text) {
    static const char caption[] = "Error Loading DLL\n";
    std::fwrite(caption, 1, sizeof caption - 1, stderr);
    std::fwrite(text, 1, std::strlen(text), stderr);
    std::fflush(stderr);
}
