// The verdict over a set of exported names: which spelling of a row each format looks up, and that
// a name must match in letter case. The real hosts' verdicts are compared with the library's own
// reports by the CTest scripts beside this file.
#include "tools/host-check/host_verdict.h"

#include <gtest/gtest.h>

#include "tools/host-check/checked_rows.h"

namespace {

// Every row's name as the given build of the library looks it up.
std::set<std::string> allNames(bool windows) {
    std::set<std::string> names;
    for (const CheckedRow &row : checkedRows)
        names.insert(windows ? row.windowsName : row.elfName);
    return names;
}

std::vector<int> rowsOf(const std::vector<MissingRow> &missing) {
    std::vector<int> rows;
    for (const MissingRow &row : missing)
        rows.push_back(row.row);
    return rows;
}

const std::vector<int> decoratedRows = {196, 197, 416, 417, 418, 419, 420, 421, 488, 490};

TEST(HostVerdict, EachFormatLooksUpItsOwnSpellingOfTheDecoratedRows) {
    struct Case {
        HostFormat format;
        bool windowsNames;
        std::vector<int> missing;
    };
    const Case cases[] = {
        {HostFormat::pe32, true, {}},
        {HostFormat::elf64, false, {}},
        {HostFormat::elf32, false, {}},
        {HostFormat::pe32, false, decoratedRows},
        {HostFormat::elf64, true, decoratedRows},
    };
    for (const Case &c : cases) {
        const HostImage image{c.format, allNames(c.windowsNames)};
        EXPECT_EQ(rowsOf(missingHostRows(image)), c.missing)
            << hostFormatName(c.format)
            << (c.windowsNames ? " with Windows names" : " with ELF names");
    }
}

TEST(HostVerdict, MissingRowsAreListedInTableOrderUnderTheirListedNames) {
    HostImage image{HostFormat::pe32, allNames(true)};
    image.exports.erase("OnClick");
    image.exports.insert("onclick");  // letter case counts
    image.exports.erase("nodefunction");
    image.exports.erase("?insertproxytask@@YAHPAVlinkedlist@@II@Z");
    image.exports.erase("diffsign");
    const std::vector<MissingRow> missing = missingHostRows(image);
    EXPECT_EQ(rowsOf(missing), (std::vector<int>{1, 418, 701, 805}));
    EXPECT_EQ(verdictText(missing), std::string(bindingFailureHeader) +
                                        "diffsign\ninsertproxytaskalias4\nimportednodefunction\n"
                                        "OnClick\n");
    EXPECT_EQ(verdictJson(image, missing),
              "{\"format\":\"PE32\",\"present\":973,\"missing\":["
              "{\"row\":1,\"name\":\"diffsign\",\"listed\":\"diffsign\"},"
              "{\"row\":418,\"name\":\"?insertproxytask@@YAHPAVlinkedlist@@II@Z\","
              "\"listed\":\"insertproxytaskalias4\"},"
              "{\"row\":701,\"name\":\"nodefunction\",\"listed\":\"importednodefunction\"},"
              "{\"row\":805,\"name\":\"OnClick\",\"listed\":\"OnClick\"}]}\n");
}

TEST(HostVerdict, ACompleteHostGetsOneLine) {
    const HostImage image{HostFormat::elf64, allNames(false)};
    const std::vector<MissingRow> missing = missingHostRows(image);
    EXPECT_EQ(verdictText(missing), "all 977 host functions present\n");
    EXPECT_EQ(verdictJson(image, missing),
              "{\"format\":\"ELF64\",\"present\":977,\"missing\":[]}\n");
}

}  // namespace
