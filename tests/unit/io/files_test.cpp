/*
 * Checks that OutFile and AtomicOutFile report failed writes and never leave a destination
 * half-written. /dev/full accepts an open but fails every write, which exposes lost data. A
 * scratch folder under /tmp lets the tests count leftover temporary files, and read_all compares
 * what a reader would see before and after a commit.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

#include "io/files.h"

TEST(OutFile, ReportsAWriteThatDidNotReachTheDisk)
{
    OutFile full;
    ASSERT_TRUE(full.open("/dev/full"));
    std::fputs("lost\n", full.get());
    // fputs only fills the stream's buffer, so the write error shows up when close flushes it.
    EXPECT_FALSE(full.close());

    OutFile missing;
    EXPECT_FALSE(missing.open("/nonexistent-folder/x.out"));
}

namespace {

std::string read_all(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names in a folder other than . and ..
int entries(const std::string &dir)
{
    // A folder that cannot be opened counts as 0 entries.
    int n = 0;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                ++n;
        closedir(d);
    }
    return n;
}

struct ScratchDir {
    std::string path;
    ScratchDir()
    {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
        char tmpl[] = "/tmp/io_atomic_XXXXXX";
        path = mkdtemp(tmpl);
    }
    // Removes the folder and whatever the tests left in it when the scope ends.
    ~ScratchDir() { std::system(("rm -rf " + path).c_str()); }
};

}  // namespace

TEST(AtomicOutFile, DestinationAppearsWholeOnlyAtCommit)
{
    ScratchDir dir;
    const std::string dest = dir.path + "/result.csv";
    {
        // Seeds the destination so the test can tell old content from new.
        std::ofstream(dest) << "old\n";
        AtomicOutFile out;
        ASSERT_TRUE(out.open(dest));
        std::fputs("new\n", out.get());
        // Before the commit the old content is still what a reader sees.
        EXPECT_EQ(read_all(dest), "old\n");
        ASSERT_TRUE(out.commit());
    }
    EXPECT_EQ(read_all(dest), "new\n");
    // A count of 1 means only result.csv remains.
    EXPECT_EQ(entries(dir.path), 1) << "no temporary file left behind";

    {
        AtomicOutFile abandoned;
        ASSERT_TRUE(abandoned.open(dest));
        std::fputs("half-written", abandoned.get());
    }
    EXPECT_EQ(read_all(dest), "new\n") << "an uncommitted file never replaces the destination";
    EXPECT_EQ(entries(dir.path), 1);

    AtomicOutFile nowhere;
    EXPECT_FALSE(nowhere.open(dir.path + "/missing/x.csv"));
}

// A destination that is not a regular file is written in place: renaming a
// temporary file onto /dev/null would replace the device (as root, it
// would succeed).
TEST(AtomicOutFile, DevicesAreWrittenInPlace)
{
    struct stat before;
    ASSERT_EQ(stat("/dev/null", &before), 0);
    {
        AtomicOutFile out;
        ASSERT_TRUE(out.open("/dev/null"));
        std::fputs("discarded\n", out.get());
        EXPECT_TRUE(out.commit());
    }
    struct stat after;
    ASSERT_EQ(stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    // Unchanged device numbers show /dev/null was written through, not replaced by a rename.
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    AtomicOutFile full;
    ASSERT_TRUE(full.open("/dev/full"));
    std::fputs("lost\n", full.get());
    EXPECT_FALSE(full.commit());
}
