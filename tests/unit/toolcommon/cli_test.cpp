/*
 * Checks the command-line helpers. cli_file_option takes the name after a matching flag, and
 * cli_two_reals takes the two values after a flag; both move the index to the last argument they
 * consume. TableOutput writes to standard output for an empty name and to a file otherwise,
 * reporting open and write failures in its message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/common/cli.h"

TEST(CliOptions, FileNamesAndValuePairs)
{
    char prog[] = "tool", i_opt[] = "-i", name[] = "steps.dat", d_opt[] = "-D", v1[] = "10",
         v2[] = "1.5e5", bad[] = "abc";
    {
        char *argv[] = {prog, i_opt, name, d_opt, v1, v2};
        std::string file = "old", msg;
        int i = 1;
        // "-r" does not match argv[1], so nothing is taken and i stays at 1.
        EXPECT_FALSE(cli_file_option(6, argv, i, "-r", file));
        EXPECT_EQ(i, 1);
        EXPECT_TRUE(cli_file_option(6, argv, i, "-i", file));
        EXPECT_EQ(file, "steps.dat");
        EXPECT_EQ(i, 2);
        // i points at "-D"; values come from argv[4] and argv[5], leaving i at 5.
        i = 3;
        real a = 0, b = 0;
        EXPECT_TRUE(cli_two_reals(6, argv, i, &a, &b, msg));
        EXPECT_EQ(a, 10.0f);
        EXPECT_EQ(b, 1.5e5f);
        EXPECT_EQ(i, 5);
    }
    {
        // Given last: a file option keeps the old name; a pair keeps what is
        // missing and still moves past two arguments.
        char *argv[] = {prog, d_opt, v1, i_opt};
        std::string file = "old", msg;
        int i = 3;
        EXPECT_TRUE(cli_file_option(4, argv, i, "-i", file));
        EXPECT_EQ(file, "old");
        EXPECT_EQ(i, 3);
        i = 1;
        real a = 0, b = -1;
        // With argc 3, only "10" is present: a is set, b keeps -1, and i still goes from 1 to 3.
        EXPECT_TRUE(cli_two_reals(3, argv, i, &a, &b, msg));
        EXPECT_EQ(a, 10.0f);
        EXPECT_EQ(b, -1.0f);
        EXPECT_EQ(i, 3);
    }
    {
        char *argv[] = {prog, d_opt, v1, bad};
        std::string msg;
        int i = 1;
        real a = 0, b = -1;
        EXPECT_FALSE(cli_two_reals(4, argv, i, &a, &b, msg));
        EXPECT_EQ(msg, "Invalid value for -D: abc\n");
        EXPECT_EQ(b, -1.0f);
    }
}

TEST(TableOutput, StandardOutputOrAFileWithItsMessages)
{
    std::string msg;
    TableOutput none;
    ASSERT_TRUE(none.open("", msg));
    EXPECT_TRUE(none.is_stdout());
    EXPECT_EQ(none.get(), stdout);
    EXPECT_TRUE(none.close(msg));
    EXPECT_TRUE(msg.empty());

    TableOutput missing;
    EXPECT_FALSE(missing.open("/nonexistent-folder/x.out", msg));
    EXPECT_EQ(msg, "Output file cannot be created: /nonexistent-folder/x.out\n");

    TableOutput full;
    // /dev/full opens, but writing to it fails, so the error appears only when close flushes.
    ASSERT_TRUE(full.open("/dev/full", msg));
    EXPECT_FALSE(full.is_stdout());
    EXPECT_NE(full.get(), stdout);
    std::fputs("lost\n", full.get());
    EXPECT_FALSE(full.close(msg));
    EXPECT_EQ(msg, "Output file cannot be written: /dev/full\n");
}
