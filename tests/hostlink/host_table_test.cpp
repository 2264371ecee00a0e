#include "hostlink/host_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hostlink/host_interface.h"
#include "tests/support/expected_binding_text.h"
#include "tests/support/test_heap.h"

namespace {

#ifdef _WIN32
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

// ---- The table as data ----------------------------------------------------------------------

// The host's published table of exports, transcribed once from the host's own document by
// transcribe_host_rows.py (never from host_functions.def): one line per row, in table order,
// "row<TAB>name looked up<TAB>listed name", decorated names as the Windows host exports them.
const char publishedHostRows[] =
#include "published_host_rows.inc"
    ;

// The table as written, each decorated row by its Windows name: the column that a Linux build
// does not compile in.
const char *const windowsNames[] = {
#define HOST_ROW_AS(name, listed) name,
#define HOST_ROW_DECORATED(msvcName, itaniumName, listed) msvcName,
#include "hostlink/host_functions.def"
};

struct PublishedRow {
    std::string row, name, listed;
};

std::vector<PublishedRow> publishedRows() {
    std::vector<PublishedRow> rows;
    std::string text = publishedHostRows;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        EXPECT_NE(tab2, std::string::npos) << "not a row: " << line;
        if (tab2 == std::string::npos) break;
        rows.push_back(
            {line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
        start = end + 1;
    }
    return rows;
}

// 64-bit FNV-1a of the transcription: the list is the host's, not ours to edit along with the
// table (a change to it shows here first).
uint64_t fingerprint(const char *text) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (; *text != '\0'; ++text) {
        hash ^= static_cast<unsigned char>(*text);
        hash *= 0x100000001b3u;
    }
    return hash;
}

// Every row, both names, letter for letter and in order: a letter changed, a case changed or two
// rows swapped anywhere in the table fails here, although every other test of the binding is
// made from the same table and would follow it.
TEST(HostRows, MatchTheHostsPublishedTableRowForRow) {
    EXPECT_EQ(fingerprint(publishedHostRows), 0xa6cf34e665d921abu);
    const std::vector<PublishedRow> published = publishedRows();
    ASSERT_EQ(published.size(), static_cast<size_t>(hostRowCount));
    ASSERT_EQ(std::size(windowsNames), static_cast<size_t>(hostRowCount));
    for (int i = 0; i < hostRowCount; ++i) {
        const PublishedRow &p = published[static_cast<size_t>(i)];
        ASSERT_EQ(p.row, std::to_string(i + 1));
        // A Linux build compiles each decorated row's ELF name, which the published table does
        // not give (TenDecoratedRowsLookUpThePlatformsDecoratedName checks those).
        const bool decorated = p.name[0] == '?';
        EXPECT_STREQ(windows || !decorated ? hostRows[i].name : windowsNames[i], p.name.c_str())
            << "row " << p.row;
        EXPECT_STREQ(hostRows[i].listed, p.listed.c_str()) << "row " << p.row;
    }
}

TEST(HostRows, NamesAndListedNamesAreDistinct) {
    std::set<std::string> names, listed;
    for (const HostRow &row : hostRows) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_TRUE(listed.insert(row.listed).second) << row.listed;
    }
    EXPECT_EQ(names.size(), 977u);
    EXPECT_EQ(listed.size(), 977u);
}

