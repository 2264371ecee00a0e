// The import table walk of win32_import_redirect.h.
#include "tests/support/win32_import_redirect.h"

#include <cstdint>
#include <cstring>

#include "plot/gl_entry_points.h"

// Walks the import table of a module already loaded in memory and overwrites the address slot of
// one function, so that the module's later calls through that slot reach the replacement. Offsets
// in the table are relative to the module's base, which is why each is added to `base`.
// redirectGlImports applies this to each GL function in its list and stops at the first that is
// not found.
bool redirectImport(HMODULE module, const char *dll, const char *function,
                    const void *replacement) {
    auto *base = reinterpret_cast<unsigned char *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    for (auto *descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        // DLL names are compared without regard to case, function names below exactly. The search
        // goes on after a match without the function, as a DLL may have more than one descriptor.
        if (lstrcmpiA(reinterpret_cast<const char *>(base + descriptor->Name), dll) != 0) continue;
        auto *names = reinterpret_cast<const IMAGE_THUNK_DATA *>(
            base + (descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk
                                                        : descriptor->FirstThunk));
        auto *addresses = reinterpret_cast<IMAGE_THUNK_DATA *>(base + descriptor->FirstThunk);
        // The two arrays run in parallel: the name at one index belongs to the address at the same
        // index, so both pointers must advance together, also on `continue`.
        for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto *byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) != 0) continue;
            DWORD protection;
            // The loaded table may be read-only, and writing to it would then fault.
            VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, PAGE_READWRITE,
                           &protection);
            addresses->u1.Function = reinterpret_cast<uintptr_t>(replacement);
            // Puts the earlier protection back. The call requires somewhere to store the previous
            // value, so the variable serves for both.
            VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, protection,
                           &protection);
            return true;
        }
    }
    return false;
}

// `missing` is written only on failure. Imports redirected before the missing one stay redirected.
bool redirectGlImports(HMODULE module, const char **missing) {
    struct Redirect {
        const char *function;
        const void *replacement;
    };
    // The casts drop the function types, so the compiler cannot check that a replacement's
    // signature and calling convention fit its name.
    const Redirect redirects[] = {
        {"glPushMatrix", reinterpret_cast<const void *>(&glPushMatrix)},
        {"glPopMatrix", reinterpret_cast<const void *>(&glPopMatrix)},
        {"glRotated", reinterpret_cast<const void *>(&glRotated)},
        {"glTranslated", reinterpret_cast<const void *>(&glTranslated)},
        {"glPushAttrib", reinterpret_cast<const void *>(&glPushAttrib)},
        {"glPopAttrib", reinterpret_cast<const void *>(&glPopAttrib)},
        {"glEnable", reinterpret_cast<const void *>(&glEnable)},
        {"glDisable", reinterpret_cast<const void *>(&glDisable)},
        {"glBegin", reinterpret_cast<const void *>(&glBegin)},
        {"glEnd", reinterpret_cast<const void *>(&glEnd)},
        {"glColor3d", reinterpret_cast<const void *>(&glColor3d)},
        {"glColor4d", reinterpret_cast<const void *>(&glColor4d)},
        {"glNormal3d", reinterpret_cast<const void *>(&glNormal3d)},
        {"glVertex3d", reinterpret_cast<const void *>(&glVertex3d)},
        {"glLineWidth", reinterpret_cast<const void *>(&glLineWidth)},
    };
    for (const Redirect &r : redirects)
        if (!redirectImport(module, "opengl32.dll", r.function, r.replacement)) {
            *missing = r.function;
            return false;
        }
    return true;
}
