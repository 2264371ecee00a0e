// mydll.dll's version resource, read back as Windows reads it for the file's properties
// (GetFileVersionInfo), against the project's version and description that the build passes in.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The resource of the module in the working folder; empty when it has none.
std::vector<char> readVersionInfo() {
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeA("mydll.dll", &unused);
    std::vector<char> info(size);
    if (size == 0 || !GetFileVersionInfoA("mydll.dll", 0, size, info.data())) info.clear();
    return info;
}

// The project's version "1.0" as the four numbers of the fixed part: 1, 0, 0, 0.
std::vector<DWORD> expectedNumbers() {
    std::vector<DWORD> numbers;
    std::istringstream parts(MYDLL_VERSION);
    for (std::string part; std::getline(parts, part, '.');)
        numbers.push_back(std::stoul(part));
    numbers.resize(4, 0);
    return numbers;
}

TEST(VersionResource, FixedPartCarriesTheProjectVersionOfADll) {
    std::vector<char> info = readVersionInfo();
    ASSERT_FALSE(info.empty()) << "mydll.dll has no version resource";
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const std::vector<DWORD> v = expectedNumbers();
    EXPECT_EQ(fixed->dwFileVersionMS, v[0] << 16 | v[1]);
    EXPECT_EQ(fixed->dwFileVersionLS, v[2] << 16 | v[3]);
    EXPECT_EQ(fixed->dwProductVersionMS, v[0] << 16 | v[1]);
    EXPECT_EQ(fixed->dwProductVersionLS, v[2] << 16 | v[3]);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
}

TEST(VersionResource, StringsOfItsTranslationNameTheModuleAndItsVersion) {
    std::vector<char> info = readVersionInfo();
    ASSERT_FALSE(info.empty()) << "mydll.dll has no version resource";
    // The strings are looked up in the block of the language and code page that it declares.
    WORD *translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void **>(&translation), &length));
    ASSERT_GE(length, 2 * sizeof(WORD));
    char block[64];
    std::snprintf(block, sizeof block, "\\StringFileInfo\\%04x%04x\\", translation[0],
                  translation[1]);

    const struct {
        const char *name, *expected;
    } strings[] = {
        {"FileDescription", MYDLL_DESCRIPTION},
        {"FileVersion", MYDLL_VERSION},
        {"ProductName", "mydll"},
        {"ProductVersion", MYDLL_VERSION},
        {"OriginalFilename", "mydll.dll"},
        {"InternalName", "mydll"},
    };
    for (const auto &s : strings) {
        char *value = nullptr;
        length = 0;
        const std::string path = block + std::string(s.name);
        ASSERT_TRUE(
            VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void **>(&value), &length))
            << path;
        EXPECT_STREQ(value, s.expected) << path;
    }
}

}  // namespace