// Each group of the table by its first and last row: a row moved, added or lost shows here.
TEST(HostRows, GroupsStartAndEndWhereExpected) {
    struct Group {
        int first, last;
        const char *firstName, *lastName;
    };
    const Group groups[] = {
        {1, 9, "diffsign", "trunc"},
        {10, 29, "bindtexture", "spacetranslate"},
        {30, 44, "listinlist", "searchname"},
        {45, 49, "executestring", "sendmessage"},
        {50, 75, "comparetrees", "switch_statelocked"},
        {76, 87, "first", "views"},
        {88, 160, "classobject", "zsize"},
        {161, 191, "centerobject", "transitionport"},
        {192, 201, "clearglobaltable", "settablenum"},
        {202, 212, "createevent", "stoplisten"},
        {213, 222, "getrunstate", "stoptime"},
        {223, 246, "applyshapefactors", "soundstop"},
        {247, 306, "activateview", "windowshow"},
        {307, 337, "bernoulli", "weibull"},
        {338, 378, "clientconnect", "serversend"},
        {379, 391, "clearconsole", "reportmode"},
        {392, 437, "addsphere", "setpriority"},
        {438, 445, "degreestoradians", "vectorprojectz"},
        {446, 452, "closenodeedge", "redirectnetworktraveler"},
        {453, 470, "rackdrawfilledcell", "racksetcellvar"},
        {471, 490, "changeconveyorspeed",
         windows ? "?releaseitem@@YANPAVlinkedlist@@H@Z" : "_Z11releaseitemP10linkedlisti"},
        {491, 507, "clearcontents", "transfernode"},
        {508, 580, "add", "var_s"},
        {581, 601, "addkinematic", "updatekinematics"},
        {602, 647, "addcommand", "uselisteners"},
        {648, 695, "_executeqzfile", "vectorproject"},
        {696, 704, "addlabel", "showprogressbar"},
        {705, 977, "alignbottommargin", "wordwrap"},
    };
    int expectedFirst = 1;
    for (const Group &g : groups) {
        EXPECT_EQ(g.first, expectedFirst);
        EXPECT_STREQ(hostRows[g.first - 1].name, g.firstName) << "row " << g.first;
        EXPECT_STREQ(hostRows[g.last - 1].name, g.lastName) << "row " << g.last;
        expectedFirst = g.last + 1;
    }
    EXPECT_EQ(expectedFirst, hostRowCount + 1);
    EXPECT_STREQ(hostRows[7 - 1].name, "round");
    EXPECT_STREQ(hostRows[805 - 1].name, "OnClick");
}

// The 42 rows whose listed name is not the name looked up; every other row lists its own name.
TEST(HostRows, FortyTwoRowsListAnotherName) {
    struct Listed {
        int row;
        const char *plainName;  // the function's name (for a decorated row, the undecorated one)
        const char *listed;
    };
    const Listed rows[] = {
        {45, "executestring", "executestringalias"},
        {46, "executeqznode", "executeqznodealias"},
        {49, "sendmessage", "sendmessagealias"},
        {82, "node", "nodealias"},
        {120, "getvarnode", "getvarnodeimport"},
        {121, "getvarnum", "getvarnumalias"},
        {123, "resumeobject", "resumeobjectalias"},
        {136, "setvarnum", "setvarnumalias"},
        {137, "setvarstr", "setvarstralias"},
        {195, "sorttable", "sorttable_alias1"},
        {196, "sorttable", "sorttable_alias2"},
        {197, "sorttable", "sorttable_alias3"},
        {198, "reftable", "reftablealias"},
        {199, "settablesize", "settablesizealias"},
        {200, "gettablenum", "gettablenumalias"},
        {201, "settablenum", "settablenumalias"},
        {396, "dispatchcoordinatedtasksequence", "dispatchcoordinatedtasksequencealias"},
        {397, "dispatchtasksequence", "dispatchtasksequencealias"},
        {414, "insertdeallocatetask", "insertdeallocatetaskalias"},
        {415, "insertproxytask", "insertproxytaskalias1"},
        {416, "insertproxytask", "insertproxytaskalias2"},
        {417, "insertproxytask", "insertproxytaskalias3"},
        {418, "insertproxytask", "insertproxytaskalias4"},
        {419, "insertproxytask", "insertproxytaskalias5"},
        {420, "insertproxytask", "insertproxytaskalias6"},
        {421, "insertproxytask", "insertproxytaskalias7"},
        {423, "inserttask", "inserttaskalias"},
        {485, "transportincomplete", "transportincompletealias"},
        {486, "transportoutcomplete", "transportoutcompletealias"},
        {487, "receiveitem", "receiveitem_alias1"},
        {488, "receiveitem", "receiveitem_alias2"},
        {489, "releaseitem", "releaseitem_alias1"},
        {490, "releaseitem", "releaseitem_alias2"},
        {696, "addlabel", "addlabel_importedfunction"},
        {697, "avistart", "avistart_importedfunction"},
        {698, "excelwritestr", "excelwritestr_importedfunction"},
        {699, "filebrowse", "filebrowse_importedfunction"},
        {700, "fpt", "fpt_importedfunction"},
        {701, "nodefunction", "importednodefunction"},
        {702, "initkinematics", "initkinematicsalias"},
        {703, "pt", "pt_importedfunction"},
        {704, "showprogressbar", "showprogressbar_importedfunction"},
    };
    ASSERT_EQ(std::size(rows), 42u);

    // How each listed name is formed from the plain name, and how many rows use each form.
    const std::map<std::string, int> expectedForms = {
        {"+alias", 19}, {"+alias1..7", 7},         {"+_alias1..3", 7},
        {"+import", 1}, {"+_importedfunction", 7}, {"imported+", 1},
    };
    std::map<std::string, int> forms;
    auto count = [&forms](const std::string &form) { ++forms[form]; };
    std::set<int> differing;
    for (const Listed &r : rows) {
        differing.insert(r.row);
        EXPECT_STREQ(hostRows[r.row - 1].listed, r.listed) << "row " << r.row;
        const std::string plain = r.plainName, listed = r.listed;
        if (listed == "imported" + plain) {
            count("imported+");
            continue;
        }
        ASSERT_EQ(listed.compare(0, plain.size(), plain), 0) << listed;
        const std::string suffix = listed.substr(plain.size());
        if (suffix == "alias" || suffix == "import" || suffix == "_importedfunction") {
            count("+" + suffix);
        } else if (suffix.size() == 6 && suffix.compare(0, 5, "alias") == 0 && suffix[5] >= '1' &&
                   suffix[5] <= '7') {
            count("+alias1..7");
        } else if (suffix.size() == 7 && suffix.compare(0, 6, "_alias") == 0 && suffix[6] >= '1' &&
                   suffix[6] <= '3') {
            count("+_alias1..3");
        } else {
            ADD_FAILURE() << "row " << r.row << ": unexpected form " << listed;
        }
    }
    EXPECT_EQ(forms, expectedForms);
    for (int row = 1; row <= hostRowCount; ++row) {
        if (differing.count(row) == 0) {
            EXPECT_STREQ(hostRows[row - 1].listed, hostRows[row - 1].name) << "row " << row;
        }
    }
}

