// The output file appears whole or not at all, and a folder that cannot take it is named.
#include "tools/preview/output/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder named after it, so tests do not see each other's files. Counting
// the folder's entries is how the tests notice a pending file that was left behind.
class PendingFileTest : public testing::Test {
  protected:
    void SetUp() override {
        folder = fs::current_path() /
                 ("pending_file_test_" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was broken off never reached TearDown; its files would upset the counts.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const char *name) const { return (folder / name).string(); }
    [[nodiscard]] size_t entries() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    // A file that cannot be opened reads as an empty text, without an error.
    static std::string contents(const std::string &file) {
        // Through a string stream: GCC 12 sees a null dereference, which there is not, inside
        // a string built from istreambuf_iterators.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const std::string &file, const std::string &text) {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the next step.
        std::ofstream(file, std::ios::binary) << text;
    }

  private:
    fs::path folder;
};

TEST_F(PendingFileTest, CommitReplacesTheOutputOnlyAtTheEnd) {
    const std::string output = path("out.png");
    write(output, "old");
    PendingFile pending;
    std::string error;
    ASSERT_TRUE(openPendingFile(output, pending, error)) << error;
    std::fputs("new picture", pending.file);
    // Without the flush the text could still sit in the stream's buffer, and the unchanged output
    // below would prove little.
    ASSERT_EQ(std::fflush(pending.file), 0);
    EXPECT_EQ(contents(output), "old");
    // The old output and the pending file, which lies in the same folder until the commit.
    EXPECT_EQ(entries(), 2u);
    ASSERT_TRUE(commitPendingFile(pending, error)) << error;
    EXPECT_EQ(contents(output), "new picture");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(PendingFileTest, DiscardLeavesTheFolderAsItWas) {
    const std::string output = path("out.png");
    PendingFile pending;
    std::string error;
    ASSERT_TRUE(openPendingFile(output, pending, error)) << error;
    std::fputs("half a picture", pending.file);
    discardPendingFile(pending);
    // There was no output before, so the discard must leave nothing at all.
    EXPECT_EQ(entries(), 0u);

    write(output, "old");
    ASSERT_TRUE(openPendingFile(output, pending, error)) << error;
    discardPendingFile(pending);
    EXPECT_EQ(contents(output), "old");
    EXPECT_EQ(entries(), 1u);

    // One that is never committed discards itself, also when another takes its place.
    {
        PendingFile left;
        ASSERT_TRUE(openPendingFile(output, left, error)) << error;
        std::fputs("left behind", left.file);
        // Opening into `left` again drops its first pending file: the two entries are the old
        // out.png and the new pending file, which goes when the scope ends.
        ASSERT_TRUE(openPendingFile(path("other.png"), left, error)) << error;
        EXPECT_EQ(entries(), 2u);
    }
    EXPECT_EQ(contents(output), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(PendingFileTest, AFolderThatCannotTakeTheOutputIsNamed) {
    PendingFile pending;
    std::string error;
    const std::string missing = path("missing/out.png");
    EXPECT_FALSE(openPendingFile(missing, pending, error));
    EXPECT_EQ(error.rfind("cannot write \"" + missing + "\": ", 0), 0u) << error;

    fs::create_directories(path("sub.png"));
    EXPECT_FALSE(openPendingFile(path("sub.png"), pending, error));
    EXPECT_EQ(error, "cannot write \"" + path("sub.png") + "\": it is a folder");
    // Only the folder sub.png itself: neither refused attempt left a file or created the missing
    // folder.
    EXPECT_EQ(entries(), 1u);
}

}  // namespace
