// The verdict over the loader's lookups: which spelling of a row each format reports, the order
// and the count of the missing rows, and the warnings that qualify a verdict. The readers' answers
// on real and hand-made hosts are compared with the loaders' by the scripts beside this file.
#include "tools/host-check/host_verdict.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/host-check/checked_rows.h"

namespace {

// An image in which every row is found except those whose Windows name is in `missing`.
HostImage imageMissing(HostFormat format, const std::vector<std::string> &missing) {
    // Sized to the whole table, so that a row's index in the table is also its index in `rows`;
    // the warnings start empty.
    HostImage image{format, std::vector<RowLookup>(hostRowCount), {}};
    for (int i = 0; i < hostRowCount; ++i) {
        bool absent = false;
        for (const std::string &name : missing)
            absent = absent || name == checkedRows[i].windowsName;
        // A name in `missing` that matches no row changes nothing here, so a misspelt one shows up
        // as a wrong list or count in the test that passed it.
        image.rows[static_cast<size_t>(i)].found = !absent;
    }
    return image;
}

// Searches the table by Windows name, whatever format the image has. An unknown name fails the
// test but still returns 0, so the caller's indexing stays inside `rows`.
size_t rowOf(const char *windowsName) {
    for (int i = 0; i < hostRowCount; ++i)
        if (std::string(checkedRows[i].windowsName) == windowsName) return static_cast<size_t>(i);
    ADD_FAILURE() << windowsName << " is not a row";
    return 0;
}

TEST(HostVerdict, MissingRowsAreListedInTableOrderWithACount) {
    // The names are given out of table order on purpose: OnClick is row 805 and diffsign row 1.
    // The expected 1, 418, 701, 805 can therefore come from the table alone and not from the order
    // of this list.
    HostImage image = imageMissing(HostFormat::pe32, {"OnClick", "nodefunction", "diffsign",
                                                      "?insertproxytask@@YAHPAVlinkedlist@@II@Z"});
    image.rows[rowOf("OnClick")].whyMissing = "its entry gives ordinal 9";
    const std::vector<MissingRow> missing = missingHostRows(image);
    // The text shows the listed spelling alone, while the JSON below carries both that and the
    // looked-up name. The reason set for OnClick appears in the JSON but not here. The counts
    // agree: 977 - 4 = 973 present.
    EXPECT_EQ(verdictText(missing), std::string(bindingFailureHeader) +
                                        "diffsign\ninsertproxytaskalias4\nimportednodefunction\n"
                                        "OnClick\n4 of 977 host functions missing\n");
    EXPECT_EQ(verdictJson(image, missing),
              "{\"format\":\"PE32\",\"present\":973,\"missing\":["
              "{\"row\":1,\"name\":\"diffsign\",\"listed\":\"diffsign\"},"
              "{\"row\":418,\"name\":\"?insertproxytask@@YAHPAVlinkedlist@@II@Z\","
              "\"listed\":\"insertproxytaskalias4\"},"
              "{\"row\":701,\"name\":\"nodefunction\",\"listed\":\"importednodefunction\"},"
              "{\"row\":805,\"name\":\"OnClick\",\"listed\":\"OnClick\","
              "\"why\":\"its entry gives ordinal 9\"}],\"warnings\":[]}\n");
}

TEST(HostVerdict, AnElfHostIsReportedUnderItsOwnSpellingOfTheDecoratedRows) {
    // The row is picked by its Windows name even for an ELF image. The expected name is the
    // Itanium mangling of the same function: 9 letters of sorttable, a pointer (P) to the
    // 10-letter linkedlist, then an int (i).
    const HostImage image = imageMissing(HostFormat::elf64, {"?sorttable@@YANPAVlinkedlist@@H@Z"});
    const std::vector<MissingRow> missing = missingHostRows(image);
    // ASSERT rather than EXPECT, because the lines below read missing[0], which an empty result
    // does not have.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_STREQ(missing[0].name, "_Z9sorttableP10linkedlisti");
    EXPECT_STREQ(missing[0].listed, "sorttable_alias2");
}

TEST(HostVerdict, ACompleteHostGetsOneLine) {
    const HostImage image = imageMissing(HostFormat::elf64, {});
    const std::vector<MissingRow> missing = missingHostRows(image);
    // Without missing rows the binding failure header must be absent too, so the whole text is
    // compared.
    EXPECT_EQ(verdictText(missing), "all 977 host functions present\n");
    EXPECT_EQ(verdictJson(image, missing),
              "{\"format\":\"ELF64\",\"present\":977,\"missing\":[],\"warnings\":[]}\n");
}

TEST(HostVerdict, ForwardedRowsAndTheReadersWarningsAreWarnedOfInJsonToo) {
    HostImage image = imageMissing(HostFormat::pe32, {});
    // The quote and the backslash are there for the JSON: the plain warning must keep them as they
    // are, and the JSON must put a backslash before each.
    image.rows[rowOf("round")].forwardedTo = "MSVCRT.\"round\\";
    image.warnings.emplace_back("the export name table is not sorted");
    const std::vector<std::string> warnings = verdictWarnings(image);
    // The reader's own warning comes first and the forwarded row's second; the indexes below
    // depend on that order.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "the export name table is not sorted");
    EXPECT_EQ(warnings[1],
              "round is forwarded to MSVCRT.\"round\\: found only if that module provides it");
    const std::string json = verdictJson(image, missingHostRows(image));
    EXPECT_NE(json.find("\"warnings\":[\"the export name table is not sorted\",\"round is "
                        "forwarded to MSVCRT.\\\"round\\\\: found"),
              std::string::npos)
        << json;
    image.rows[rowOf("round")].forwardedTo = "M\x01\xe9";  // bytes of a file: escaped
    EXPECT_NE(verdictJson(image, missingHostRows(image)).find("M\\u0001\\u00e9"),
              std::string::npos);
}

}  // namespace