TEST(HostRows, TenDecoratedRowsLookUpThePlatformsDecoratedName) {
    struct Decorated {
        int row;
        const char *msvcName, *itaniumName, *listed;
    };
    const Decorated rows[] = {
        {196, "?sorttable@@YANPAVlinkedlist@@H@Z", "_Z9sorttableP10linkedlisti",
         "sorttable_alias2"},
        {197, "?sorttable@@YANHH@Z", "_Z9sorttableii", "sorttable_alias3"},
        {416, "?insertproxytask@@YAHPAVlinkedlist@@II0@Z", "_Z15insertproxytaskP10linkedlistjjS0_",
         "insertproxytaskalias2"},
        {417, "?insertproxytask@@YAHPAVlinkedlist@@II0HNNNN@Z",
         "_Z15insertproxytaskP10linkedlistjjS0_idddd", "insertproxytaskalias3"},
        {418, "?insertproxytask@@YAHPAVlinkedlist@@II@Z", "_Z15insertproxytaskP10linkedlistjj",
         "insertproxytaskalias4"},
        {419, "?insertproxytask@@YAHPAVlinkedlist@@IIH0NNNN@Z",
         "_Z15insertproxytaskP10linkedlistjjiS0_dddd", "insertproxytaskalias5"},
        {420, "?insertproxytask@@YAHPAVlinkedlist@@IIH@Z", "_Z15insertproxytaskP10linkedlistjji",
         "insertproxytaskalias6"},
        {421, "?insertproxytask@@YAHPAVlinkedlist@@IIHHNNNN@Z",
         "_Z15insertproxytaskP10linkedlistjjiidddd", "insertproxytaskalias7"},
        {488, "?receiveitem@@YANPAVlinkedlist@@H@Z", "_Z11receiveitemP10linkedlisti",
         "receiveitem_alias2"},
        {490, "?releaseitem@@YANPAVlinkedlist@@H@Z", "_Z11releaseitemP10linkedlisti",
         "releaseitem_alias2"},
    };
    std::set<int> decorated;
    for (const Decorated &d : rows) {
        decorated.insert(d.row);
        EXPECT_STREQ(hostRows[d.row - 1].name, windows ? d.msvcName : d.itaniumName);
        EXPECT_STREQ(hostRows[d.row - 1].listed, d.listed);
    }
    // Every other name is a plain identifier: no decoration character anywhere else.
    for (int row = 1; row <= hostRowCount; ++row) {
        if (decorated.count(row) != 0) continue;
        const std::string name = hostRows[row - 1].name;
        EXPECT_EQ(name.find_first_of("?@"), std::string::npos) << name;
        EXPECT_NE(name.compare(0, 2, "_Z"), 0) << name;
    }
}

TEST(BindingFailureHeader, Is121CharactersWithASpaceEndingItsFirstLine) {
    EXPECT_EQ(std::string(bindingFailureHeader), expectedFailureHeader);
    EXPECT_EQ(expectedFailureHeader.size(), 121u);
    EXPECT_EQ(expectedFailureHeader.find('\n'), 46u);
    EXPECT_EQ(expectedFailureHeader[45], ' ');
    EXPECT_EQ(expectedFailureHeader.find('\r'), std::string::npos);
}

// ---- Binding through a lookup of our own ----------------------------------------------------

// A host that exports every name of the table except those in `missing`, and `extra` besides;
// each name at an address of its own. Records every name asked for, in order.
struct FakeHost {
    std::set<std::string> missing;
    std::set<std::string> extra;
    std::vector<std::string> asked;
    char addresses[hostRowCount + 8];

    void *addressOf(const std::string &name) {
        for (int i = 0; i < hostRowCount; ++i)
            if (name == hostRows[i].name) return &addresses[i];
        return nullptr;
    }
};

void *lookUpFake(void *context, const char *name) {
    auto *host = static_cast<FakeHost *>(context);
    host->asked.push_back(name);
    if (host->missing.count(name) != 0) return nullptr;
    if (host->extra.count(name) != 0) return &host->addresses[hostRowCount];
    return host->addressOf(name);
}

std::vector<std::string> reports;
int64_t liveBlocksAtReport;  // the test heap's blocks while the last report was shown
void recordReport(const char *text) {
    reports.push_back(text);
    liveBlocksAtReport = testHeapLiveBlocks();
}

struct BindingCase {
    const char *title;
    std::set<std::string> missing;
    std::set<std::string> extra;
    std::string expectedList;  // the failure text after its header; empty: no failure
};

std::set<std::string> allNames() {
    std::set<std::string> names;
    for (const HostRow &row : hostRows)
        names.insert(row.name);
    return names;
}

TEST(BindHostTable, StoresEveryLookupAndListsEachFailedRowOnceInTableOrder) {
    const BindingCase cases[] = {
        {"every name exported", {}, {}, ""},
        {"only nodefunction missing", {"nodefunction"}, {}, "importednodefunction\n"},
        {"a decorated overload missing",
         {windows ? "?insertproxytask@@YAHPAVlinkedlist@@II@Z"
                  : "_Z15insertproxytaskP10linkedlistjj"},
         {},
         "insertproxytaskalias4\n"},
        {"wordwrap and diffsign missing", {"wordwrap", "diffsign"}, {}, "diffsign\nwordwrap\n"},
        {"onclick exported where OnClick is asked for", {"OnClick"}, {"onclick"}, "OnClick\n"},
        {"nothing exported", allNames(), {}, allListedNames()},
    };
    for (const BindingCase &c : cases) {
        SCOPED_TRACE(c.title);
        FakeHost host;
        host.missing = c.missing;
        host.extra = c.extra;
        reports.clear();
        resetTestHeap();

        const int result = bindHostTable(lookUpFake, &host, recordReport);

        const bool complete = c.expectedList.empty();
        EXPECT_EQ(result, complete ? 1 : 0);
        EXPECT_EQ(hostFunctionsBound(), complete);
        // Every row is looked up once, in table order, whatever fails.
        ASSERT_EQ(host.asked.size(), 977u);
        for (int i = 0; i < hostRowCount; ++i)
            EXPECT_EQ(host.asked[static_cast<size_t>(i)], hostRows[i].name);
        // Each slot holds its own lookup's result, null included.
        for (int i = 0; i < hostRowCount; ++i) {
            const bool found = c.missing.count(hostRows[i].name) == 0;
            EXPECT_EQ(hostSlots[i].load(), found ? &host.addresses[i] : nullptr) << "row " << i + 1;
        }
        // The failure text is one block from the heap, held while it is shown, then released.
        EXPECT_EQ(testHeapAllocations(), complete ? 0 : 1);
        EXPECT_EQ(testHeapLiveBlocks(), 0);
        if (complete) {
            EXPECT_TRUE(reports.empty());
        } else {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0], expectedFailureHeader + c.expectedList);
            EXPECT_EQ(liveBlocksAtReport, 1);
        }
    }
}

// Without a block for the text the load still fails, and the box shows the header alone.
TEST(BindHostTable, AnExhaustedHeapReportsTheHeaderAlone) {
    FakeHost host;
    host.missing = {"wordwrap", "diffsign"};
    reports.clear();
    resetTestHeap();
    failTestHeapAt(1);

    EXPECT_EQ(bindHostTable(lookUpFake, &host, recordReport), 0);

    EXPECT_FALSE(hostFunctionsBound());
    EXPECT_EQ(testHeapAllocations(), 1);
    EXPECT_EQ(testHeapLiveBlocks(), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], expectedFailureHeader);
    resetTestHeap();
}

TEST(BindHostTable, EachRunBindsAfreshWithoutCarryingAnythingOver) {
    FakeHost good, bad;
    bad.missing = {"_parval"};
    reports.clear();
    EXPECT_EQ(bindHostTable(lookUpFake, &good, recordReport), 1);
    EXPECT_EQ(bindHostTable(lookUpFake, &good, recordReport), 1);  // the same addresses again
    EXPECT_EQ(hostSlots[0].load(), &good.addresses[0]);
    EXPECT_EQ(bindHostTable(lookUpFake, &bad, recordReport), 0);
    EXPECT_EQ(hostSlots[parvalRow - 1].load(), nullptr);
    EXPECT_EQ(hostSlots[0].load(), &bad.addresses[0]);
    EXPECT_FALSE(hostFunctionsBound());
    EXPECT_EQ(bindHostTable(lookUpFake, &bad, recordReport), 0);
    ASSERT_EQ(reports.size(), 2u);  // one box per failed run, the same text each time
    EXPECT_EQ(reports[0], expectedFailureHeader + "_parval\n");
    EXPECT_EQ(reports[1], reports[0]);
    EXPECT_EQ(bindHostTable(lookUpFake, &good, recordReport), 1);
    EXPECT_TRUE(hostFunctionsBound());
    EXPECT_EQ(hostSlots[parvalRow - 1].load(), &good.addresses[parvalRow - 1]);
}

// ---- Calling the host through the bound slots -----------------------------------------------

int parvalCalls;
double hostParvalFake(int index, void *callContext) {
    ++parvalCalls;
    return index * 100.0 + (callContext == &parvalCalls ? 0.25 : 0.0);
}

std::vector<double> nodefunctionArguments;
linkedlist *nodefunctionNode;
double hostNodefunctionFake(linkedlist *node, double a1, double a2, double a3, double a4, double a5,
                            double a6, double a7, double a8, double a9, double a10) {
    nodefunctionNode = node;
    nodefunctionArguments = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
    return -0.0;
}

void *lookUpCallable(void *, const char *name) {
    static char other;
    if (std::strcmp(name, "_parval") == 0) return reinterpret_cast<void *>(&hostParvalFake);
    if (std::strcmp(name, "nodefunction") == 0)
        return reinterpret_cast<void *>(&hostNodefunctionFake);
    return &other;
}

TEST(BoundHostFunctions, CallThroughTheSlotsOfParvalAndNodefunction) {
    ASSERT_EQ(bindHostTable(lookUpCallable, nullptr, recordReport), 1);
    ParvalFunction parval = boundParval();
    ASSERT_EQ(reinterpret_cast<void *>(parval), reinterpret_cast<void *>(&hostParvalFake));
    parvalCalls = 0;
    EXPECT_EQ(parval(9, &parvalCalls), 900.25);
    EXPECT_EQ(parvalCalls, 1);

    // The forwarder hands every argument and the result over unchanged, to the last bit.
    auto *node = reinterpret_cast<linkedlist *>(static_cast<uintptr_t>(0x12345678));
    const double tiny = 4.9406564584124654e-324;
    const double result = forwardToImportedNodefunction(node, 0.1, -2.5, tiny, 1e300, -0.0, 6.0,
                                                        7.125, 8.0, 1.0 / 3.0, 10.0);
    EXPECT_EQ(nodefunctionNode, node);
    const std::vector<double> expected = {0.1, -2.5,  tiny, 1e300,     -0.0,
                                          6.0, 7.125, 8.0,  1.0 / 3.0, 10.0};
    ASSERT_EQ(nodefunctionArguments.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::memcmp(&nodefunctionArguments[i], &expected[i], sizeof(double)), 0)
            << "argument " << i + 1;
    }
    EXPECT_TRUE(std::signbit(result));
    EXPECT_EQ(result, 0.0);
}

}  // namespace
